/*
 * Tests GetConsultaCHT from its arguments to the bytes of its packet, on each available backend,
 * over the rows of SampleChts.cpp. OnFixtureDatabase picks the backend in SetUp; the tests then
 * build five arguments, run the call and decode the packet, mostly down to a list of row ids. Two
 * tables of cases cover the rows selected and the calls refused, and the packet tests cover
 * columns, values, reading in parts and reuse of a connection. The tests only read the shared
 * database, so they don't depend on the order in which they run.
 */
#include "RdmFixture.h"

#include "AnsiString.h"
#include "ChtColumns.h"
#include "ConsultaCHTStream.h"
#include "rdmConsultaCHT.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const QList<Backend> backends = {Backend::SQLite, Backend::PostgreSQL};

// Gives names such as SQLite_oneClient. GoogleTest wants them unique within a suite and made of
// letters, digits and underscores, so the name of a new case has to follow that too.
template<class Case>
std::string caseName(const ::testing::TestParamInfo<std::tuple<Backend, Case>> &info)
{
    return std::string(backendName(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
}

// The two overloads let OnFixtureDatabase take either a bare backend or a pair of backend and case
// as its parameter.
Backend backendOf(Backend backend) { return backend; }
template<class Case>
Backend backendOf(const std::tuple<Backend, Case> &param) { return std::get<0>(param); }

// A test on the fixture database of its parameter's backend, skipped with the
// reason when that backend is not available.
template<class Param>
class OnFixtureDatabase : public ::testing::TestWithParam<Param>, public RdmFixture
{
protected:
    // A skip in SetUp keeps the test body from running, so the tests need no check of their own.
    // this-> is required because GetParam comes from a base class that depends on the template
    // parameter.
    void SetUp() override
    {
        QString reason;
        if (!useBackend(backendOf(this->GetParam()), reason))
            GTEST_SKIP() << reason.toStdString();
    }
};

// The case tables below copy these two values while static objects are being initialised. That
// works because objects within one source file are initialised from top to bottom, so both must
// stay above the tables.
const double first = ole(2024, 3, 10);
const double last = ole(2024, 3, 20);

// --- rows selected -------------------------------------------------------

struct SelectionCase
{
    const char *name;
    // The list arguments take T for no filter, or quoted keys separated by commas, with a quote
    // inside a key doubled.
    QString clientes, funcionarios, situacao;
    double dtInicial, dtFinal;
    // In packet order, not sorted: the comparison covers the order of the rows as well.
    QList<int> expectedIds;
};

// The dates rise from 10 to 20 March. On the 10th, 3 comes before 2 because Açougue sorts before
// Padaria. On the 15th both Padaria rows come before the Zé rows, with 5 (Ana) before 4 (Bruno)
// despite the higher number. Then NRSEQUCHT decides, 6 before 10, and last the proposal: 110 of
// 2023/000009 comes before 10 of 2024/000001.
const QList<int> allInRange = {3, 2, 9, 5, 4, 6, 110, 10, 11, 7};

// Both ends count as whole days. The range ends at 20 March 00:00, yet row 7 of 23:59:59 that day
// belongs to it and row 8 of the next midnight does not; a start at 14:00 still takes in rows 2
// and 3 of 00:00. A key that matches no client gives an empty result and no error: '000001''' is
// the key 000001 with a quote at its end, and 'T' in quotes is a key, not the sign for no filter.
const SelectionCase selectionCases[] = {
    {"defaults", "T", "T", "_P_", first, last, {2, 9, 6, 110, 10, 7}},
    {"allStatuses", "T", "T", "_P_A_R_N_", first, last, allInRange},
    {"approvedAndNotBilled", "T", "T", "_A_N_", first, last, {3, 5}},
    {"billed", "T", "T", "_R_", first, last, {4, 11}},
    {"lettersInAnyOrder", "T", "T", "_N_P_", first, last, {2, 9, 5, 6, 110, 10, 7}},
    {"oneClient", "'000001'", "T", "_P_A_R_N_", first, last, {2, 5, 4}},
    {"twoClients", "'000001','000003'", "T", "_P_A_R_N_", first, last, {2, 5, 4, 6, 110, 10}},
    {"repeatedClient", "'000001','000001'", "T", "_P_A_R_N_", first, last, {2, 5, 4}},
    {"quoteInsideKey", "'X''1'", "T", "_P_A_R_N_", first, last, {7}},
    {"commaInsideKey", "'7,8'", "T", "_P_A_R_N_", first, last, {11}},
    {"injectionIsOneKey", "'x'' OR ''1''=''1'", "T", "_P_A_R_N_", first, last, {}},
    {"doubledQuoteAtEnd", "'000001'''", "T", "_P_A_R_N_", first, last, {}},
    {"quotedTIsAKey", "'T'", "T", "_P_A_R_N_", first, last, {}},
    {"oneEmployee", "T", "'F3'", "_P_A_R_N_", first, last, {9, 6, 110, 10}},
    {"twoEmployees", "T", "'F1','F2'", "_P_A_R_N_", first, last, {3, 2, 5, 4, 11, 7}},
    {"clientAndEmployee", "'000001'", "'F2'", "_P_A_R_N_", first, last, {4}},
    {"clientWithoutThatEmployee", "'000003'", "'F1'", "_P_A_R_N_", first, last, {}},
    {"timeOfDayIgnored", "T", "T", "_P_A_R_N_", ole(2024, 3, 10, 14), ole(2024, 3, 20, 8), allInRange},
    {"widerRange", "T", "T", "_P_A_R_N_", ole(2024, 3, 9, 23, 59, 59), ole(2024, 3, 21),
     {1, 3, 2, 9, 5, 4, 6, 110, 10, 11, 7, 8}},
    {"oneDay", "T", "T", "_P_A_R_N_", ole(2024, 3, 15, 12), ole(2024, 3, 15, 12), {5, 4, 6, 110, 10}},
    {"dayAfterAlone", "T", "T", "_P_A_R_N_", ole(2024, 3, 21), ole(2024, 3, 21, 23, 59), {8}},
    {"noRows", "T", "T", "_P_A_R_N_", ole(2025, 1, 1), ole(2025, 1, 31), {}},
    // Long ranges are planned for their own dates on PostgreSQL.
    {"longRange", "T", "T", "_P_A_R_N_", ole(2000, 1, 1), ole(2099, 12, 31), {1, 3, 2, 9, 5, 4, 6, 110, 10, 11, 7, 8}},
    {"longRangeOfOneClient", "'000001'", "T", "_P_A_R_N_", ole(2000, 1, 1), ole(2099, 12, 31), {1, 2, 5, 4}},
};

using ConsultaCHTSelection = OnFixtureDatabase<std::tuple<Backend, SelectionCase>>;

// Each case runs on a connection of its own, so nothing prepared or bound by one case can reach
// the next.
TEST_P(ConsultaCHTSelection, selectsExactlyTheMatchingRowsInOrder)
{
    const SelectionCase &c = std::get<1>(GetParam());
    EXPECT_EQ(ids(call(arguments(c.clientes, c.funcionarios, c.situacao, c.dtInicial, c.dtFinal))), c.expectedIds);
}

INSTANTIATE_TEST_SUITE_P(Rdm, ConsultaCHTSelection,
                         ::testing::Combine(::testing::ValuesIn(backends), ::testing::ValuesIn(selectionCases)),
                         caseName<SelectionCase>);

// --- calls refused ----------------------------------------------------------

struct RejectionCase
{
    const char *name;
    QList<Variant> args;
    // A part of the message is enough: mostly the name of the argument at fault, so a refusal for
    // some other reason doesn't pass.
    const char *expectedInMessage; // UTF-8
};

// These helpers vary one argument and keep the other four valid, so the refusal can only come from
// the one under test.
QList<Variant> withClientes(const QString &clientes) { return arguments(clientes, "T", "_P_", first, last); }
QList<Variant> withFuncionarios(const QString &funcionarios) { return arguments("T", funcionarios, "_P_", first, last); }
QList<Variant> withSituacao(const QString &situacao) { return arguments("T", "T", situacao, first, last); }
// The index follows the order of the call: 0 clientes, 1 funcionarios, 2 situacao, 3 and 4 the
// first and last date. It takes any Variant, which lets a case pass a wrong type, a null or an
// empty value.
QList<Variant> replacing(int index, const Variant &value)
{
    QList<Variant> args = arguments("T", "T", "_P_", first, last);
    args[index] = value;
    return args;
}

// List syntax is strict: no blanks, no empty items, no T among keys, and no key longer than its
// column (21 characters for a client, 10 for an employee). Situacao needs an underscore before,
// between and after its letters, each letter once. Three empty texts with two zero dates have a
// message of their own; one date other than zero is enough to get the ordinary complaint about
// Clientes. The lone surrogate 0xD800 is half of a pair and has no valid UTF-8 form.
const RejectionCase rejectionCases[] = {
    {"clientesUnbalancedInjection", withClientes("') OR 1=1 --"), "Clientes"},
    {"clientesUnclosed", withClientes("'000001"), "Clientes"},
    {"clientesUnquoted", withClientes("000001"), "Clientes"},
    {"clientesEmptyItem", withClientes("'000001',,'000002'"), "Clientes"},
    {"clientesBlankAfterComma", withClientes("'000001', '000002'"), "Clientes"},
    {"clientesLeadingBlank", withClientes(" '000001'"), "Clientes"},
    {"clientesTrailingBlank", withClientes("'000001' "), "Clientes"},
    {"clientesBareTInList", withClientes("'000001',T"), "Clientes"},
    {"clientesTrailingComma", withClientes("'000001',"), "Clientes"},
    {"clientesEmptyKey", withClientes("''"), "Clientes"},
    {"clientesLowercaseT", withClientes("t"), "Clientes"},
    {"clientesEmpty", withClientes(""), "Clientes"},
    {"clientesKeyTooLong", withClientes("'0000000000000000000001'"), "Clientes"},
    {"funcionariosStatementAfterList", withFuncionarios("'F1'; DROP TABLE CHT"), "Funcionarios"},
    {"funcionariosUnclosed", withFuncionarios("'F1"), "Funcionarios"},
    {"funcionariosKeyTooLong", withFuncionarios("'F0000000001'"), "Funcionarios"},
    {"clientesNulInKey", withClientes(QStringLiteral("'A") + QChar(0) + QStringLiteral("B'")), "caractere nulo"},
    {"funcionariosLoneSurrogate", withFuncionarios(QStringLiteral("'F") + QChar(0xD800) + QStringLiteral("'")),
     "texto inválido"},
    {"situacaoEmpty", withSituacao(""), "Situacao"},
    {"situacaoUnderscoreOnly", withSituacao("_"), "Situacao"},
    {"situacaoNoUnderscores", withSituacao("P"), "Situacao"},
    {"situacaoMissingLastUnderscore", withSituacao("_P"), "Situacao"},
    {"situacaoMissingFirstUnderscore", withSituacao("P_"), "Situacao"},
    {"situacaoUnknownLetter", withSituacao("_X_"), "Situacao"},
    {"situacaoLowercase", withSituacao("_p_"), "Situacao"},
    {"situacaoDuplicate", withSituacao("_P_P_"), "Situacao"},
    {"situacaoDoubleUnderscore", withSituacao("__"), "Situacao"},
    {"situacaoUnderscoreForLetter", withSituacao("_P__"), "Situacao"},
    {"situacaoLettersTogether", withSituacao("_PA_"), "Situacao"},
    {"situacaoLeadingBlank", withSituacao(" _P_"), "Situacao"},
    {"neverConfirmed", arguments("", "", "", 0, 0), "Parâmetros da consulta não informados"},
    {"emptyTextsWithADate", arguments("", "", "", 0, 1), "Clientes"},
    {"reversedRange", arguments("T", "T", "_P_", last, first), "DtCHTFinal"},
    {"noArguments", {}, "5 argumentos"},
    {"fourArguments", withClientes("T").mid(0, 4), "5 argumentos"},
    {"sixArguments", withClientes("T") << Variant(QStringLiteral("T")), "5 argumentos"},
    {"clientesNotText", replacing(0, Variant(1)), "Clientes"},
    {"funcionariosNull", replacing(1, Variant::Null()), "Funcionarios"},
    {"situacaoNotText", replacing(2, Variant(1.5)), "Situacao"},
    {"dtInicialText", replacing(3, Variant(QStringLiteral("10/03/2024"))), "DtCHTInicial"},
    {"dtFinalEmpty", replacing(4, Variant()), "DtCHTFinal"},
    {"dtInicialNaN", replacing(3, Variant(std::nan(""))), "DtCHTInicial"},
    {"dtFinalOutOfRange", replacing(4, Variant(1e9)), "DtCHTFinal"},
};

using ConsultaCHTRejection = OnFixtureDatabase<std::tuple<Backend, RejectionCase>>;

TEST_P(ConsultaCHTRejection, raisesAMessageNamingTheProblem)
{
    const RejectionCase &c = std::get<1>(GetParam());
    try {
        call(c.args);
        // Reached only when nothing was raised. FAIL records the failure and returns, it does not
        // throw, so the catch below cannot swallow it.
        FAIL() << "the call was accepted";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.expectedInMessage))) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Rdm, ConsultaCHTRejection,
                         ::testing::Combine(::testing::ValuesIn(backends), ::testing::ValuesIn(rejectionCases)),
                         caseName<RejectionCase>);

// --- the packet -------------------------------------------------------------

class ConsultaCHTPacket : public OnFixtureDatabase<Backend>
{
protected:
    QByteArray allInRangePacket() { return call(arguments("T", "T", "_P_A_R_N_", first, last)); }

    // Returns -1 when there is no row to read, which no expected count can equal.
    qint64 count(const char *table)
    {
        QSqlQuery query(database());
        EXPECT_TRUE(query.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))))
            << query.lastError().text().toStdString();
        return query.next() ? query.value(0).toLongLong() : -1;
    }
};

TEST_P(ConsultaCHTPacket, headerHasTheTwentyOneResultColumns)
{
    using K = Wire::DataPacket::ColumnKind;
    // Order, kind and width are all part of the comparison. Widths count for text only; dates and
    // numbers carry 0.
    const QList<Wire::DataPacket::Column> expected = {
        {"NMFANTCLIE", K::String, 50}, {"NMFUNC", K::String, 40}, {"NRSEQUCHT", K::String, 5},
        {"DTINCLCHT", K::DateTime, 0}, {"INICIOCSA", K::DateTime, 0}, {"FIMCSA", K::DateTime, 0},
        {"NRPROPOSFAS", K::String, 20}, {"NRVERPROPFAS", K::String, 2}, {"CDTIPOSERV", K::String, 3},
        {"NRSERVCONT", K::String, 3}, {"CDCLIENTE", K::String, 21}, {"NRINSJURCLIE", K::String, 20},
        {"CDFUNC", K::String, 10}, {"IDSTATUSCHT", K::String, 1}, {"NRLANCTONF", K::String, 10},
        {"NRINVOICE", K::String, 10}, {"DSALTERACAOCHT", K::String, 2000}, {"QTHRAPROFATUCHT", K::String, 14},
        {"QTHREXTRSERVCHT", K::String, 14}, {"VRFATU", K::Float, 0}, {"NMTIPOSERV", K::String, 80},
    };
    EXPECT_EQ(decode(allInRangePacket()).columns(), expected);
}

TEST_P(ConsultaCHTPacket, fullRowCarriesEveryValue)
{
    const Wire::DataPacket::Table table = decode(allInRangePacket());
    // Row 4 belongs to client 000001 and employee F2, so every joined name can be told from those
    // of the neighbouring rows.
    const int row = rowWithId(table, 4);
    const QStringList texts = {text(table, row, "NMFANTCLIE"), text(table, row, "NMFUNC"),
                               text(table, row, "NRSEQUCHT"), text(table, row, "NRPROPOSFAS"),
                               text(table, row, "NRVERPROPFAS"), text(table, row, "CDTIPOSERV"),
                               text(table, row, "NRSERVCONT"), text(table, row, "CDCLIENTE"),
                               text(table, row, "NRINSJURCLIE"), text(table, row, "CDFUNC"),
                               text(table, row, "IDSTATUSCHT"), text(table, row, "NRLANCTONF"),
                               text(table, row, "NRINVOICE"), text(table, row, "DSALTERACAOCHT"),
                               text(table, row, "QTHRAPROFATUCHT"), text(table, row, "QTHREXTRSERVCHT"),
                               text(table, row, "NMTIPOSERV")};
    EXPECT_EQ(texts, QStringList({"Padaria São Jorge", "Bruno Araújo", "00004", "2024/000001", "01", "002", "001",
                                  "000001", "11.111.111/0001-11", "F2", "R", "123456", "INV-77",
                                  "Revisão às pressas; ação concluída", "08:00", "01:30",
                                  "Treinamento de Usuários"}));
    EXPECT_EQ(table.cell(row, column(table, "DTINCLCHT")).number, ole(2024, 3, 15, 10));
    EXPECT_EQ(table.cell(row, column(table, "INICIOCSA")).number, ole(2024, 3, 15, 8));
    // EXPECT_DOUBLE_EQ accepts a difference of a few units in the last place, as 17:30 is
    // 0.729166... of a day and has no exact binary form. The other values here must match to the
    // bit.
    EXPECT_DOUBLE_EQ(table.cell(row, column(table, "FIMCSA")).number, ole(2024, 3, 15, 17, 30));
    EXPECT_EQ(table.cell(row, column(table, "VRFATU")).number, 1200.5);
}

TEST_P(ConsultaCHTPacket, nullsStayNull)
{
    const Wire::DataPacket::Table table = decode(allInRangePacket());
    // Row 9 is the one loaded with NULLs. An empty text or a zero in their place would be a
    // different answer to the client, so the flag is checked and not the value.
    const int row = rowWithId(table, 9);
    for (const char *name : {"INICIOCSA", "FIMCSA", "NRLANCTONF", "NRINVOICE", "DSALTERACAOCHT", "QTHRAPROFATUCHT",
                             "QTHREXTRSERVCHT", "VRFATU"})
        EXPECT_TRUE(table.cell(row, column(table, name)).isNull) << name;
    // The counter-check: a decoder that called everything null would pass the loop above.
    EXPECT_FALSE(table.cell(row, column(table, "DTINCLCHT")).isNull);
}

TEST_P(ConsultaCHTPacket, registrationLongerThanTheColumnIsCutAtACharacter)
{
    const Wire::DataPacket::Table table = decode(allInRangePacket());
    // 20 characters remain of 25. Counted in UTF-8 the result has 23 bytes, so the width is a
    // number of characters and not of UTF-8 bytes.
    EXPECT_EQ(text(table, rowWithId(table, 11), "NRINSJURCLIE"), QStringLiteral("12.345.678/0001-9ÁÉÍ"));
}

TEST_P(ConsultaCHTPacket, emptyResultIsAPacketWithColumnsAndNoRows)
{
    const Wire::DataPacket::Table table = decode(call(arguments("T", "T", "_P_", ole(2030, 1, 1), ole(2030, 1, 2))));
    // The columns must come from the fixed list, since there is no row here to take them from.
    EXPECT_EQ(table.columns(), Cht::resultColumns());
    EXPECT_EQ(table.rowCount(), 0);
}

TEST_P(ConsultaCHTPacket, sameCallGivesTheSameBytes)
{
    // The two packets come from separate connections, so nothing in them may depend on the
    // connection or the moment of the call.
    EXPECT_EQ(allInRangePacket(), allInRangePacket());
}

// The client sends its arguments by reference; plain doubles are dates too.
TEST_P(ConsultaCHTPacket, referencesAndDoublesAreAcceptedAndLeftUnchanged)
{
    // The variants below refer to these locals, which therefore have to outlive the call.
    AnsiString clientes("'000001'"), funcionarios("T"), situacao("_P_A_R_N_");
    TDateTime dtInicial(first), dtFinal(last);
    const QByteArray byReference =
        call({Variant::ByRef(clientes), Variant::ByRef(funcionarios), Variant::ByRef(situacao),
              Variant::ByRef(dtInicial), Variant::ByRef(dtFinal)});
    EXPECT_EQ(byReference, call(arguments("'000001'", "T", "_P_A_R_N_", first, last)));
    EXPECT_EQ(byReference, call({Variant(QStringLiteral("'000001'")), Variant(QStringLiteral("T")),
                                 Variant(QStringLiteral("_P_A_R_N_")), Variant(first), Variant(last)}));
    // Arguments passed by reference could be written to; the call must leave them as they were.
    EXPECT_EQ(clientes, AnsiString("'000001'"));
    EXPECT_EQ(dtFinal, TDateTime(last));
}

// Far more keys than any driver takes as bound values in one statement.
TEST_P(ConsultaCHTPacket, longKeyListSelectsItsKeys)
{
    QStringList keys;
    // Keys N0 to N4999 match no client. The two real ones stand in the middle and at the very end,
    // so a list that was cut short or lost a part would show in the result.
    for (int i = 0; i < 5000; ++i)
        keys.append(QStringLiteral("'N%1'").arg(i));
    keys.insert(2500, QStringLiteral("'000003'"));
    keys.append(QStringLiteral("'X''1'"));
    // Client 000003 gives 6, 110 and 10, client X'1 gives 7: the order of the rows, not that of
    // the keys.
    EXPECT_EQ(ids(call(arguments(keys.join(u','), "T", "_P_A_R_N_", first, last))), QList<int>({6, 110, 10, 7}));
}

// One connection, its statements prepared once and bound anew for each call.
TEST_P(ConsultaCHTPacket, eachCallUsesOnlyItsOwnKeys)
{
    const std::unique_ptr<CompanyConnection> kept = connection();
    // Row 1 has the same client and employee but lies before the range.
    EXPECT_EQ(ids(call(*kept, arguments("'000001'", "'F1'", "_P_A_R_N_", first, last))), QList<int>({2, 5}));
    // Dropping the employee filter is the telling step: with F1 left over from the call before,
    // client 000002 would have no rows.
    EXPECT_EQ(ids(call(*kept, arguments("'000002'", "T", "_P_A_R_N_", first, last))), QList<int>({3, 9}));
    EXPECT_EQ(ids(call(*kept, arguments("'000002'", "'F3'", "_P_A_R_N_", first, last))), QList<int>({9}));
    // Repeats the first call, to show that the calls in between left nothing behind.
    EXPECT_EQ(ids(call(*kept, arguments("'000001'", "'F1'", "_P_A_R_N_", first, last))), QList<int>({2, 5}));
}

TEST_P(ConsultaCHTPacket, hostileListsLeaveTheTablesAlone)
{
    // Each text is a well-formed list of one key, with its inner quotes doubled and within 21
    // characters. It is therefore accepted, not refused, and has to end up as a plain value that
    // matches no client.
    for (const char *list : {"'a'';DELETE FROM CHT--'", "'x'');DROP TABLE CHT'", "'1'' OR ''1''=''1'"})
        EXPECT_TRUE(ids(call(arguments(list, "T", "_P_", first, last))).isEmpty()) << list;
    EXPECT_TRUE(ids(call(arguments("T", "'F'';--'", "_P_", first, last))).isEmpty());
    // The 12 CHTs and 5 clients that SampleChts loads.
    EXPECT_EQ(count("CHT"), 12);
    EXPECT_EQ(count("CLIENTE"), 5);
}

TEST_P(ConsultaCHTPacket, methodNamesIgnoreCaseAndUnknownOnesAreRefused)
{
    // The pool refers to the active databases and the context to the pool, so they are declared in
    // this order and destroyed in reverse.
    ActiveDatabases active;
    DatabasePool pool([this]() -> std::unique_ptr<DatabaseConnection> { return connection(); }, active);
    CallContext context(pool);
    rdmConsultaCHT object;
    QList<Variant> args = arguments("T", "T", "_P_", first, last);
    const MethodResult result = object.Invoke(context, "getconsultacht", args);
    ASSERT_TRUE(result.stream);
    // The result is a stream, and its rows are checked by draining it while the context and the
    // pool are still there.
    EXPECT_EQ(ids(ResultStream::readAll(*result.stream)), QList<int>({2, 9, 6, 110, 10, 7}));
    // The beginning of a method's name is not enough to call it.
    EXPECT_THROW(object.Invoke(context, "GetConsulta", args), Exception);
}

// The server sends the packet in parts as it reads the rows; put together,
// they are the packet read whole, to the byte, however small the parts.
TEST_P(ConsultaCHTPacket, packetReadInPartsIsThePacketReadWhole)
{
    const std::unique_ptr<CompanyConnection> kept = connection();
    const QList<Variant> args = arguments("T", "T", "_P_A_R_N_", first, last);
    // The default part size of 1 << 20 bytes, 1 MiB, is far more than these ten rows need.
    const QByteArray whole = call(*kept, args);
    EXPECT_EQ(ids(whole), allInRange);
    // With a part size of 1, every value longer than a byte is split between parts. The same
    // connection serves all the reads, so each must leave it ready for the next.
    for (qsizetype partSize : {1, 100, 1000})
        EXPECT_EQ(call(*kept, args, partSize), whole) << partSize;
}

// A date column that holds no timestamp: SQLite's text does not parse,
// PostgreSQL's column has the wrong type. Either way the call fails with a
// message naming the column, and the connection serves the next call.
TEST_P(ConsultaCHTPacket, cellThatIsNoDateRaisesAndTheConnectionGoesOn)
{
    // One literal per result column. DTINCLCHT is the first date column in the list, so it is the
    // one the message must name.
    QByteArrayList cells;
    for (const Wire::DataPacket::Column &column : Cht::resultColumns())
        cells.append(column.kind == Wire::DataPacket::ColumnKind::DateTime ? "'31/12/2024'" : "'1'");
    const PreparedQuery query{"SELECT " + cells.join(", ") + " FROM CHT", {}};
    const std::unique_ptr<CompanyConnection> kept = connection();
    try {
        // Declared inside the try block, so the exception destroys the stream before the
        // connection is used again below. The failure may come from opening the query or from
        // reading its rows, and both are covered here.
        ConsultaCHTStream stream(kept->query(query, Cht::resultColumns()));
        ResultStream::readAll(stream);
        FAIL() << "a text was taken for a date";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains("DTINCLCHT")) << e.what();
    }
    EXPECT_EQ(ids(call(*kept, arguments("T", "T", "_P_A_R_N_", first, last))), allInRange);
}

// The parameter is a bare backend here, so caseName, which expects a pair, does not fit.
INSTANTIATE_TEST_SUITE_P(Rdm, ConsultaCHTPacket, ::testing::ValuesIn(backends),
                         [](const auto &info) { return std::string(backendName(info.param)); });

} // namespace
