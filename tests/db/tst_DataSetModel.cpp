/*
 * Checks how a DataSetModel presents the rows of a data set to Qt views: texts, headers, resets,
 * the current row, sorting and text search. Rows built by PacketBuilder go into a TClientDataSet
 * through SetData, a TDataSource passes the set's changes on, and the model answers with cells and
 * signals. One fixture holds that chain with plain generated rows, another with ties, accents and
 * nulls for sorting. A set that counts its reads shows which rows a view asks for.
 */
#include "DBClient.h"
#include "DataSetModel.h"
#include "PacketBuilder.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>
#include <set>

using PacketBuilder::Null;

namespace {

// The order here differs from the set's own: model column 0 is VALOR, although a row carries it
// last.
const QList<DataSetModel::Column> gridColumns = {
    {QStringLiteral("VALOR"), QStringLiteral(" "), 22},
    {QStringLiteral("NOME"), QStringLiteral("Cliente"), 200},
    {QStringLiteral("DATA"), QStringLiteral("Data CHT"), 90},
};

class DataSetModelTest : public ::testing::Test
{
protected:
    DataSetModelTest()
    {
        for (const auto &column : PacketBuilder::sampleColumns()) {
            TField *field = column.kind == Wire::DataPacket::ColumnKind::String ? static_cast<TField *>(new TStringField(set))
                : column.kind == Wire::DataPacket::ColumnKind::DateTime           ? static_cast<TField *>(new TDateTimeField(set))
                                                                            : new TFloatField(set);
            field->SetFieldName(QString::fromLatin1(column.name));
        }
        static_cast<TFloatField *>(set->FieldByName(QStringLiteral("VALOR")))->SetDisplayFormat(QStringLiteral("#,###,##0.00"));
        source->SetDataSet(set);
    }

    void loadRows(int count)
    {
        PacketBuilder::Rows rows;
        // Even rows carry i * 1.5 and odd rows a null amount, so row 2 holds 3.0 and row 1
        // nothing. Dates go up one day a row from 45000, which is 15 March 2023.
        for (int i = 0; i < count; ++i)
            rows.push_back({QByteArray("Cliente ") + QByteArray::number(i), 45000.0 + i, i % 2 ? PacketBuilder::Value(Null{}) : i * 1.5});
        set->SetData(Variant(PacketBuilder::build(PacketBuilder::sampleColumns(), rows)));
    }

    TComponent owner{nullptr};
    TClientDataSet *set = new TClientDataSet(&owner);
    TDataSource *source = new TDataSource(&owner);
};

// A set of many rows that counts which rows its storage is asked for.
class CountingDataSet : public TDataSet
{
public:
    CountingDataSet(TComponent *owner, int rows) : TDataSet(owner), m_rows(rows) {}
    // Mutable because StoredCell is const and still has to note the row. A set keeps a row once,
    // so its size is the number of different rows read.
    mutable std::set<int> rowsRead;

protected:
    int StoredRecordCount() const override { return m_rows; }
    Wire::DataPacket::Cell StoredCell(const TField &, int row) const override
    {
        rowsRead.insert(row);
        return {false, QByteArrayView("texto"), 0.0};
    }

private:
    int m_rows;
};

} // namespace

TEST_F(DataSetModelTest, PassesTheModelTesterThroughLoadsMovesAndClose)
{
    DataSetModel model(source, gridColumns);
    // Attached before the first load so that it sees the changes from the start; in Fatal mode a
    // broken model rule ends the run at once.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    loadRows(5);
    set->Next();
    loadRows(0);
    loadRows(12);
    set->Close();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(DataSetModelTest, CellsShowDisplayTextsAndHeadersShowTitlesAndWidths)
{
    DataSetModel model(source, gridColumns);
    loadRows(3);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 3);
    // Row 2 has 2 * 1.5 = 3.0, which the mask turns into 3,00; row 1 is odd, so its null shows as
    // empty text and not as 0,00.
    EXPECT_EQ(model.index(2, 0).data().toString(), QStringLiteral("3,00"));
    EXPECT_EQ(model.index(1, 0).data().toString(), QString());
    EXPECT_EQ(model.index(1, 1).data().toString(), QStringLiteral("Cliente 1"));
    EXPECT_EQ(model.index(0, 2).data().toString(), QStringLiteral("15/03/2023"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Cliente"));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral(" "));
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("x")));
    EXPECT_EQ(model.field(1), set->FieldByName(QStringLiteral("NOME")));
}

TEST_F(DataSetModelTest, ReadingCellsLeavesTheCurrentRecordAlone)
{
    DataSetModel model(source, gridColumns);
    loadRows(4);
    set->SetRecNo(3);
    int dataChanges = 0;
    // Hooked up only after SetRecNo, whose own move would otherwise be counted. The twelve reads
    // below must leave the counter at 0.
    source->OnDataChange = [&](TObject *) { ++dataChanges; };
    for (int row = 0; row < model.rowCount(); ++row)
        for (int column = 0; column < model.columnCount(); ++column)
            model.index(row, column).data();
    EXPECT_EQ(set->RecNo(), 3);
    EXPECT_EQ(dataChanges, 0);
}

TEST_F(DataSetModelTest, ResetsOnNewRowsAndReportsTheCurrentRow)
{
    DataSetModel model(source, gridColumns);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy current(&model, &DataSetModel::currentRowChanged);
    loadRows(3);
    EXPECT_GE(resets.count(), 1);
    set->Last();
    ASSERT_FALSE(current.isEmpty());
    EXPECT_EQ(current.last().at(0).toInt(), 2);
    // Emptied so that the close has to bring a reset of its own. With no rows left the current row
    // is reported as -1.
    resets.clear();
    set->Close();
    EXPECT_GE(resets.count(), 1);
    EXPECT_EQ(current.last().at(0).toInt(), -1);
}

TEST_F(DataSetModelTest, AColumnOfAnUnknownFieldIsRefused)
{
    // Nothing is loaded here, so the name is looked up among the fields the fixture made, not in a
    // packet. Without a source there is no set to look in, and the same column is accepted.
    EXPECT_THROW(DataSetModel(source, {{QStringLiteral("NADA"), QStringLiteral("x"), 10}}), Exception);
    EXPECT_NO_THROW(DataSetModel(nullptr, {{QStringLiteral("NADA"), QStringLiteral("x"), 10}}));
}

TEST(DataSetModel, AViewReadsOnlyTheRowsItShows)
{
    TComponent owner(nullptr);
    auto *set = new CountingDataSet(&owner, 100000);
    auto *field = new TStringField(set);
    field->SetFieldName(QStringLiteral("NOME"));
    auto *source = new TDataSource(&owner);
    source->SetDataSet(set);
    set->Open();

    DataSetModel model(source, {{QStringLiteral("NOME"), QStringLiteral("Nome"), 100}});
    QTableView view;
    view.setModel(&model);
    view.resize(300, 200);
    // With fixed heights the header has no need to measure row contents, which would itself read
    // rows and spoil the count.
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Renders the view into a pixmap without putting it on the screen, which makes it ask the
    // model for the visible cells. Fewer than 50 rows fit into 200 pixels, against 100,000 in the
    // set.
    view.grab();
    EXPECT_FALSE(set->rowsRead.empty());
    EXPECT_LT(set->rowsRead.size(), 50u);
}

namespace {

// Rows with ties and accents: sorting must follow the locale's collation,
// keep equal rows in the order shown and keep the current record current.
class Sorting : public ::testing::Test
{
protected:
    Sorting()
    {
        auto nome = new TStringField(set);
        nome->SetFieldName(QStringLiteral("NOME"));
        nome->SetSize(20);
        (new TDateTimeField(set))->SetFieldName(QStringLiteral("DATA"));
        auto valor = new TFloatField(set);
        valor->SetFieldName(QStringLiteral("VALOR"));
        valor->SetDisplayFormat(QStringLiteral("#,###,##0.00"));
        source->SetDataSet(set);
        // Stored order: the server's.
        set->SetData(Variant(PacketBuilder::build(
            {{"NOME", Wire::DataPacket::ColumnKind::String, 20}, {"DATA", Wire::DataPacket::ColumnKind::DateTime, 0},
             {"VALOR", Wire::DataPacket::ColumnKind::Float, 0}},
            {{QByteArray("Zélia"), 45002.0, 10.0},
             {QByteArray("Álvaro"), 45001.5, -3.0},
             {QByteArray("alice"), 45010.0, 10.0},
             {QByteArray("Bruno"), Null{}, 2.5},
             {QByteArray("Álvaro"), 45000.0, Null{}},
             {QByteArray("Éder"), 45003.0, 100.0}})));
        model = std::make_unique<DataSetModel>(source, QList<DataSetModel::Column>{
            {QStringLiteral("NOME"), QStringLiteral("Nome"), 100},
            {QStringLiteral("DATA"), QStringLiteral("Data"), 100},
            {QStringLiteral("VALOR"), QStringLiteral("Valor"), 100}});
        tester = std::make_unique<QAbstractItemModelTester>(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // The stored rows in the order shown, as their 0-based stored positions.
    std::vector<int> shown() const
    {
        std::vector<int> order;
        for (int row = 0; row < set->RecordCount(); ++row)
            order.push_back(set->StoredRow(row));
        return order;
    }

    TComponent owner{nullptr};
    TClientDataSet *set = new TClientDataSet(&owner);
    TDataSource *source = new TDataSource(&owner);
    std::unique_ptr<DataSetModel> model;
    // Declared after the model so that it is destroyed first and does not outlive what it watches.
    std::unique_ptr<QAbstractItemModelTester> tester;
};

} // namespace

TEST_F(Sorting, OrdersTextByCollationDatesAndNumbersByValueStablyWithEmptyFirst)
{
    struct Case { int column; Qt::SortOrder order; std::vector<int> expected; };
    const Case cases[] = {
        // alice, Álvaro, Álvaro (ties keep the order shown), Bruno, Éder, Zélia
        {0, Qt::AscendingOrder, {2, 1, 4, 3, 5, 0}},
        {0, Qt::DescendingOrder, {0, 5, 3, 1, 4, 2}},
        // empty date first, then by value, not by the shown text
        {1, Qt::AscendingOrder, {3, 4, 1, 0, 5, 2}},
        {2, Qt::AscendingOrder, {4, 1, 3, 0, 2, 5}},
        {2, Qt::DescendingOrder, {5, 0, 2, 3, 1, 4}},
        {-1, Qt::AscendingOrder, {0, 1, 2, 3, 4, 5}},
    };
    for (const Case &c : cases) {
        // Sorting by column -1 goes back to the stored order. Ties keep the order shown before the
        // sort, so without this step one case would influence the next. Descending by value, rows
        // 0 and 2 both hold 10,00 and stay 0 before 2: ties are not turned round.
        model->sort(-1);
        model->sort(c.column, c.order);
        EXPECT_EQ(shown(), c.expected) << "column " << c.column << " order " << int(c.order);
    }
    // Stable over the order shown: sorting by value after a sort by name
    // leaves the two 10,00 rows in name order, alice before Zélia.
    model->sort(-1);
    model->sort(0, Qt::AscendingOrder);
    model->sort(2, Qt::AscendingOrder);
    EXPECT_EQ(shown(), (std::vector<int>{4, 1, 3, 2, 0, 5}));
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("Álvaro"));
}

TEST_F(Sorting, TheCurrentRecordStaysCurrentAndNewRowsComeInTheStoredOrder)
{
    set->SetRecNo(4); // Bruno
    QSignalSpy moved(model.get(), &DataSetModel::currentRowChanged);
    // Ascending by name, Bruno is fourth, as in the stored order, so the number stays 4.
    // Descending puts it after Zélia and Éder, at shown row 2 and RecNo 3.
    model->sort(0, Qt::AscendingOrder);
    EXPECT_EQ(set->FieldByName(QStringLiteral("NOME"))->AsString().toQString(), QStringLiteral("Bruno"));
    EXPECT_EQ(set->RecNo(), 4);
    model->sort(0, Qt::DescendingOrder);
    EXPECT_EQ(set->RecNo(), 3);
    ASSERT_FALSE(moved.isEmpty());
    EXPECT_EQ(moved.last().at(0).toInt(), 2);
    // Reading a row reads it where it is shown.
    EXPECT_EQ(set->FieldByName(QStringLiteral("NOME"))->DisplayTextAt(0), QStringLiteral("Zélia"));
    set->Close();
    set->Open();
    // Reopening drops the sort; an empty order stands for the stored one. A new order has to name
    // each of the six rows once: the first try has only three entries, the second has six but
    // repeats 4 and lacks 5.
    EXPECT_TRUE(set->RecordOrder().empty());
    EXPECT_THROW(set->SetRecordOrder({0, 1, 2}), Exception);
    EXPECT_THROW(set->SetRecordOrder({0, 1, 2, 3, 4, 4}), Exception);
}

TEST_F(Sorting, FindsTextIgnoringCaseAndAccentsWrappingRound)
{
    const QList<int> columns{0, 2};
    // The search begins next to `from` and not on it: row 1 is an Álvaro, yet starting from 1
    // finds the one in row 4. A start of -1 stands above the first row, and -1 as a result means
    // no match, also for empty text.
    struct Case { const char *text; int from; bool forward; int expected; };
    const Case cases[] = {
        {"alvaro", -1, true, 1},  // Álvaro, the first from the top
        {"ALVARO", 1, true, 4},   // the next one
        {"alvaro", 4, true, 1},   // wraps round to the first
        {"alvaro", 1, false, 4},  // backwards, wrapping
        {"eder", 0, true, 5},
        {"100,00", -1, true, 5},  // the shown text of a number
        {"ninguém", -1, true, -1},
        {"", -1, true, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(model->findRow(QString::fromUtf8(c.text), c.from, columns, c.forward), c.expected) << c.text;
    // Only the columns asked for are looked at.
    EXPECT_EQ(model->findRow(QStringLiteral("10,00"), -1, {0}, true), -1);
}
