/*
 * Checks how AnsiString converts between Unicode text and the one-byte characters of Windows-1252.
 * One table pairs texts with their exact bytes and is checked in both directions. The other holds
 * UTF-8 input, well-formed or broken, and has no expected bytes: the direct conversion must agree
 * with the one through QString. Plain tests cover what cannot make the round trip.
 */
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

// The euro row separates this code page from Latin-1: U+20AC becomes the single byte 0x80. Row
// names become part of the test names, so they must be unique and hold only letters, digits and
// underscores.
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
    // Six UTF-16 units go in, as each emoji is a surrogate pair, and four bytes come out.
    EXPECT_EQ(AnsiString(QString::fromUtf8("a\U0001F600b\U0001F601")).bytes(), QByteArray("a?b?"));
}

TEST(AnsiString, Utf8LiteralIsStoredAsCodePageBytes)
{
    const AnsiString s("Funcionário");
    // The literal takes 12 bytes in UTF-8, where á needs two; stored, it is one byte at index 7.
    EXPECT_EQ(s.Length(), 11);
    EXPECT_EQ(s.bytes().at(7), char(0xE1));
}

// Reading UTF-8 straight into the code page gives what the way through
// QString gives, for well-formed text and for every kind of malformed one.
struct Utf8Case { const char *name; QByteArray utf8; };

class AnsiStringFromUtf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(AnsiStringFromUtf8, IsWhatTheWayThroughUtf16Gives)
{
    const QByteArray &utf8 = GetParam().utf8;
    // Qt's decoder sets the expectation, including how many replacement characters a broken
    // sequence yields.
    const AnsiString throughUtf16(QString::fromUtf8(utf8));
    EXPECT_EQ(AnsiString::fromUtf8(utf8).bytes(), throughUtf16.bytes());
    // Starting from a non-empty text shows that the call appends and keeps what was there.
    QString shown = QStringLiteral("já: ");
    AnsiString::appendUtf8AsShown(utf8, shown);
    EXPECT_EQ(shown, QString::fromUtf8("já: ") + throughUtf16.toQString());
}

// Some literals are split because a hex escape takes in every hex digit after it: "\xAD" followed
// directly by b would be read as one longer escape.
INSTANTIATE_TEST_SUITE_P(Table, AnsiStringFromUtf8, ::testing::Values(
    Utf8Case{"empty", QByteArray()},
    Utf8Case{"ascii", QByteArray("CHT 01 - revisao")},
    Utf8Case{"asciiAroundAccents", QByteArray("Manutencao preventiva do equipamento: S\xC3\xA3o Jos\xC3\xA9 "
                                              "e mais dezesseis letras ASCII")},
    Utf8Case{"latin1AndEuro", QByteArray("A\xC3\xA7ougue \xE2\x82\xAC 10")},
    Utf8Case{"c1Controls", QByteArray("\xC2\x80\xC2\x81\xC2\x9D")},
    Utf8Case{"outsideTheCodePage", QByteArray("a\xE4\xB8\xAD" "b\xF0\x9F\x98\x80" "c")},
    Utf8Case{"truncatedSequence", QByteArray("abc\xC3")},
    Utf8Case{"loneContinuation", QByteArray("ab\x80" "cd")},
    Utf8Case{"overlong", QByteArray("a\xC0\xAF" "b\xE0\x80\xAF")},
    Utf8Case{"surrogate", QByteArray("a\xED\xA0\x80" "b")},
    Utf8Case{"pastTheLastCodePoint", QByteArray("a\xF4\x90\x80\x80\xF5\x80")},
    Utf8Case{"leadingByteOrderMark", QByteArray("\xEF\xBB\xBF" "abc")},
    Utf8Case{"byteOrderMarkInside", QByteArray("abc\xEF\xBB\xBF" "d")}),
    [](const auto &info) { return std::string(info.param.name); });
