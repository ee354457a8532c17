// The client's sockets against the update server: a server reached by name, and waits
// that end on a stop request.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "link/recording_host.h"
#include "update/machine_id.h"
#include "update/update_client.h"
#include "update_fixture.h"

namespace qrt::update::testing {

namespace {

using namespace std::chrono_literals;

// "localhost" goes through the resolver (and may give ::1 first, where nothing listens):
// the answer still comes, from the address that serves.
using UpdateNetworkTest = UpdateFolder;

TEST_F(UpdateNetworkTest, ServerNamedLocalhostIsFound)
{
    auto& server = serve(Bytes(100, 0));
    UpdateOptions o;
    o.server = {"localhost", server.port()};
    o.version = file_version(1, 0);
    o.machine = this_machine_id();
    fakes::RecordingHost host;
    StopSignal stop;
    UpdateClient client(o, host, platform::real_clock(), stop, {});
    const ServerReply reply = client.ask_server();
    EXPECT_EQ(reply.kind, ServerReply::Kind::Offer);
    EXPECT_EQ(reply.answer.offered_version, file_version(1, 1));
    EXPECT_EQ(server.queries(), 1);
}

TEST(StopSignal, EndsAWaitOnASilentSocketAndEveryLaterWait)
{
    StopSignal stop;
    ASSERT_TRUE(stop.valid());
    Socket silent(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    auto waited = std::async(std::launch::async, [&] {
        return stop.wait_for(silent.get(), POLLIN, platform::real_clock(), 60000);
    });
    std::this_thread::sleep_for(20ms);
    stop.request();
    ASSERT_EQ(waited.wait_for(10s), std::future_status::ready);  // not the minute it asked for
    EXPECT_EQ(waited.get(), StopSignal::Wait::Stopped);
    EXPECT_FALSE(stop.sleep(platform::real_clock(), 60000));
}

}  // namespace

}  // namespace qrt::update::testing
