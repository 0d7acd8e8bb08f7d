/*
 * Holds the text form of a key list to its rules in both directions. Table rows go through format
 * and back through parse, while malformed texts must raise EKeyList with an exact message. The
 * last test covers what parse does beyond reading: it drops repeats and applies an optional length
 * limit to the keys.
 */
#include "KeyList.h"

#include <gtest/gtest.h>

using namespace Wire;

namespace {

struct KeysCase { const char *name; QStringList keys; const char *text; };

class KeyListText : public ::testing::TestWithParam<KeysCase> {};

} // namespace

TEST_P(KeyListText, QuotesEachKeyDoublesInnerQuotesAndReadsBack)
{
    const KeysCase &c = GetParam();
    EXPECT_EQ(KeyList::format(c.keys), QString::fromUtf8(c.text));
    EXPECT_EQ(KeyList::parse(QString::fromUtf8(c.text)), c.keys);
}

// The empty list is the empty text; the text '' is another thing, refused further down as an empty
// key. In "injection" the four inner apostrophes become eight, and the enclosing pair makes ten.
INSTANTIATE_TEST_SUITE_P(Table, KeyListText, ::testing::Values(
    KeysCase{"none", {}, ""},
    KeysCase{"one", {"C1"}, "'C1'"},
    KeysCase{"two", {"C1", "C2"}, "'C1','C2'"},
    KeysCase{"quote", {QString::fromUtf8("D'Ávila")}, "'D''Ávila'"},
    KeysCase{"commaInKey", {"7,8", "9"}, "'7,8','9'"},
    KeysCase{"injection", {"x' OR '1'='1"}, "'x'' OR ''1''=''1'"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(KeyListParse, RefusesEveryOtherFormSayingWhere)
{
    // Positions count from 1: in "'C1' ,'C2'" the space is character 5. A fault inside a key is
    // reported at the key's opening apostrophe, so the null character case says 6.
    const std::pair<QString, const char *> cases[] = {
        {"C1", "esperado apóstrofo na posição 1"},
        {"'C1", "a chave iniciada na posição 1 não tem apóstrofo de fechamento"},
        {"'C1' ,'C2'", "esperado vírgula na posição 5"},
        {"'C1',", "a lista termina em vírgula"},
        {"'C1',,'C2'", "esperado apóstrofo na posição 6"},
        {"''", "chave vazia na posição 1"},
        {"T", "esperado apóstrofo na posição 1"},
        {QStringLiteral("'C1','A") + QChar(0) + QStringLiteral("B'"), "a chave da posição 6 contém um caractere nulo"},
        {QStringLiteral("'A") + QChar(0xDC00) + QStringLiteral("'"), "a chave da posição 1 contém um texto inválido"},
    };
    for (const auto &[text, problem] : cases) {
        try {
            KeyList::parse(text);
            ADD_FAILURE() << text.toStdString() << " was accepted";
        } catch (const KeyList::EKeyList &error) {
            EXPECT_EQ(error.Message(), QString::fromUtf8(problem)) << text.toStdString();
        }
    }
}

TEST(KeyListParse, KeepsTheFirstOfRepeatedKeysAndHoldsKeysToTheirLength)
{
    EXPECT_EQ(KeyList::parse(u"'B','A','B'"), (QStringList{"B", "A"}));
    EXPECT_EQ(KeyList::parse(u"'ABC','D'", 3), (QStringList{"ABC", "D"}));
    EXPECT_THROW(KeyList::parse(u"'D','ABCD'", 3), KeyList::EKeyList);
    // Code points: a character outside the Basic Multilingual Plane is one.
    const QString astral = QStringLiteral("AB") + QString::fromUtf8("\xF0\x9F\x98\x80");
    // Two letters and one astral character are 3 code points but 4 UTF-16 units, so a limit
    // applied to QString::size() would refuse this key.
    EXPECT_EQ(KeyList::parse(u'\'' + astral + u'\'', 3), QStringList{astral});
    EXPECT_THROW(KeyList::parse(u'\'' + astral + QStringLiteral("C'"), 3), KeyList::EKeyList);
}
