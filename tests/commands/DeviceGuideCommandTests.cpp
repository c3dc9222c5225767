// The device guide menu's Custom Size...: what a typed side may be.
#include "commands/DeviceGuideCommands.h"

#include <gtest/gtest.h>

namespace {

TEST(CustomDeviceSize, ASideIsAWholeNumberOfPointsFromOneTo32000) {
    const struct {
        const char16_t* typed;
        bool taken;
        int32_t side;
    } cases[] = {
        {u"800", true, 800},         {u"  1 ", true, 1},     {u"32000", true, 32000},
        {u"0", false, 0},            {u"32001", false, 0},   {u"-5", false, 0},
        {u"", false, 0},             {u"   ", false, 0},     {u"12a", false, 0},
        {u"8 00", false, 0},         {u"1.5", false, 0},     {u"\u0661\u0662", false, 0},
        {u"99999999999", false, 0},
    };
    for (const auto& c : cases) {
        // Zeroed per case, so a refusal that stored a partial value, such as 12 from "12a", would
        // show.
        int32_t side = 0;
        EXPECT_EQ(ReadDeviceGuideSide(Quarn::unistring(c.typed), side), c.taken) << Quarn::unistring(c.typed).ToUTF8();
        if (c.taken) EXPECT_EQ(side, c.side);
        else EXPECT_EQ(side, 0) << "left as it was";
    }
}

} // namespace
