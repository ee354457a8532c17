// One look at the update server: ask over UDP whether a newer program exists, offer it to
// the user, download it over TCP into a file beside the program, verify it and rename it
// over the program. The update thread repeats this; `qrt812 update check` asks only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/host.h"
#include "update/download_file.h"
#include "update/stop_signal.h"
#include "update/update_network.h"
#include "update/update_protocol.h"
#include "update/update_server_address.h"
#include "update/update_signature.h"

namespace qrt::update {

// Waits of the exchange, in clock milliseconds.
inline constexpr std::uint32_t kResolveWait = 10000;
inline constexpr std::uint32_t kAnswerWait = 10000;
inline constexpr std::uint32_t kConnectWait = 10000;
inline constexpr std::uint32_t kReceiveWait = 30000;
// A download larger than this is refused before anything is written.
inline constexpr std::uint64_t kMaxDownloadSize = std::uint64_t{1} << 30;

struct UpdateOptions {
    UpdateServerAddress server;
    std::uint32_t version = 0;       // file_version() of the running program
    MachineId machine{};
    std::optional<PublicKey> key;    // without one nothing is installed
    std::string program;             // the executable an update replaces
};

// How the client reaches the rest of the program besides the host.
struct UpdateHooks {
    // Whether the progress display may be used now (the console: while the link runs).
    std::function<bool()> may_show_progress;  // none: always
    // One line for standard error (things the user can do nothing about in a window).
    std::function<void(const std::string&)> notice;
    // After the verified program has replaced the old one (update thread).
    std::function<void()> installed;
};

// What the server said to a query.
struct ServerReply {
    enum class Kind { Unresolved, Unreachable, NoUpdate, OwnMachine, Offer } kind = Kind::Unresolved;
    Answer answer;          // the offer or the own-machine answer
    SocketAddress server;   // where it came from: the download is fetched there
};

class UpdateClient {
public:
    UpdateClient(UpdateOptions options, platform::Host& host, platform::Clock& clock, const StopSignal& stop,
                 UpdateHooks hooks);

    // Resolves the server and sends the query.
    ServerReply ask_server();

    enum class Outcome {
        TryLater,        // nothing offered, no answer, or the download or its check failed
        NameUnresolved,  // the host name did not resolve
        Finished,        // answered with our own machine, declined, or cannot be installed here
        Installed,       // the program file is the new version now
        Stopped,
    };
    // One whole round: ask, offer, download, verify, install.
    Outcome check_once();

private:
    bool installable(const Answer& offer);
    Outcome download_and_install(const ServerReply& reply);
    // Receives the file after the size frame into file; false when cut short.
    bool receive_file(const Socket& socket, std::span<const std::uint8_t> first_bytes, std::uint64_t size,
                      DownloadFile& file);
    void progress_show(std::uint64_t size);
    void progress_advance(std::uint64_t done, std::uint64_t size);
    void progress_hide();
    void notice(const std::string& text);

    UpdateOptions options_;
    platform::Host& host_;
    platform::Clock& clock_;
    const StopSignal& stop_;
    UpdateHooks hooks_;
    bool progress_shown_ = false;
    int last_percent_ = -1;
};

}  // namespace qrt::update
