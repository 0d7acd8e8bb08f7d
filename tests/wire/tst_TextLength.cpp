/*
 * Runs each text through the code point count, as UTF-8 and as UTF-16, and through the cut that
 * turns a number of code points into a number of bytes.
 */
#include "TextLength.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

struct LengthCase
{
    const char *name;
    QByteArray utf8;
    qsizetype codePoints;
    // For "ção" this is 4, two bytes for each accented letter; for the empty text it is 0, since a
    // prefix longer than the text stops at its end.
    qsizetype bytesOfFirstTwo;
};

class TextLengthOf : public testing::TestWithParam<LengthCase>
{
};

TEST_P(TextLengthOf, CountsCodePointsInUtf8AndUtf16AlikeAndCutsBetweenThem)
{
    const LengthCase &c = GetParam();
    EXPECT_EQ(Wire::TextLength::of(c.utf8), c.codePoints);
    EXPECT_EQ(Wire::TextLength::of(QString::fromUtf8(c.utf8)), c.codePoints);
    EXPECT_EQ(Wire::TextLength::prefixBytes(c.utf8, 2), c.bytesOfFirstTwo);
    EXPECT_EQ(Wire::TextLength::prefixBytes(c.utf8, c.codePoints), c.utf8.size());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextLengthOf,
    testing::Values(LengthCase{"empty", "", 0, 0}, LengthCase{"ascii", "abc", 3, 2},
                    LengthCase{"accented", "ção", 3, 4},
                    LengthCase{"outsideTheBmp", "\xF0\x9F\x98\x80" "e", 2, 5},
                    LengthCase{"twoOutsideTheBmp", "\xF0\x9F\x98\x80\xF0\x9F\x98\x81", 2, 8},
                    LengthCase{"bmpAfterAstral", "e\xF0\x9F\x98\x80\xE2\x82\xAC", 3, 5}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
