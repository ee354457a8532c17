// One round of the online update.
#include "update/update_client.h"

#include <cstdio>

#include "text/shared_rows.h"
#include "update/download_file.h"
#include "update/installed_program.h"

namespace qrt::update {

UpdateClient::UpdateClient(UpdateOptions options, platform::Host& host, platform::Clock& clock,
                           const StopSignal& stop, UpdateHooks hooks)
    : options_(std::move(options)), host_(host), clock_(clock), stop_(stop), hooks_(std::move(hooks))
{
}

ServerReply UpdateClient::ask_server()
{
    // The reply starts as Unresolved and becomes Unreachable only once an address is known, so a
    // failed lookup and an unanswered query stay apart.
    ServerReply reply;
    const auto addresses = resolve_host(options_.server.host, options_.server.port, stop_, clock_, kResolveWait);
    if (addresses.empty())
        return reply;
    reply.kind = ServerReply::Kind::Unreachable;
    const Bytes query = build_query(options_.version, options_.machine);
    const auto datagram = exchange_datagram(addresses, query, stop_, clock_, kAnswerWait);
    if (!datagram)
        return reply;
    AnswerScan scan = scan_answers(datagram->bytes, options_.machine);
    reply.server = datagram->from;
    reply.answer = std::move(scan.answer);
    // Any scan result other than OwnMachine or Offer is reported as NoUpdate.
    reply.kind = scan.kind == AnswerScan::Kind::OwnMachine ? ServerReply::Kind::OwnMachine
                 : scan.kind == AnswerScan::Kind::Offer    ? ServerReply::Kind::Offer
                                                           : ServerReply::Kind::NoUpdate;
    return reply;
}

UpdateClient::Outcome UpdateClient::check_once()
{
    const ServerReply reply = ask_server();
    // The network waits give up quietly on a stop, which would otherwise look like an unresolved
    // or unreachable server.
    if (stop_.requested())
        return Outcome::Stopped;
    switch (reply.kind) {
    case ServerReply::Kind::Unresolved:
        return Outcome::NameUnresolved;
    case ServerReply::Kind::OwnMachine:
        return Outcome::Finished;
    case ServerReply::Kind::Unreachable:
    case ServerReply::Kind::NoUpdate:
        return Outcome::TryLater;
    case ServerReply::Kind::Offer:
        break;
    }
    // An offer that cannot be installed ends the round as Finished, not TryLater, so the same
    // missing key or permission is not met again each round.
    if (!installable(reply.answer))
        return Outcome::Finished;
    if (stop_.requested())  // no question once the program is closing
        return Outcome::Stopped;
    // Only Ok continues; any other answer counts as declined.
    const auto answer = host_.message_box(text::tr(text::kAskInstallUpdate), text::tr(text::kTip),
                                          platform::Buttons::OkCancel);
    if (answer != platform::Answer::Ok)
        return Outcome::Finished;
    return download_and_install(reply);
}

bool UpdateClient::installable(const Answer& offer)
{
    const std::string name = file_name_of(options_.program);
    const std::string offered = "version " + version_text(offer.offered_version) + " of " + name + " is available";
    if (!options_.key) {
        notice(offered + ", but this build has no update key and installs no update");
        return false;
    }
    if (!can_replace(options_.program)) {
        notice(offered + ", but " + options_.program
               + " cannot be replaced by this user: update it through the package manager that installed it");
        return false;
    }
    return true;
}

UpdateClient::Outcome UpdateClient::download_and_install(const ServerReply& reply)
{
    Socket socket = connect_stream(reply.server, stop_, clock_, kConnectWait);
    // A failure caused by a stop request is reported as Stopped rather than TryLater.
    if (!socket.valid() || !send_all(socket, build_download_request(reply.answer.token), stop_, clock_, kReceiveWait))
        return stop_.requested() ? Outcome::Stopped : Outcome::TryLater;
    Bytes first(kReceiveChunk);
    const Received got = receive(socket, first, stop_, clock_, kReceiveWait);
    if (got.kind != Received::Kind::Data)
        return stop_.requested() ? Outcome::Stopped : Outcome::TryLater;
    first.resize(got.count);
    const auto size = find_download_size(first);
    // The size must exceed kSignatureSize so something remains once the signature is dropped, and
    // may be at most 1 GiB: 1073741824 bytes is accepted, one byte more is refused before any file
    // exists.
    if (!size || size->size <= kSignatureSize || size->size > kMaxDownloadSize)
        return Outcome::TryLater;

    // On every early return below, the destructor deletes the partial file.
    DownloadFile file;
    if (!file.create_beside(options_.program))
        return Outcome::TryLater;
    progress_show(size->size);
    // The file's first bytes may have come with the size frame.
    const bool complete = receive_file(socket, std::span(first).subspan(size->frame_end), size->size, file);
    progress_hide();
    if (!complete)
        return stop_.requested() ? Outcome::Stopped : Outcome::TryLater;
    // The completion report's result is ignored because the download is already whole; resetting
    // the socket then closes the connection before installing.
    send_all(socket, build_completion_report({file.size(), file_name_of(options_.program)}), stop_, clock_,
             kReceiveWait);
    socket = Socket();

    switch (file.install_over(options_.program, *options_.key)) {
    case DownloadFile::Install::Installed:
        if (hooks_.installed)
            hooks_.installed();
        return Outcome::Installed;
    case DownloadFile::Install::BadSignature:
        notice("refused the downloaded update: it is not signed with this program's release key");
        return Outcome::TryLater;
    case DownloadFile::Install::NotExecutable:
        notice("refused the downloaded update: it is not a program for this machine");
        return Outcome::TryLater;
    case DownloadFile::Install::Failed:
        notice("could not install the downloaded update beside " + options_.program);
        return Outcome::TryLater;
    }
    // Reached only for a value outside the four listed results.
    return Outcome::TryLater;
}

bool UpdateClient::receive_file(const Socket& socket, std::span<const std::uint8_t> first_bytes, std::uint64_t size,
                                DownloadFile& file)
{
    // Clamps each chunk to the bytes still missing, so anything sent past the announced size is
    // dropped: with size 1000, 900 already written and a 300-byte chunk, only 100 bytes are
    // appended.
    auto take = [&](std::span<const std::uint8_t> bytes) {
        bytes = bytes.first(static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), size - file.size())));
        if (!file.append(bytes))
            return false;
        progress_advance(file.size(), size);
        return true;
    };
    if (!take(first_bytes))
        return false;
    Bytes buffer(kReceiveChunk);
    // Each receive gets its own kReceiveWait, so the wait limits one stall, not the whole
    // download.
    while (file.size() < size) {
        const Received got = receive(socket, buffer, stop_, clock_, kReceiveWait);
        if (got.kind != Received::Kind::Data || !take(std::span(buffer).first(got.count)))
            return false;  // the file goes with it: nothing partial stays behind
    }
    return true;
}

void UpdateClient::progress_show(std::uint64_t size)
{
    // Without a may_show_progress hook the bar is always shown; last_percent_ is reset so the
    // first advance always repaints.
    progress_shown_ = !hooks_.may_show_progress || hooks_.may_show_progress();
    last_percent_ = -1;
    if (!progress_shown_)
        return;
    host_.progress_show(text::tr(text::kOnlineUpdateProgress), static_cast<double>(size));
    host_.progress_set(0);
}

void UpdateClient::progress_advance(std::uint64_t done, std::uint64_t size)
{
    // One call per percent: a byte-exact bar would queue thousands of repaints.
    const int percent = static_cast<int>(done * 100 / size);
    // size is never zero here because download_and_install requires it to exceed kSignatureSize,
    // and with the 1 GiB limit done * 100 stays far inside 64 bits. For a 2000000-byte file the
    // bar moves once every 20000 bytes.
    if (!progress_shown_ || percent == last_percent_)
        return;
    last_percent_ = percent;
    // The bar is set in bytes, matching the byte total given to progress_show.
    host_.progress_set(static_cast<double>(done));
}

void UpdateClient::progress_hide()
{
    if (progress_shown_)
        host_.progress_hide();
    // The flag is cleared so a later advance cannot repaint a hidden bar.
    progress_shown_ = false;
}

void UpdateClient::notice(const std::string& text)
{
    // Without a notice hook the line goes to standard error, prefixed with the program's file
    // name.
    if (hooks_.notice)
        hooks_.notice(text);
    else
        std::fprintf(stderr, "%s: %s\n", file_name_of(options_.program).c_str(), text.c_str());
}

}  // namespace qrt::update
