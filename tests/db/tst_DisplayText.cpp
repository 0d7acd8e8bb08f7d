/*
 * Checks the texts that numbers, dates and strings are shown as. Parameter tables drive FloatMask
 * and TDateTimeField directly, a sweep over dates compares DisplayLocale with QLocale, and the
 * last tests read cells through the fields of a loaded TClientDataSet, with nulls and OnGetText
 * handlers. Expected texts are Brazilian unless a test names another locale, so the default locale
 * must be Brazilian when these tests run, and the test that changes it sets it back.
 */
#include "DBClient.h"
#include "DisplayLocale.h"
#include "FloatMask.h"
#include "PacketBuilder.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <limits>
#include <tuple>

using PacketBuilder::Null;

// ---- number masks -------------------------------------------------------

struct MaskCase
{
    const char *mask;
    double value;
    const char *expected; // under pt_BR
};

// GoogleTest finds this overload by argument lookup and uses it to print a failing case; without
// it the struct would appear as raw bytes.
void PrintTo(const MaskCase &c, std::ostream *os)
{
    *os << c.mask << " " << c.value;
}

class FloatMaskFormats : public ::testing::TestWithParam<MaskCase>
{
};

TEST_P(FloatMaskFormats, UnderTheBrazilianLocale)
{
    const MaskCase &c = GetParam();
    EXPECT_EQ(FloatMask(QString::fromLatin1(c.mask)).format(c.value), QString::fromUtf8(c.expected));
}

// A 0 in the mask forces a digit and a # leaves it out when it is not needed: 0.5 under #.00 is
// ,50 and 7 under 000 is 007. Rounding works on the decimal form of the number, so 2.675 gives
// 2,68 although its binary value lies a little below. A result that rounds to zero loses its minus
// sign, as -0.004 does, while -0.005 becomes -0,01.
INSTANTIATE_TEST_SUITE_P(DisplayText, FloatMaskFormats, ::testing::Values(
    MaskCase{"#,###,##0.00", 1200.5, "1.200,50"},
    MaskCase{"#,###,##0.00", 0.0, "0,00"},
    MaskCase{"#,###,##0.00", -0.0, "0,00"},
    MaskCase{"#,###,##0.00", -0.004, "0,00"},
    MaskCase{"#,###,##0.00", -0.005, "-0,01"},
    MaskCase{"#,###,##0.00", 2.675, "2,68"},  // binary 2.67499999..., decimal 2.675
    MaskCase{"#,###,##0.00", 1.005, "1,01"},
    MaskCase{"#,###,##0.00", -2.675, "-2,68"},
    MaskCase{"#,###,##0.00", 0.125, "0,13"},
    MaskCase{"#,###,##0.00", 1234567.891, "1.234.567,89"},
    MaskCase{"#,###,##0.00", -1234.5, "-1.234,50"},
    MaskCase{"#,###,##0.00", 999.999, "1.000,00"},
    MaskCase{"#,###,##0.00", 999999.995, "1.000.000,00"},
    MaskCase{"#,###,##0.00", 123.0, "123,00"},
    MaskCase{"#,###,##0.00", 1e20, "100.000.000.000.000.000.000,00"},
    MaskCase{"#,###,##0.00", std::numeric_limits<double>::denorm_min(), "0,00"},
    MaskCase{"0.##", 1.5, "1,5"},
    MaskCase{"0.##", 2.0, "2"},
    MaskCase{"#,##0", 1234.5, "1.235"},
    MaskCase{"#.00", 0.5, ",50"},
    MaskCase{"000", 7.0, "007"},
    // Halves round away from zero, on either side of it.
    MaskCase{"#,##0", 0.5, "1"},
    MaskCase{"#,##0", -0.5, "-1"},
    MaskCase{"#,##0", 2.5, "3"},
    MaskCase{"#,##0", -0.49, "0"},
    MaskCase{"#,###,##0.00", 0.045, "0,05"},
    MaskCase{"#,###,##0.00", -1234.005, "-1.234,01"},
    MaskCase{"#,###,##0.00", 9.995, "10,00"},
    MaskCase{"0.##", -0.001, "0"},
    // Thousands separators over large numbers, and a carry that adds a group.
    MaskCase{"#,###,##0.00", 999999999.999, "1.000.000.000,00"},
    MaskCase{"#,###,##0.00", -1234567890123.45, "-1.234.567.890.123,45"},
    MaskCase{"#,##0", 100000.0, "100.000"},
    MaskCase{"0.0000000000", 0.1, "0,1000000000"},
    MaskCase{"#,###,##0.00", 1e-300, "0,00"}));

TEST(DisplayText, FloatMaskShowsTheLargestNumberWhole)
{
    const QString shown = FloatMask(QStringLiteral("#,##0.00")).format(-std::numeric_limits<double>::max());
    EXPECT_TRUE(shown.startsWith(QStringLiteral("-179.769.313.486.231.570."))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral(".368,00"))) << shown.toStdString();
    // One minus sign, 309 digits, 102 thousands points (308 / 3, rounded down) and three
    // characters for ,00 make 415.
    EXPECT_EQ(shown.size(), 1 + 309 + 102 + 3);
}

TEST(DisplayText, FloatMaskTakesItsSeparatorsFromTheLocale)
{
    const FloatMask mask(QStringLiteral("#,###,##0.00"));
    // The comma and point in the mask only mark places; the locale passed in decides the
    // characters, so the same mask gives 1,234,567.89 here and 1.234.567,89 under Brazilian
    // settings.
    EXPECT_EQ(mask.format(1234567.891, QLocale(QLocale::English, QLocale::UnitedStates)), QStringLiteral("1,234,567.89"));
    EXPECT_EQ(mask.format(-1200.5, QLocale(QLocale::English, QLocale::UnitedStates)), QStringLiteral("-1,200.50"));
}

class FloatMaskRefuses : public ::testing::TestWithParam<const char *>
{
};

TEST_P(FloatMaskRefuses, AnUnsupportedMask)
{
    try {
        // The refusal has to come from the constructor, as format is not called.
        FloatMask mask{QString::fromLatin1(GetParam())};
        FAIL() << "accepted";
    } catch (const Exception &error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("não suportado"))) << error.what();
    }
}

// Refused are a mask without a digit place, literal text before or after the digits, a second
// section after a semicolon and a second decimal point.
INSTANTIATE_TEST_SUITE_P(DisplayText, FloatMaskRefuses,
                         ::testing::Values("", ".", "R$ #,##0.00", "0.0x", "#,##0.00;(#,##0.00)", "0.00.0"));

// ---- date-times ---------------------------------------------------------

struct DateCase
{
    QDateTime when;
    const char *expected;
};

class DateTimeDisplay : public ::testing::TestWithParam<DateCase>
{
};

TEST_P(DateTimeDisplay, ShortDateAndLongTimeUnlessMidnight)
{
    const DateCase &c = GetParam();
    EXPECT_EQ(TDateTimeField::DisplayTextOf(TDateTime::fromDateTime(c.when)), QString::fromLatin1(c.expected));
}

// Only an exact midnight drops the time: one millisecond past it still shows 00:00:00. The date in
// 1899 lies one day before day zero, 30 December 1899, so its serial number is negative, -1.25 for
// 06:00, and the fraction still counts forward from midnight.
INSTANTIATE_TEST_SUITE_P(DisplayText, DateTimeDisplay, ::testing::Values(
    DateCase{QDateTime(QDate(2024, 3, 15), QTime(0, 0)), "15/03/2024"},
    DateCase{QDateTime(QDate(2024, 3, 15), QTime(14, 30, 5)), "15/03/2024 14:30:05"},
    DateCase{QDateTime(QDate(2024, 3, 15), QTime(0, 0, 1)), "15/03/2024 00:00:01"},
    DateCase{QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)), "31/12/2023 23:59:59"},
    DateCase{QDateTime(QDate(1899, 12, 29), QTime(6, 0)), "29/12/1899 06:00:00"},
    DateCase{QDateTime(QDate(2024, 3, 15), QTime(0, 0, 0, 1)), "15/03/2024 00:00:00"},
    DateCase{QDateTime(QDate(2000, 2, 29), QTime(9, 5, 7)), "29/02/2000 09:05:07"},
    DateCase{QDateTime(QDate(1900, 3, 1), QTime(0, 0)), "01/03/1900"},
    DateCase{QDateTime(QDate(1, 1, 1), QTime(0, 0)), "01/01/0001"},
    DateCase{QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)), "31/12/9999 23:59:59"},
    DateCase{QDateTime(QDate(10000, 1, 1), QTime(12, 0)), "01/01/10000 12:00:00"}));

// The locale's patterns are compiled once; what they show must be what
// QLocale shows, in any locale and over the whole range of years.
class DisplayLocaleShows : public ::testing::TestWithParam<QLocale::Language>
{
};

TEST_P(DisplayLocaleShows, DatesAndTimesAsQLocaleDoes)
{
    const QLocale locale(GetParam());
    const DisplayLocale shown(locale);
    const QString timeFormat = shown.timeFormat();
    // Steps of 997 days give 3,664 dates for each locale, spread over months and weekdays without
    // visiting each day of 9,999 years. The time moves along by 997 seconds a step; the remainder
    // of 86400 keeps it within one day.
    for (qint64 day = QDate(1, 1, 1).toJulianDay(); day <= QDate(9999, 12, 31).toJulianDay(); day += 997) {
        const QDate date = QDate::fromJulianDay(day);
        const QTime time = QTime(0, 0).addSecs(int(day % 86400));
        DisplayLocale::Text text;
        shown.appendShortDate(date, text);
        text.append(u'|');
        shown.appendLongTime(time, text);
        // Date and time share one buffer, so this also checks that the second append keeps what is
        // there. ASSERT stops at the first date that differs instead of reporting thousands.
        ASSERT_EQ(QStringView(text.data(), text.size()),
                  locale.toString(date, QLocale::ShortFormat) + u'|' + locale.toString(time, timeFormat))
            << date.toString(Qt::ISODate).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(DisplayText, DisplayLocaleShows,
                         ::testing::Values(QLocale::Portuguese, QLocale::English, QLocale::German, QLocale::Japanese,
                                           QLocale::Korean, QLocale::Arabic, QLocale::Persian, QLocale::Hungarian));

TEST(DisplayText, DatesAndAmountsFollowTheDefaultLocaleWhenItChanges)
{
    const double when = TDateTime::fromDateTime(QDateTime(QDate(2024, 3, 15), QTime(14, 30, 5))).Val;
    // Built before the default changes, so that its separators have to come from the numbers
    // handed to appendTo and not from its construction.
    const FloatMask mask(QStringLiteral("#,###,##0.00"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString english = TDateTimeField::DisplayTextOf(TDateTime(when));
    QString amount;
    mask.appendTo(amount, -1234.5, DisplayLocale::current().numbers());
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    EXPECT_EQ(english, QStringLiteral("3/15/24 2:30:05 PM"));
    EXPECT_EQ(amount, QStringLiteral("-1,234.50"));
    EXPECT_EQ(TDateTimeField::DisplayTextOf(TDateTime(when)), QStringLiteral("15/03/2024 14:30:05"));
}

// ---- through the fields of a loaded set -----------------------------------

namespace {

// A set of NOME, DATA and VALOR, the amount under the screen's mask.
struct SampleSet
{
    SampleSet()
    {
        nome->SetFieldName(QStringLiteral("NOME"));
        data->SetFieldName(QStringLiteral("DATA"));
        valor->SetFieldName(QStringLiteral("VALOR"));
        valor->SetDisplayFormat(QStringLiteral("#,###,##0.00"));
    }
    void load(const PacketBuilder::Rows &rows) { set->SetData(Variant(PacketBuilder::build(PacketBuilder::sampleColumns(), rows))); }

    TComponent owner{nullptr};
    TClientDataSet *set = new TClientDataSet(&owner);
    TStringField *nome = new TStringField(set);
    TDateTimeField *data = new TDateTimeField(set);
    TFloatField *valor = new TFloatField(set);
};

} // namespace

TEST(DisplayText, FieldsShowTheirValuesAndNullsAsEmptyText)
{
    SampleSet sample;
    auto [nome, data, valor, set] = std::tuple(sample.nome, sample.data, sample.valor, sample.set);
    const double noon = TDateTime::fromDateTime(QDateTime(QDate(2024, 1, 2), QTime(12, 0))).Val;
    // One full row, one of nulls and one of values that look empty but are not: an empty string, a
    // date at midnight and a zero amount, which must show as 0,00.
    sample.load({{QByteArray("São Tomé"), noon, 1200.5}, {Null{}, Null{}, Null{}}, {QByteArray(""), 45292.0, 0.0}});

    EXPECT_EQ(nome->DisplayTextAt(0), QString::fromUtf8("São Tomé"));
    EXPECT_EQ(data->DisplayTextAt(0), QStringLiteral("02/01/2024 12:00:00"));
    EXPECT_EQ(data->AsStringAt(0), AnsiString("02/01/2024 12:00:00"));
    EXPECT_EQ(valor->DisplayTextAt(0), QStringLiteral("1.200,50"));
    for (TField *field : set->Fields())
        EXPECT_EQ(field->DisplayTextAt(1), QString()) << field->FieldName().toStdString();
    EXPECT_EQ(data->DisplayTextAt(2), QStringLiteral("01/01/2024"));
    EXPECT_EQ(valor->DisplayTextAt(2), QStringLiteral("0,00"));

    // Without a mask the number is shown in plain form: the locale's decimal comma, no grouping
    // and no padding zero.
    valor->SetDisplayFormat(QString());
    EXPECT_EQ(valor->DisplayTextAt(0), QStringLiteral("1200,5"));
}

TEST(DisplayText, OnGetTextReplacesTheTextForEveryReaderWithTheFieldsReadingTheRowAsked)
{
    TComponent owner(nullptr);
    auto *set = new TClientDataSet(&owner);
    auto *nome = new TStringField(set);
    nome->SetFieldName(QStringLiteral("NOME"));
    auto *data = new TDateTimeField(set);
    data->SetFieldName(QStringLiteral("DATA"));
    (new TFloatField(set))->SetFieldName(QStringLiteral("VALOR"));
    set->SetData(Variant(PacketBuilder::build(PacketBuilder::sampleColumns(),
        {{QByteArray("A"), 45292.0, 1.0}, {QByteArray("B"), 45293.0, 2.0}})));
    // Text comes in holding the field's own text, B for row 1. The handler reads DATA without
    // naming a row and must still get row 1, 45293 or 02/01/2024, although the current record is
    // the first; the fields therefore have to read the asked row while the handler runs.
    nome->OnGetText = [data](TField *Sender, QString &Text, bool DisplayText) {
        EXPECT_TRUE(DisplayText);
        Text = QStringLiteral("%1 em %2").arg(Text, data->DisplayText());
    };
    EXPECT_EQ(nome->DisplayTextAt(1), QStringLiteral("B em 02/01/2024"));
    EXPECT_EQ(nome->DisplayText(), QStringLiteral("A em 01/01/2024"));
    // The value itself and the current record stay as they were.
    EXPECT_EQ(nome->AsStringAt(1), AnsiString("B"));
    EXPECT_EQ(set->RecNo(), 1);
}

// What a reader of many cells appends to one buffer is what each cell shows
// alone: a text, a number, a date, a null, a handler's text.
TEST(DisplayText, CellsAppendedToOneBufferReadAsEachAlone)
{
    SampleSet sample;
    TClientDataSet *set = sample.set;
    // The name ends in a character that the field's text cannot hold, which comes out as a
    // question mark, while the euro sign before it survives. The amount ends in an exact half,
    // .125, and rounds away from zero to ,13.
    sample.load({{QByteArray("Jos\xC3\xA9 \xE2\x82\xAC\xE4\xB8\xAD"), 45292.75, -1234567.125},
                 {Null{}, Null{}, Null{}},
                 {QByteArray(""), -1.25, 0.5}});
    // The handler is also called for a null, so the second row shows [] and not an empty cell.
    sample.data->OnGetText = [](TField *, QString &Text, bool) { Text = QStringLiteral("[%1]").arg(Text); };

    QString buffer;
    QString expected;
    for (int row = 0; row < set->RecordCount(); ++row)
        for (TField *field : set->Fields()) {
            field->AppendDisplayTextAt(row, buffer);
            buffer += u'|';
            expected += field->DisplayTextAt(row) + u'|';
        }
    EXPECT_EQ(buffer, expected);
    // Comparing with a literal as well catches a mistake that both ways of reading share.
    EXPECT_EQ(expected, QString::fromUtf8("José €?|[01/01/2024 18:00:00]|-1.234.567,13|"
                                          "|[]||"
                                          "|[29/12/1899 06:00:00]|0,50|"));
}
