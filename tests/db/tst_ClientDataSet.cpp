/*
 * Tests the client data set from loading a packet to reading fields, moving the cursor and
 * refusing bad input. The fixture declares three fields, and load() encodes rows with
 * PacketBuilder and passes the bytes to SetData(), so a test sees rows that went through the real
 * packet format. Event counters on a data source show how often the set notifies; tests reset them
 * after the setup steps they do not want counted. RecNo() counts rows from 1, while the readers
 * ending in At count from 0.
 */
#include "DBClient.h"
#include "PacketBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using Wire::DataPacket::Column;
using Wire::DataPacket::ColumnKind;
using PacketBuilder::Null;

namespace {

// A set named cdsTeste with NOME text(10), DATA date-time, VALOR float,
// watched by a data source that counts its events.
class ClientDataSetTest : public ::testing::Test
{
protected:
    ClientDataSetTest()
    {
        // Must come before the declare() calls, which put the set's name in front of the field's:
        // cdsTeste and VALOR give cdsTesteVALOR.
        set->SetName(QStringLiteral("cdsTeste"));
        nome = declare(new TStringField(set), "NOME");
        nome->SetSize(10);
        data = declare(new TDateTimeField(set), "DATA");
        valor = declare(new TFloatField(set), "VALOR");
        source->SetDataSet(set);
        source->OnStateChange = [this](TObject *) { ++stateChanges; };
        source->OnDataChange = [this](TObject *) { ++dataChanges; };
    }

    // Returns the pointer with its own type, so that creating, naming and storing a field fit in
    // one statement. The field belongs to the set through its constructor argument.
    template <typename Field>
    Field *declare(Field *field, const char *name)
    {
        field->SetFieldName(QString::fromLatin1(name));
        field->SetName(set->Name() + QString::fromLatin1(name));
        return field;
    }

    void load(const QList<Column> &columns, const PacketBuilder::Rows &rows)
    {
        set->SetData(Variant(PacketBuilder::build(columns, rows)));
    }

    // The nulls are spread on purpose: row 2 lacks VALOR, and row 3 lacks NOME and DATA but has a
    // negative number.
    void loadThreeRows()
    {
        load(PacketBuilder::sampleColumns(), {{QByteArray("Ana"), 45000.5, 10.0},
                                              {QByteArray("Bruno"), 45001.0, Null{}},
                                              {Null{}, Null{}, -2.5}});
    }

    // Moves the cursor and leaves it at the end, so checks of the current row belong before this
    // call. A null name is listed as an empty text.
    QStringList namesInOrder()
    {
        QStringList names;
        for (set->First(); !set->Eof(); set->Next())
            names << nome->AsString().toQString();
        return names;
    }

    // Declared before the set and the source, because members are initialised in this order and
    // both take its address.
    TComponent owner{nullptr};
    TClientDataSet *set = new TClientDataSet(&owner);
    TDataSource *source = new TDataSource(&owner);
    TStringField *nome;
    TDateTimeField *data;
    TFloatField *valor;
    int stateChanges = 0;
    int dataChanges = 0;
};

} // namespace

TEST_F(ClientDataSetTest, StartsClosedAndEmpty)
{
    EXPECT_FALSE(set->Active());
    EXPECT_EQ(set->State(), dsInactive);
    EXPECT_TRUE(set->IsEmpty());
    EXPECT_EQ(set->RecordCount(), 0);
    EXPECT_EQ(set->RecNo(), 0);
    // Reading a field of a closed set gives null and an empty text instead of raising.
    EXPECT_TRUE(nome->IsNull());
    EXPECT_EQ(nome->AsString(), AnsiString());
}

TEST_F(ClientDataSetTest, LoadOpensOnTheFirstRowKeepingPacketOrder)
{
    loadThreeRows();
    EXPECT_EQ(set->State(), dsBrowse);
    EXPECT_EQ(set->RecordCount(), 3);
    EXPECT_EQ(set->RecNo(), 1);
    EXPECT_TRUE(set->Bof());
    EXPECT_FALSE(set->Eof());
    EXPECT_EQ(nome->AsString(), AnsiString("Ana"));
    EXPECT_EQ(data->AsDateTime().Val, 45000.5);
    EXPECT_EQ(valor->AsFloat(), 10.0);
    EXPECT_EQ(namesInOrder(), (QStringList{"Ana", "Bruno", ""}));
    // One event for opening; the walk through the rows in namesInOrder() adds none.
    EXPECT_EQ(stateChanges, 1);
}

TEST_F(ClientDataSetTest, PacketWithoutRowsOpensEmpty)
{
    load(PacketBuilder::sampleColumns(), {});
    EXPECT_TRUE(set->Active());
    EXPECT_TRUE(set->IsEmpty());
    // An open set without rows has no current row, so the number is 0 while Bof and Eof are both
    // true.
    EXPECT_EQ(set->RecNo(), 0);
    EXPECT_TRUE(set->Eof());
    EXPECT_TRUE(set->Bof());
    EXPECT_TRUE(nome->IsNull());
    EXPECT_EQ(nome->DisplayText(), QString());
    EXPECT_EQ(valor->DisplayText(), QString());
    EXPECT_EQ(stateChanges, 1);
}

TEST_F(ClientDataSetTest, ColumnsMatchByNameInAnyCaseAndOrderAndExtrasAreIgnored)
{
    // NOME is 40 wide in this packet although its field takes 10. The load is accepted because the
    // text itself, "Célia", fits.
    load({{"EXTRA", ColumnKind::String, 5}, {"valor", ColumnKind::Float, 0}, {"Nome", ColumnKind::String, 40},
          {"OUTRA", ColumnKind::Float, 0}, {"DATA", ColumnKind::DateTime, 0}},
         {{QByteArray("x"), 7.25, QByteArray("Célia"), 1.0, 45002.0}});
    // EXTRA and OUTRA do not become fields; the three declared ones remain.
    EXPECT_EQ(set->FieldCount(), 3);
    EXPECT_EQ(nome->AsString(), AnsiString("Célia"));
    EXPECT_EQ(valor->AsFloat(), 7.25);
    EXPECT_EQ(data->AsDateTime().Val, 45002.0);
}

// The fields are matched to the columns once per layout; what changes the
// match (a renamed, added or removed field, other columns) is matched again.
TEST_F(ClientDataSetTest, ReloadsOfALayoutFollowEveryChangeToTheFieldsOrColumns)
{
    const QList<Column> columns = {{"NOME", ColumnKind::String, 10}, {"DATA", ColumnKind::DateTime, 0},
                                   {"VALOR", ColumnKind::Float, 0}, {"APELIDO", ColumnKind::String, 10}};
    const PacketBuilder::Rows rows = {{QByteArray("Ana"), 45000.0, 1.5, QByteArray("Aninha")}};
    load(columns, rows);
    // The columns stay the same and only the field's name changes, so a match remembered by
    // columns alone would still give "Ana".
    nome->SetFieldName(QStringLiteral("APELIDO"));
    load(columns, rows);
    EXPECT_EQ(nome->AsString(), AnsiString("Aninha"));

    // Takes the name that the first field gave up. It has no column until the next load matches
    // it.
    auto *late = declare(new TStringField(set), "NOME");
    EXPECT_THROW(late->AsString(), Exception) << "a field declared after the load has no column yet";
    load(columns, rows);
    EXPECT_EQ(late->AsString(), AnsiString("Ana"));

    // The DATA column stays in the packet and now counts as an extra one; the load must no longer
    // reach for the deleted field.
    delete data;
    load(columns, rows);
    EXPECT_EQ(valor->AsFloat(), 1.5);
    // The same names at other positions: a match kept from the previous layout would read the
    // wrong cells.
    load({{"VALOR", ColumnKind::Float, 0}, {"APELIDO", ColumnKind::String, 10}, {"NOME", ColumnKind::String, 10}},
         {{2.5, QByteArray("Bia"), QByteArray("Beatriz")}});
    EXPECT_EQ(valor->AsFloat(), 2.5);
    EXPECT_EQ(nome->AsString(), AnsiString("Bia"));
    EXPECT_EQ(late->AsString(), AnsiString("Beatriz"));

    // Leaving the set drops the match, and coming back does not restore it without a new load.
    valor->SetDataSet(nullptr);
    valor->SetDataSet(set);
    EXPECT_THROW(valor->AsFloat(), Exception) << "a field that left the set keeps no column";
}

// A row's cells are found once and kept for the next reads: reads that jump
// between rows and columns, and a sorted order, read what each cell holds.
TEST_F(ClientDataSetTest, CellsReadInAnyOrderHoldTheirOwnValues)
{
    PacketBuilder::Rows rows;
    // Rows divisible by 3 have no name, the others no date, and of those the multiples of 5 no
    // number either. Row 9 is null, 45009, 9; row 7 is N7, null, -7; row 5 is N5, null, null.
    for (int r = 0; r < 40; ++r) {
        if (r % 3 == 0)
            rows.push_back({Null{}, 45000.0 + r, double(r)});
        else
            rows.push_back({QByteArray("N") + QByteArray::number(r), Null{}, r % 5 ? PacketBuilder::Value(-double(r)) : Null{}});
    }
    load(PacketBuilder::sampleColumns(), rows);
    // What column `column` of a row stored at `stored` reads as, as text.
    auto expected = [](int column, int stored) -> QString {
        // Works the value out again from the stored row number, following the same pattern as the
        // loop above, so no second table is needed.
        const bool first = stored % 3 == 0;
        switch (column) {
        case 0: return first ? QString() : QStringLiteral("N%1").arg(stored);
        case 1: return first ? QString::number(45000.0 + stored) : QString();
        default: return first ? QString::number(stored) : stored % 5 ? QString::number(-stored) : QString();
        }
    };
    auto read = [&](int column, int row) -> QString {
        const TField *field = set->Fields()[size_t(column)];
        // Asked first because a null number reads as 0 and would look like a real value.
        if (field->IsNullAt(row))
            return {};
        return column == 0 ? field->AsStringAt(row).toQString() : QString::number(field->AsFloatAt(row));
    };
    auto expectRow = [&](int row, int stored) {
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(read(column, row), expected(column, stored)) << row << ":" << column;
    };
    // Jumps between both ends and the middle, and returns to row 17 after reading 18.
    for (int row : {39, 0, 17, 18, 17, 1, 38, 2})
        expectRow(row, row);
    // Goes column by column from the last, over rows 39, 32, 25, 18, 11 and 4, so successive reads
    // change row and the columns come in reverse.
    for (int column = 2; column >= 0; --column)
        for (int row = 39; row >= 0; row -= 7)
            EXPECT_EQ(read(column, row), expected(column, row)) << row << ":" << column;
    std::vector<int> reversed;
    for (int r = 39; r >= 0; --r)
        reversed.push_back(r);
    // The vector gives the stored row for each position: position 0 now shows stored row 39, and
    // position 20 shows 19. Cells found under the old order must not be read for the new one.
    set->SetRecordOrder(reversed);
    for (int row : {0, 39, 20, 21, 5})
        expectRow(row, 39 - row);
}

TEST_F(ClientDataSetTest, ReloadReplacesEveryRowAndClosesFirst)
{
    loadThreeRows();
    // Leaves the cursor on row 3, which the new packet does not have, so RecNo() being 1
    // afterwards shows that it was reset.
    set->Last();
    std::vector<TDataSetState> statesSeen;
    // Records the state at each event instead of counting, so that the closing is seen to come
    // before the opening.
    source->OnStateChange = [&](TObject *) { statesSeen.push_back(set->State()); };
    load(PacketBuilder::sampleColumns(), {{QByteArray("Zé"), 1.0, 1.0}});
    EXPECT_EQ(statesSeen, (std::vector<TDataSetState>{dsInactive, dsBrowse}));
    EXPECT_EQ(set->RecordCount(), 1);
    EXPECT_EQ(set->RecNo(), 1);
    EXPECT_EQ(nome->AsString(), AnsiString("Zé"));
}

TEST_F(ClientDataSetTest, NullVariantEmptiesAndLeavesClosed)
{
    loadThreeRows();
    set->SetData(Variant::Null());
    EXPECT_FALSE(set->Active());
    // Opening again shows that the rows are really gone, unlike after Close(), which only hides
    // them.
    set->Open();
    EXPECT_TRUE(set->IsEmpty());
}

TEST_F(ClientDataSetTest, CloseHidesTheRowsAndOpenShowsThemAgain)
{
    loadThreeRows();
    set->Close();
    EXPECT_TRUE(set->IsEmpty());
    EXPECT_TRUE(nome->IsNull());
    set->Open();
    EXPECT_EQ(set->RecordCount(), 3);
    // The load's opening, the Close() and the Open() make three.
    EXPECT_EQ(stateChanges, 3);
}

// ---- refused loads ------------------------------------------------------

struct RefusedLoad
{
    // Also becomes the end of the test's name, so it must be unique and made of characters
    // googletest accepts there.
    const char *name;
    // A function, so the packet is built while its test runs and not when the suite is set up.
    std::function<Variant()> packet;
    // A part of the expected message is enough, since the test looks for it inside the whole text.
    const char *message;
};

// googletest finds this by the argument's namespace and then shows the case's name instead of the
// bytes of the struct. It has to stay in the same namespace as RefusedLoad.
void PrintTo(const RefusedLoad &load, std::ostream *os)
{
    *os << load.name;
}

class ClientDataSetRefuses : public ClientDataSetTest, public ::testing::WithParamInterface<RefusedLoad>
{
};

TEST_P(ClientDataSetRefuses, LeavingTheSetClosedAndEmpty)
{
    loadThreeRows();
    // Forgets the opening of the good load, so the 1 expected below is the closing alone: a
    // refused packet must not open the set even briefly.
    stateChanges = 0;
    try {
        set->SetData(GetParam().packet());
        FAIL() << "accepted";
    } catch (const Exception &error) {
        EXPECT_TRUE(error.Message().contains(QString::fromUtf8(GetParam().message))) << error.what();
    }
    EXPECT_FALSE(set->Active());
    EXPECT_EQ(stateChanges, 1);
    // A closed set looks empty anyway; opening it is what shows whether old rows were kept.
    set->Open();
    EXPECT_TRUE(set->IsEmpty()) << "the previous rows survived";
}

// A free function, because the lambdas of the cases below run without a fixture object.
Variant packetOf(const QList<Column> &columns, const PacketBuilder::Rows &rows)
{
    return Variant(PacketBuilder::build(columns, rows));
}

INSTANTIATE_TEST_SUITE_P(ClientDataSet, ClientDataSetRefuses, ::testing::Values(
    RefusedLoad{"missingColumn", [] {
        // No rows are needed: the columns alone get this packet refused.
        return packetOf({{"NOME", ColumnKind::String, 10}, {"VALOR", ColumnKind::Float, 0}}, {});
    }, "O pacote de dados não traz a coluna \"DATA\"."},
    RefusedLoad{"columnOfAnotherKind", [] {
        return packetOf({{"NOME", ColumnKind::String, 10}, {"DATA", ColumnKind::String, 10}, {"VALOR", ColumnKind::Float, 0}}, {});
    }, "A coluna \"DATA\" do pacote de dados é de texto, mas o campo é de data e hora."},
    RefusedLoad{"textLongerThanItsField", [] {
        // "Conceições!" has 11 characters, one over the limit. The good first row shows that the
        // message names the offending row, counted from 1.
        return packetOf(PacketBuilder::sampleColumns(), {{QByteArray("Ana"), 1.0, 1.0}, {QByteArray("Conceições!"), 1.0, 1.0}});
    }, "O texto da coluna \"NOME\" na linha 2 tem 11 caracteres, mais que os 10 do campo."},
    RefusedLoad{"damagedPacket", [] {
        // Cutting two bytes off the end leaves the only row incomplete.
        return Variant(PacketBuilder::build(PacketBuilder::sampleColumns(), {{QByteArray("Ana"), 1.0, 1.0}}).chopped(2));
    }, "truncado na linha 1"},
    RefusedLoad{"notBytes", [] { return Variant(QStringLiteral("DPKT")); }, "não é um pacote de dados"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ClientDataSetTest, TextAtItsSizeInCharactersIsAcceptedWhateverItsBytes)
{
    // Ten characters but twelve bytes in UTF-8, as ç and ã take two each. A limit counted in bytes
    // would refuse it.
    load(PacketBuilder::sampleColumns(), {{QByteArray("Conceição!"), 1.0, 1.0}});
    EXPECT_EQ(nome->AsString().Length(), 10);
    EXPECT_EQ(nome->DisplayText(), QString::fromUtf8("Conceição!"));
}

// ---- navigation ---------------------------------------------------------

TEST_F(ClientDataSetTest, MovesStopAtTheEndsAndReportTheDistance)
{
    loadThreeRows();
    // Drops the events of the load, so that the count at the end covers the moves alone.
    dataChanges = 0;
    // The result is the distance really moved: from row 1 only two rows remain, and the way back
    // from row 3 gives -2.
    EXPECT_EQ(set->MoveBy(5), 2);
    EXPECT_EQ(set->RecNo(), 3);
    EXPECT_TRUE(set->Eof());
    EXPECT_EQ(set->MoveBy(-10), -2);
    EXPECT_TRUE(set->Bof());
    EXPECT_FALSE(set->Eof());
    // Already on the first row, so this changes nothing and must not notify.
    set->Prior();
    EXPECT_EQ(set->RecNo(), 1);
    set->SetRecNo(2);
    EXPECT_FALSE(set->Bof());
    EXPECT_EQ(nome->AsString(), AnsiString("Bruno"));
    set->Last();
    EXPECT_TRUE(set->Eof());
    EXPECT_EQ(set->RecNo(), 3);
    // Both MoveBy() calls, SetRecNo(2) and Last() make four; Prior() at the start adds none.
    EXPECT_EQ(dataChanges, 4) << "only real moves notify";
}

TEST_F(ClientDataSetTest, FieldsAreFoundByNameInAnyCaseAndUnknownNamesRaise)
{
    EXPECT_EQ(set->FindField(QStringLiteral("valor")), valor);
    EXPECT_EQ(set->FieldByName(QStringLiteral("Nome")), nome);
    // FindField() answers an unknown name with null, whereas FieldByName() raises and names the
    // set in its message.
    EXPECT_EQ(set->FindField(QStringLiteral("NADA")), nullptr);
    try {
        set->FieldByName(QStringLiteral("NADA"));
        FAIL() << "no exception";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), QString::fromUtf8("cdsTeste: campo \"NADA\" não encontrado."));
    }
}

TEST_F(ClientDataSetTest, FieldsAreOwnedNamedComponentsWithDefaultLabels)
{
    EXPECT_EQ(set->FindComponent(QStringLiteral("cdsTesteVALOR")), valor);
    // Until a label is set, the field's name serves as one.
    EXPECT_EQ(nome->DisplayLabel(), QStringLiteral("NOME"));
    nome->SetDisplayLabel(QString::fromUtf8("Funcionário"));
    EXPECT_EQ(nome->DisplayLabel(), QString::fromUtf8("Funcionário"));
    EXPECT_EQ(nome->DataType(), ftString);
    EXPECT_EQ(data->DataType(), ftDateTime);
    EXPECT_EQ(valor->DataType(), ftFloat);
    // Deleting a field also takes it out of the set, so the count drops from 3 to 2 and the name
    // is no longer found.
    delete valor;
    EXPECT_EQ(set->FieldCount(), 2);
    EXPECT_EQ(set->FindField(QStringLiteral("VALOR")), nullptr);
}

TEST_F(ClientDataSetTest, ValuesConvertOrRaise)
{
    loadThreeRows();
    EXPECT_EQ(valor->AsString(), AnsiString("10"));
    EXPECT_EQ(data->AsFloat(), 45000.5);
    EXPECT_THROW(nome->AsFloat(), Exception);
    EXPECT_THROW(valor->AsDateTime(), Exception);
    // Index 2 is the third row, read without moving the cursor. The decimal sign in the text is a
    // comma.
    EXPECT_EQ(valor->AsStringAt(2), AnsiString("-2,5"));
    EXPECT_TRUE(valor->IsNullAt(1));
    // A null number reads as 0, so IsNullAt() is what tells it from a stored zero.
    EXPECT_EQ(valor->AsFloatAt(1), 0.0);
    // Three rows have the indexes 0 to 2, so 3 is just past the end.
    EXPECT_THROW(nome->AsStringAt(3), Exception);
}

TEST_F(ClientDataSetTest, TextsOutsideTheCodePageReadAsQuestionMarks)
{
    // The euro sign has a place in the code page and becomes the single byte 0x80. The character
    // after the space has none, and its three UTF-8 bytes become one question mark, not three.
    load(PacketBuilder::sampleColumns(), {{QByteArray("€ \xE2\x98\x83"), 1.0, 1.0}});
    EXPECT_EQ(nome->AsString().bytes(), QByteArray("\x80 ?"));
}
