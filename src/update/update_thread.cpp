// The loop of the online-update thread.
#include "update/update_thread.h"

#include "text/window_rows.h"

namespace qrt::update {

UpdateThread::UpdateThread(UpdateOptions options, platform::Host& host, UpdateHooks hooks, platform::Clock& clock)
    : options_(std::move(options)), host_(host), hooks_(std::move(hooks)), clock_(clock)
{
}

UpdateThread::~UpdateThread()
{
    stop();
}

void UpdateThread::start()
{
    // A thread that already ran and finished is never started again, nor is a second one while the
    // first is joinable.
    if (!thread_.joinable() && !finished())
        thread_ = std::thread([this] { run(); });
}

void UpdateThread::stop()
{
    // The request comes before the join so the thread's waits return and join does not block.
    stop_.request();
    if (thread_.joinable())
        thread_.join();
}

void UpdateThread::run()
{
    if (!stop_.valid()) {
        // Without its stop descriptor the thread could not be ended promptly: it does not run.
        host_.message_box(text::tr(text::link_messages::kNetworkStartFailed), "", platform::Buttons::Ok);
        finished_.store(true, std::memory_order_release);
        return;
    }
    // A copy with installed wrapped, so installed_ is set before the caller's own hook runs.
    UpdateHooks hooks = hooks_;
    hooks.installed = [this] {
        installed_.store(true, std::memory_order_release);
        if (hooks_.installed)
            hooks_.installed();
    };
    UpdateClient client(options_, host_, clock_, stop_, hooks);
    // 50 ms before anything, then each round waits 10 s before checking; sleep is false once a
    // stop is requested, which ends the loop.
    bool more = stop_.sleep(clock_, kStartPause);
    while (more && stop_.sleep(clock_, kCheckInterval)) {
        rounds_.fetch_add(1, std::memory_order_acq_rel);
        switch (client.check_once()) {
        case UpdateClient::Outcome::TryLater:
            break;
        case UpdateClient::Outcome::NameUnresolved:
            // An unresolved name adds 100 ms on top of the usual interval before the next round.
            more = stop_.sleep(clock_, kUnresolvedPause);
            break;
        case UpdateClient::Outcome::Finished:
        case UpdateClient::Outcome::Installed:
        case UpdateClient::Outcome::Stopped:
            more = false;
            break;
        }
    }
    // Reached on every path out of the loop, stop included.
    finished_.store(true, std::memory_order_release);
}

}  // namespace qrt::update
