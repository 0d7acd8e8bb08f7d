#pragma once

#include "DataSource.h"

#include <QAbstractTableModel>
#include <QList>

class TField;

// A read-only table over the dataset of a data source, for grids: one row per
// record, one column per entry of its column list. A cell's text is its
// field's DisplayText for that row, read without moving the current record,
// and only when a view asks for it. It resets whenever the set opens, closes
// or gets new rows.
//
// Sorting reorders the set's records (TDataSet::SetRecordOrder), so the grid,
// the navigator and every output read them in the order shown. It is stable
// over the order shown before: text by the locale's collation, dates and
// numbers by value, empty values first; column -1 returns to the stored order.
class DataSetModel : public QAbstractTableModel, private TDataLink
{
    Q_OBJECT

public:
    struct Column
    {
        QString fieldName;
        QString title;
        int width = 64; // pixels
    };

    // Raises Exception if the source's set has no field of a column's name.
    DataSetModel(TDataSource *dataSource, QList<Column> columns, QObject *parent = nullptr);

    const QList<Column> &columns() const { return m_columns; }
    // The field shown in a column, or nullptr while there is no set.
    TField *field(int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The text shown in a cell: its field's DisplayText for the row.
    QString cellText(int row, int column) const;
    // The first row after `from` (before it, going backwards), wrapping round
    // once and ending with `from` itself, whose text in one of `columns`
    // holds `text`, ignoring case and accents; -1 when none does.
    int findRow(const QString &text, int from, const QList<int> &columns, bool forward = true) const;

signals:
    // The set's current record moved to that row (0-based), or to none (-1).
    void currentRowChanged(int row);

private:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void RecordChanged() override;

    void reset();
    void resolveFields();
    std::vector<int> sortedOrder(int column, Qt::SortOrder order) const;

    QList<Column> m_columns;
    QList<TField *> m_fields;
    bool m_sorting = false;
};
