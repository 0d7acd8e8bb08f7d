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
    resets.clear();
    set->Close();
    EXPECT_GE(resets.count(), 1);
    EXPECT_EQ(current.last().at(0).toInt(), -1);
}

TEST_F(DataSetModelTest, AColumnOfAnUnknownFieldIsRefused)
{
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
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.grab();
    EXPECT_FALSE(set->rowsRead.empty());
    EXPECT_LT(set->rowsRead.size(), 50u);
}
