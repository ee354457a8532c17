// The command line's session with the amplifier, in process against the simulated one, so
// that a test can switch its faults at the moment that matters.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "cli/device_session.h"
#include "sim/simulated_amplifier.h"

namespace qrt::cli {
namespace {

class DeviceSessionTest : public ::testing::Test {
protected:
    DeviceSessionTest() : session_(options(), host_) {}

    static ConnectOptions options()
    {
        ConnectOptions o;
        o.kind = ConnectOptions::Kind::Simulate;
        return o;
    }

    // Writes the slots (value = slot + offset) as `set` does.
    std::vector<int> write(int first, int count, int offset)
    {
        std::vector<int> slots;
        for (int s = first; s < first + count; ++s) {
            session_.state().table.write_value(s, static_cast<std::uint16_t>(s + offset));
            slots.push_back(s);
        }
        return slots;
    }

    std::ostringstream err_;
    CliHost host_{err_, false};
    DeviceSession session_;
};

TEST_F(DeviceSessionTest, WrittenValuesAreConfirmedOnALossyLine)
{
    session_.connect();
    sim::SimulatedAmplifier& amp = *session_.simulator();
    amp.set_seed(7);
    amp.set_drop_probability(0.03);  // one answer in 33 is lost: requests and writes are repeated
    const std::vector<int> slots = write(200, 150, 11);
    ASSERT_NO_THROW(session_.confirm_written(slots)) << err_.str();
    for (int s : slots)
        ASSERT_EQ(amp.slot(s), s + 11) << "slot " << s;
}

TEST_F(DeviceSessionTest, ConfirmingEndsWhenTheConnectionDrops)
{
    session_.connect();
    sim::SimulatedAmplifier& amp = *session_.simulator();
    const std::vector<int> slots = write(300, 3, 5);
    while (session_.state().table[302].pending.load() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Stored and acknowledged; now the amplifier goes silent before it reports them back.
    amp.set_silent_after(0);
    try {
        session_.confirm_written(slots);
        ADD_FAILURE() << "confirmed without answers";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("connection to the amplifier was lost"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace qrt::cli
