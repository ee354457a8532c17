// Progress titles: one floating-point conversion is filled, nothing else is trusted.
#include <gtest/gtest.h>

#include "platform/host.h"

using qrt::platform::format_progress;

TEST(FormatProgress, FillsTheFirstFloatConversionOnly)
{
    struct Case { const char* title; double value, total; const char* out; };
    const Case cases[] = {
        {"Read Device Data:%5.0f %%", 967, 1934, "Read Device Data:   50 %"},
        {"Updown Device:%0.0f %%", 1, 4, "Updown Device:25 %"},
        {"%5.0f %%", 1, 0, "    0 %"},            // no total: 0 %
        {"%s %d %n %5.0f %f", 1, 1, "%s %d %n   100 %f"},  // the rest stays literal
        {"trailing %", 1, 2, "trailing %"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_progress(c.title, c.value, c.total), c.out) << c.title;
}
