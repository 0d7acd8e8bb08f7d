/*
 * Checks the one-letter statuses, the situation codes built from them and the result columns that
 * hold them. Codes are tested in both directions, writing from a list and parsing back, and
 * refusals are compared by their full text.
 */
#include "ChtColumns.h"
#include "ChtStatus.h"

#include <algorithm>

#include <gtest/gtest.h>

using Cht::Status;

TEST(ChtStatus, EveryLetterNamesOneStatusAndOnlyThose)
{
    for (Status status : Cht::statuses)
        EXPECT_EQ(Cht::statusOf(QString(QLatin1Char(Cht::letter(status)))), status);
    for (const char *other : {"", "p", "X", "PA", "_"})
        EXPECT_FALSE(Cht::statusOf(QString::fromLatin1(other)).has_value()) << other;
    EXPECT_EQ(Cht::statusName(Status::NotBilled), QString::fromUtf8("Não Faturada"));
}

TEST(ChtSituationCode, ListsTheChosenInTheFixedOrderAndReadsBack)
{
    EXPECT_EQ(Cht::situationCode({Status::NotApproved}), QStringLiteral("_P_"));
    // Given as N, P, R but written in the order P, A, R, N.
    EXPECT_EQ(Cht::situationCode({Status::NotBilled, Status::NotApproved, Status::Billed}), QStringLiteral("_P_R_N_"));
    // An empty choice writes "_", which parsing refuses, so this one code does not read back.
    EXPECT_EQ(Cht::situationCode({}), QStringLiteral("_"));
    const QList<Status> all(Cht::statuses.begin(), Cht::statuses.end());
    EXPECT_EQ(Cht::parseSituationCode(Cht::situationCode(all)), all);
    // Parsing keeps the order of the text and does not sort: N stays before A.
    EXPECT_EQ(Cht::parseSituationCode(u"_N_A_"), (QList<Status>{Status::NotBilled, Status::Approved}));
}

TEST(ChtSituationCode, RefusesWhatIsNotOne)
{
    const std::pair<const char *, const char *> cases[] = {
        {"", "\"\" não tem o tamanho de uma combinação válida"},
        {"_", "\"_\" não tem o tamanho de uma combinação válida"},
        {"_P", "\"_P\" não tem o tamanho de uma combinação válida"},
        {"P_A", "esperado _ na posição 1"},
        {"_X_", "letra desconhecida \"X\" na posição 2"},
        {"_P_P_", "a letra P aparece mais de uma vez"},
        {"_p_", "letra desconhecida \"p\" na posição 2"},
    };
    // Length comes first: "_P" fails on it, while "P_A" has a valid length and fails at its first
    // character. Positions count from one, so the X of "_X_" is at 2.
    for (const auto &[code, problem] : cases) {
        try {
            Cht::parseSituationCode(QString::fromUtf8(code));
            ADD_FAILURE() << code << " was accepted";
        } catch (const Cht::ESituationCode &error) {
            EXPECT_EQ(error.Message(), QString::fromUtf8(problem)) << code;
        }
    }
    EXPECT_EQ(Cht::situationCodeForm(),
              QString::fromUtf8("_P_, _P_A_, ... com as letras P, A, R e N, cada uma uma só vez"));
}

TEST(ChtResultColumns, AreTheTwentyOneOfARowWithTheKeySizes)
{
    const QList<Wire::DataPacket::Column> &columns = Cht::resultColumns();
    ASSERT_EQ(columns.size(), Cht::resultColumnCount);
    auto column = [&](const char *name) {
        return *std::find_if(columns.begin(), columns.end(), [&](const auto &c) { return c.name == name; });
    };
    EXPECT_EQ(column("CDCLIENTE").size, Cht::clientKeySize);
    EXPECT_EQ(column("CDFUNC").size, Cht::employeeKeySize);
    // One character, as a status is stored as its letter.
    EXPECT_EQ(column("IDSTATUSCHT").size, 1);
}
