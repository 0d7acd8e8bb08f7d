/*
 * Pins the mapping between a count of days held as a double and QDateTime, where day 0 is
 * 1899-12-30 and the fraction is the time of day. The table runs each case in both directions.
 */
#include "TDateTime.h"

#include <gtest/gtest.h>

struct OleDateCase { double value; QDateTime dateTime; };

class TDateTimeOle : public ::testing::TestWithParam<OleDateCase> {};

TEST_P(TDateTimeOle, ConvertsBothWays)
{
    const auto &c = GetParam();
    EXPECT_EQ(TDateTime(c.value).toDateTime(), c.dateTime);
    EXPECT_DOUBLE_EQ(TDateTime::fromDateTime(c.dateTime).Val, c.value);
}

// Below zero the fraction still counts forward from midnight: -1.25 is day -1, 1899-12-29, plus a
// quarter of a day, 06:00.
INSTANTIATE_TEST_SUITE_P(Table, TDateTimeOle, ::testing::Values(
    OleDateCase{0.0, QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
    OleDateCase{2.25, QDateTime(QDate(1900, 1, 1), QTime(6, 0))},
    OleDateCase{-1.25, QDateTime(QDate(1899, 12, 29), QTime(6, 0))},
    OleDateCase{46009.5, QDateTime(QDate(2025, 12, 18), QTime(12, 0))}));

TEST(TDateTime, MidnightAndRoundingToTheNextDay)
{
    EXPECT_TRUE(TDateTime(46009.0).isMidnight());
    EXPECT_FALSE(TDateTime(46009.5).isMidnight());
    // A fraction a hair below one day rounds to the next midnight, not to 24:00.
    EXPECT_EQ(TDateTime(46009.9999999999).toDateTime(), QDateTime(QDate(2025, 12, 19), QTime(0, 0)));
}
