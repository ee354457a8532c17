// qrt812 update check | keygen | sign: ask the update server, and make the signed files
// it serves.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <unistd.h>

#include "cli/args.h"
#include "cli/cli.h"
#include "cli/cli_host.h"
#include "update/installed_program.h"
#include "update/machine_id.h"
#include "update/release_config.h"
#include "update/update_client.h"
#include "update/update_server_address.h"
#include "update/update_signature.h"

namespace qrt::cli {

namespace {

// Printed on out in both cases: status 2 when no subcommand is given, status 0 for help.
constexpr const char* kUpdateUsage =
    "Usage: qrt812 update check [--host HOST] [--port N]\n"
    "       qrt812 update keygen KEY\n"
    "       qrt812 update sign KEY PROGRAM [-o FILE]\n"
    "\n"
    "check   ask the update server whether a version newer than this one exists;\n"
    "        exit status 0 none, 1 available, 2 server unreachable. The server is\n"
    "        QRT812_UPDATE_HOST / QRT812_UPDATE_PORT, else Host / Port of the Update\n"
    "        settings, else the built-in one\n"
    "keygen  write a new secret signing key to KEY (readable by you alone) and print its\n"
    "        public key: configure a release with -DQRT_UPDATE_PUBLIC_KEY=<public key>\n"
    "sign    write PROGRAM followed by its signature with KEY to FILE (default\n"
    "        PROGRAM.signed): the file an update server serves\n";

// Exit statuses of 'update check'.
constexpr int kNoUpdate = 0;
// The update check's exit status doubles as a result code for scripts: 0 none, 1 available, 2
// unreachable.
constexpr int kUpdateAvailable = 1;
constexpr int kServerUnreachable = 2;

// Counts positional arguments only, after the subcommand's options are taken out.
void expect_args(const std::vector<std::string>& args, std::size_t n, const char* what)
{
    if (args.size() != n)
        throw UsageError{std::string("update ") + what + ": expected " + std::to_string(n)
                         + " argument(s), see 'qrt812 update --help'"};
}

// Raw bytes become a string unchanged, including any trailing newline.
std::string read_text(const std::string& path)
{
    const auto bytes = read_file_bytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Creates path for this user alone, never over an existing file.
void write_private_file(const std::string& path, const std::string& text)
{
    // O_EXCL makes open fail if path already exists, so an existing key is never overwritten. Mode
    // 0600 limits access to the owner, further narrowed by the umask.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot create '" + path + "': " + std::strerror(errno));
    // A single write call; anything short of the full length counts as failure.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // On a short write or failed close the file is removed, so no partial key is left.
    if (::close(fd) != 0 || !written) {
        ::unlink(path.c_str());
        throw std::runtime_error("cannot write '" + path + "'");
    }
}

// The server comes from configured_update_server, then --host and --port override its parts. Any
// leftover argument is a usage error.
int check(std::vector<std::string> args, std::ostream& out, std::ostream& err)
{
    update::UpdateOptions options;
    options.server = update::configured_update_server();
    if (auto host = take_option(args, "--host"))
        options.server.host = *host;
    if (auto port = take_option(args, "--port"))
        options.server.port = static_cast<std::uint16_t>(parse_int(*port, 1, 65535, "--port"));
    expect_args(args, 0, "check");
    options.version = update::program_version().file_version();
    options.machine = update::this_machine_id();
    options.program = update::running_executable();

    CliHost host(err, false);
    update::StopSignal stop;
    update::UpdateClient client(options, host, platform::real_clock(), stop, {});
    // A single request; each reply kind below maps to one exit status.
    const update::ServerReply reply = client.ask_server();
    const std::string server = options.server.host + ":" + std::to_string(options.server.port);
    const std::string own = update::version_text(options.version);
    switch (reply.kind) {
    case update::ServerReply::Kind::Unresolved:
        err << "qrt812: cannot resolve the update server " << options.server.host << "\n";
        return kServerUnreachable;
    case update::ServerReply::Kind::Unreachable:
        err << "qrt812: no answer from the update server " << server << "\n";
        return kServerUnreachable;
    case update::ServerReply::Kind::NoUpdate:
        out << "no newer version than " << own << " on " << server << "\n";
        return kNoUpdate;
    // OwnMachine is reported as no update, status 0.
    case update::ServerReply::Kind::OwnMachine:
        out << "the update server " << server << " has no update for this machine\n";
        return kNoUpdate;
    case update::ServerReply::Kind::Offer:
        out << "version " << update::version_text(reply.answer.offered_version) << " is available on " << server
            << " (this is " << own << ")\n";
        return kUpdateAvailable;
    }
    // Reached only for a reply kind outside those handled above.
    return kServerUnreachable;
}

int keygen(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    expect_args(args, 1, "keygen");
    const auto pair = update::generate_key_pair();
    if (!pair)
        throw std::runtime_error("the signature library could not start");
    // The secret key is stored before the public key is printed. If KEY already exists, the
    // exception stops keygen before anything reaches out.
    write_private_file(args[0], update::to_hex(pair->secret_key.bytes) + "\n");
    out << update::to_hex(pair->public_key) << "\n";
    err << "secret key written to " << args[0] << "; keep it off the build machines\n";
    return 0;
}

int sign(std::vector<std::string> args, std::ostream& out)
{
    const auto output = take_option(args, "-o");
    expect_args(args, 2, "sign");
    // The whole file goes to parse_secret_key, including the newline keygen appended; a null
    // result means the text was not accepted.
    const auto key = update::parse_secret_key(read_text(args[0]));
    if (!key)
        throw std::runtime_error("'" + args[0] + "' is not a secret key from 'qrt812 update keygen'");
    const auto program = read_file_bytes(args[1]);
    // An empty result is the only failure signal sign_program gives here.
    const auto signed_file = update::sign_program(program, *key);
    if (signed_file.empty())
        throw std::runtime_error("the signature library could not start");
    // Without -o the output is PROGRAM with ".signed" appended.
    const std::string path = output.value_or(args[1] + ".signed");
    // Unlike the key file, an existing output is truncated and overwritten.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    // Both the write and the flush are checked, so a short or failed write is reported instead of
    // printing the size.
    if (!file.write(reinterpret_cast<const char*>(signed_file.data()), static_cast<std::streamsize>(signed_file.size()))
        || !file.flush())
        throw std::runtime_error("cannot write '" + path + "'");
    out << path << " (" << signed_file.size() << " bytes)\n";
    return 0;
}

}  // namespace

int run_update_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.empty() || wants_help(args)) {
        out << kUpdateUsage;
        return args.empty() ? 2 : 0;
    }
    const std::string sub = args[0];
    // Subcommands receive only the arguments after the subcommand's name, in a copy they may
    // modify.
    std::vector<std::string> rest(args.begin() + 1, args.end());
    if (sub == "check")
        return check(rest, out, err);
    if (sub == "keygen")
        return keygen(rest, out, err);
    if (sub == "sign")
        return sign(rest, out);
    // An unknown subcommand is thrown as a UsageError listing the three that exist.
    throw UsageError{"update: unknown subcommand '" + sub + "' (check, keygen, sign)"};
}

}  // namespace qrt::cli
