#include "AnsiString.h"

#include <gtest/gtest.h>

struct CodePageCase { const char *name; QString unicode; QByteArray bytes; };

class AnsiStringCodePage : public ::testing::TestWithParam<CodePageCase> {};

TEST_P(AnsiStringCodePage, RoundTripsThroughWindows1252)
{
    const auto &c = GetParam();
    EXPECT_EQ(AnsiString(c.unicode).bytes(), c.bytes);
    EXPECT_EQ(AnsiString::fromBytes(c.bytes).toQString(), c.unicode);
}

INSTANTIATE_TEST_SUITE_P(Table, AnsiStringCodePage, ::testing::Values(
    CodePageCase{"ascii", QStringLiteral("CHT 01"), QByteArray("CHT 01")},
    CodePageCase{"latin1", QString::fromUtf8("Situação à"), QByteArray("Situa\xe7\xe3o \xe0")},
    CodePageCase{"euroAndQuotes", QString::fromUtf8("€ “x” —"), QByteArray("\x80 \x93x\x94 \x97")},
    CodePageCase{"undefinedByteKeepsItsValue", QString(QChar(0x81)), QByteArray("\x81")},
    CodePageCase{"empty", QString(), QByteArray()}),
    [](const auto &info) { return std::string(info.param.name); });

// One byte per code point: a character outside the Basic Multilingual Plane
// (two UTF-16 units) is one question mark, so a text of N code points fits
// a field of size N.
TEST(AnsiString, UnrepresentableCharacterBecomesQuestionMark)
{
    EXPECT_EQ(AnsiString(QString::fromUtf8("a\u4e2db")).bytes(), QByteArray("a?b"));
    EXPECT_EQ(AnsiString(QString::fromUtf8("a\U0001F600b\U0001F601")).bytes(), QByteArray("a?b?"));
}

TEST(AnsiString, Utf8LiteralIsStoredAsCodePageBytes)
{
    const AnsiString s("Funcionário");
    EXPECT_EQ(s.Length(), 11);
    EXPECT_EQ(s.bytes().at(7), char(0xE1));
}
