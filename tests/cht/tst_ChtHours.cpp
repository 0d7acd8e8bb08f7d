/*
 * Checks how typed hours become minutes and how minutes become text again. A table drives the
 * reading, with the form and the blank flag beside each result; the writing is checked directly.
 */
#include "ChtHours.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

struct HoursCase
{
    const char *text;
    std::optional<long long> minutes;
    Cht::HoursForm form;
    // True only for empty text or spaces, which tells nothing typed apart from something wrong
    // such as "oito".
    bool blank;
};

class HoursOf : public ::testing::TestWithParam<HoursCase> {};

} // namespace

TEST_P(HoursOf, ReadsBothFormsAndRefusesTheRest)
{
    const HoursCase &c = GetParam();
    // Starts as the opposite of what is expected, so the test fails if hoursOf leaves it
    // unwritten.
    bool blank = !c.blank;
    const auto hours = Cht::hoursOf(QString::fromUtf8(c.text), &blank);
    EXPECT_EQ(blank, c.blank);
    ASSERT_EQ(hours.has_value(), c.minutes.has_value());
    if (hours) {
        EXPECT_EQ(hours->minutes, *c.minutes);
        EXPECT_EQ(hours->form, c.form);
    }
}

// "1234:59" is 1234 * 60 + 59 = 74099 minutes; "8,50" is eight and a half hours, 510. In refused
// rows the form is not compared.
INSTANTIATE_TEST_SUITE_P(Table, HoursOf, ::testing::Values(
    HoursCase{"08:30", 510, Cht::HoursForm::Clock, false},
    HoursCase{"0:05", 5, Cht::HoursForm::Clock, false},
    HoursCase{"1234:59", 74099, Cht::HoursForm::Clock, false},
    HoursCase{" -1:15 ", -75, Cht::HoursForm::Clock, false},
    HoursCase{"8,50", 510, Cht::HoursForm::Decimal, false},
    HoursCase{"8.25", 495, Cht::HoursForm::Decimal, false},
    HoursCase{"12", 720, Cht::HoursForm::Decimal, false},
    HoursCase{"", std::nullopt, Cht::HoursForm::Clock, true},
    HoursCase{"   ", std::nullopt, Cht::HoursForm::Clock, true},
    HoursCase{"8:60", std::nullopt, Cht::HoursForm::Clock, false},
    HoursCase{"8:5", std::nullopt, Cht::HoursForm::Clock, false},
    HoursCase{"oito", std::nullopt, Cht::HoursForm::Clock, false},
    HoursCase{"8,5,0", std::nullopt, Cht::HoursForm::Clock, false},
    HoursCase{"٣:٠٠", std::nullopt, Cht::HoursForm::Clock, false},
    HoursCase{":30", std::nullopt, Cht::HoursForm::Clock, false}));

TEST(HoursText, WritesTheStoredFormAndSumsInTheRowsForm)
{
    // The decimal comma depends on this locale: 1575 / 60 = 26.25 is written "26,25".
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    EXPECT_EQ(Cht::hoursText(510), QStringLiteral("08:30"));
    EXPECT_EQ(Cht::hoursText(74099), QStringLiteral("1234:59"));
    EXPECT_EQ(Cht::hoursText(-75), QStringLiteral("-01:15"));
    EXPECT_EQ(Cht::hoursTotalText(510, Cht::HoursForm::Clock), QStringLiteral("08:30"));
    EXPECT_EQ(Cht::hoursTotalText(1575, Cht::HoursForm::Decimal), QStringLiteral("26,25"));
}
