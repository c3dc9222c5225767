// The machine's sleep: only files on the network or hosted are at risk, and a
// system without logind leaves the road untaken.
#include "AppFixture.h"
#include "PrivateSessionBus.h"

#include "app/PowerManagement.h"

#include <cstdlib>

namespace {

class PowerTest : public AppFixture {};

TEST_F(PowerTest, LocalFilesAreNotAtRiskAndABusWithoutLogindIsNoSleepWatch) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.IsRunning());
    // A system bus that has no logind on it.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.GetAddress().c_str(), 1);
    PlaceSolution();
    StartProgram();
    EXPECT_FALSE(StartPowerManagement());
    OVPowerMng power;
    EXPECT_FALSE(power.CollectFilesAtRisk());
    EXPECT_TRUE(power.GetFilesAtRisk().empty());
    unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

} // namespace
