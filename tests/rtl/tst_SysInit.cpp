/*
 * Checks that a package's units start in table order and stop in reverse, and that nested starts
 * of one unit count as a single one. The hooks append their names to `calls`, which the tests
 * compare whole, so each test that runs the table first clears it and sets `failSecond`.
 */
#include "SysInit.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

namespace {
std::vector<std::string> calls;
bool failSecond = false;
void init1() { calls.push_back("init1"); }
void finit1() { calls.push_back("finit1"); }
// Logs before it throws, so a failed start-up still shows in `calls`.
void init2() { calls.push_back("init2"); if (failSecond) throw Exception(QStringLiteral("boom")); }
void finit2() { calls.push_back("finit2"); }
void init3() { calls.push_back("init3"); }
// The third unit has no shut-down hook, so a full shut-down begins its log with finit2.
const PackageUnitEntry units[] = {{init1, finit1}, {init2, finit2}, {init3, nullptr}};
const PackageInfoTable table{3, units};
} // namespace

TEST(SysInit, RunsStartUpsForwardsAndShutDownsBackwards)
{
    calls.clear();
    failSecond = false;
    SysInit::InitializePackage(table);
    SysInit::FinalizePackage(table);
    EXPECT_EQ(calls, (std::vector<std::string>{"init1", "init2", "init3", "finit2", "finit1"}));
}

TEST(SysInit, FailedStartUpShutsDownWhatHadStarted)
{
    calls.clear();
    failSecond = true;
    EXPECT_THROW(SysInit::InitializePackage(table), Exception);
    // init2 did not complete, so finit2 is absent, and init3 is not reached.
    EXPECT_EQ(calls, (std::vector<std::string>{"init1", "init2", "finit1"}));
}

TEST(SysInit, CounterActsOnFirstStartAndLastStop)
{
    int counter = 0;
    EXPECT_TRUE(SysInit::UnitStarting(counter));
    EXPECT_FALSE(SysInit::UnitStarting(counter));
    EXPECT_FALSE(SysInit::UnitStopping(counter));
    EXPECT_TRUE(SysInit::UnitStopping(counter));
    EXPECT_EQ(counter, 0);
}

TEST(SysInit, UnitLifetimeIsInForceFromTheFirstStartToTheLastStop)
{
    SysInit::UnitLifetime unit;
    unit.Start();
    unit.Start();
    unit.Stop();
    EXPECT_TRUE(unit.Started());
    unit.Stop();
    EXPECT_FALSE(unit.Started());
}
