// A small program that updates itself the way the console does, for the end-to-end test
// of the swap and the restart. Built twice (an old and a new version), both trusting the
// test key. "--version" prints "update_probe MAJOR.MINOR"; "--update" looks for an update
// once (server from QRT812_UPDATE_HOST / QRT812_UPDATE_PORT), agrees to it, and when it
// installed one runs the new program with the same arguments.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/host.h"
#include "text/language.h"
#include "update/installed_program.h"
#include "update/machine_id.h"
#include "update/update_client.h"
#include "update/update_server_address.h"
#include "update/update_thread.h"

namespace {

const std::string kName =
    "update_probe " + qrt::update::version_text(qrt::update::file_version(PROBE_VERSION_MAJOR, PROBE_VERSION_MINOR));

// Says yes to the question and prints what a user would have seen.
class ProbeHost final : public qrt::platform::Host {
public:
    void post(unsigned, std::intptr_t, std::intptr_t) override {}
    void send(unsigned, std::intptr_t, std::intptr_t) override {}
    qrt::platform::Answer message_box(const std::string& text, const std::string&, qrt::platform::Buttons) override
    {
        std::printf("%s: asked \"%s\"\n", kName.c_str(), text.c_str());
        return qrt::platform::Answer::Ok;
    }
    void progress_show(const std::string&, double total) override { std::printf("%s: downloading %.0f bytes\n", kName.c_str(), total); }
    void progress_set(double) override {}
    void progress_title(const std::string&) override {}
    void progress_hide() override {}
    bool progress_visible() const override { return false; }
};

const char* outcome_text(qrt::update::UpdateClient::Outcome outcome)
{
    using Outcome = qrt::update::UpdateClient::Outcome;
    switch (outcome) {
    case Outcome::TryLater: return "nothing installed";
    case Outcome::NameUnresolved: return "server name unresolved";
    case Outcome::Finished: return "finished";
    case Outcome::Installed: return "installed";
    case Outcome::Stopped: return "stopped";
    }
    return "?";
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv, argv + argc);
    if (args.size() == 2 && args[1] == "--version") {
        std::printf("%s\n", kName.c_str());
        return 0;
    }
    if (args.size() != 2 || args[1] != "--update") {
        std::fprintf(stderr, "usage: update_probe --version | --update\n");
        return 2;
    }
    qrt::text::set_language_index(qrt::text::choose_language_at_start());
    const std::string executable = qrt::update::running_executable();
    qrt::update::UpdateOptions options;
    options.server = qrt::update::configured_update_server();
    options.version = qrt::update::file_version(PROBE_VERSION_MAJOR, PROBE_VERSION_MINOR);
    options.machine = qrt::update::this_machine_id();
    options.key = qrt::update::parse_public_key(PROBE_PUBLIC_KEY);
    options.program = executable;
    ProbeHost host;
    qrt::update::StopSignal stop;
    qrt::update::UpdateClient client(options, host, qrt::platform::real_clock(), stop, {});
    const auto outcome = client.check_once();
    std::printf("%s: %s\n", kName.c_str(), outcome_text(outcome));
    if (outcome != qrt::update::UpdateClient::Outcome::Installed)
        return 0;
    qrt::update::restart(executable, args);
    std::perror("update_probe: restart");
    return 1;
}
