/*
 * Presents a dataset to Qt views as a table, turning the link's notifications into model resets
 * and current-row signals. Each column's field is looked up by name at every reset and kept in
 * m_fields, from which cell text, searching and sorting read. Sorting computes a new order of
 * stored rows, hands it to the set, and moves the persistent indexes so that selections stay on
 * their records.
 */
#include "DataSetModel.h"

#include "Field.h"
#include "SysUtils.h"

#include <QCollator>
#include <QSize>

#include <algorithm>
#include <limits>

namespace {

// Text as a search compares it: accents dropped, case folded. Plain ASCII,
// most of what is shown, needs only the case.
QString folded(const QString &text)
{
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii)
        return text.toCaseFolded();
    QString out;
    // Decomposition splits an accented letter into its base and a combining mark, and the marks
    // are then left out: "Ação" becomes "acao".
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    out.reserve(decomposed.size());
    for (QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out.toCaseFolded();
}

} // namespace

DataSetModel::DataSetModel(TDataSource *dataSource, QList<Column> columns, QObject *parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{
    // Attaching calls ActiveChanged, which fills m_fields before the check below. With a null
    // source nothing is called and m_fields stays empty; the test of DataSet() then keeps the loop
    // from indexing it.
    SetDataSource(dataSource);
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        if (DataSet() && !m_fields[i])
            throw Exception(QStringLiteral("%1: campo \"%2\" não encontrado.")
                                .arg(DataSet()->Name(), m_columns[i].fieldName));
}

TField *DataSetModel::field(int column) const
{
    return m_fields.value(column);
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !DataSet() ? 0 : DataSet()->RecordCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const TField *shown = m_fields[index.column()];
    if (!shown)
        return {};
    return cellText(index.row(), index.column());
}

// Views call in from the event loop, where no exception may go; a cell
// that cannot be read (a field declared after the load) shows empty.
QString DataSetModel::cellText(int row, int column) const
{
    const TField *shown = m_fields.value(column);
    if (!shown || row < 0 || row >= rowCount())
        return {};
    try {
        return shown->DisplayTextAt(row);
    } catch (const Exception &) {
        return {};
    }
}

int DataSetModel::findRow(const QString &text, int from, const QList<int> &columns, bool forward) const
{
    const int rows = rowCount();
    const QString wanted = folded(text);
    if (rows == 0 || wanted.isEmpty())
        return -1;
    from = std::clamp(from, -1, rows);
    for (int step = 1; step <= rows; ++step) {
        // Adding rows before the second remainder keeps the result from being negative. With 5
        // rows, going forward from 3 visits 4, 0, 1, 2, 3; going backward from 1 visits 0, then -1
        // wrapped to 4. A start of -1 searches forward from row 0.
        const int row = ((forward ? from + step : from - step) % rows + rows) % rows;
        for (int column : columns)
            if (folded(cellText(row, column)).contains(wanted))
                return row;
    }
    return -1;
}

// Sorts the positions now shown and translates them to stored rows at the end. The caller must
// have checked that the column has a field.
std::vector<int> DataSetModel::sortedOrder(int column, Qt::SortOrder order) const
{
    TDataSet *set = DataSet();
    const TField *field = m_fields.value(column);
    const int rows = rowCount();
    std::vector<int> positions(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row)
        positions[size_t(row)] = row;
    auto arrange = [&](const auto &keys) {
        std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) {
            // Descending swaps the operands instead of reversing the result, so equal keys keep
            // their shown order in both directions.
            return order == Qt::AscendingOrder ? keys[size_t(a)] < keys[size_t(b)] : keys[size_t(b)] < keys[size_t(a)];
        });
    };
    if (field->DataType() == ftString) {
        QCollator collator;
        // Digit runs compare as numbers, which puts "Item 9" before "Item 10".
        collator.setNumericMode(true);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(size_t(rows));
        for (int row = 0; row < rows; ++row)
            keys.push_back(collator.sortKey(cellText(row, column)));
        arrange(keys);
    } else {
        std::vector<double> keys(static_cast<size_t>(rows));
        // Nulls get the lowest possible key: first when ascending, last when descending.
        for (int row = 0; row < rows; ++row)
            keys[size_t(row)] = field->IsNullAt(row) ? -std::numeric_limits<double>::infinity() : field->AsFloatAt(row);
        arrange(keys);
    }
    std::vector<int> stored(static_cast<size_t>(rows));
    // If the shown order is {2, 0, 1} and the sorted positions are {1, 2, 0}, the stored rows come
    // out as {0, 1, 2}.
    for (int i = 0; i < rows; ++i)
        stored[size_t(i)] = set->StoredRow(positions[size_t(i)]);
    return stored;
}

void DataSetModel::sort(int column, Qt::SortOrder order)
{
    TDataSet *set = DataSet();
    if (!set || !set->Active())
        return;
    std::vector<int> stored;
    try {
        // For column -1 the list stays empty, which SetRecordOrder takes as the stored order.
        if (column >= 0 && column < columnCount() && m_fields[column])
            stored = sortedOrder(column, order);
    } catch (const Exception &) {
        return; // a column that cannot be read keeps the order shown
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QList<int> storedRows;
    // Must be read before the order changes: the stored row is what identifies a record across the
    // sort.
    for (const QModelIndex &index : before)
        storedRows.append(set->StoredRow(index.row()));
    // SetRecordOrder reports a record change synchronously, in the middle of the layout change;
    // the flag holds that signal back until the call at the end.
    m_sorting = true;
    set->SetRecordOrder(std::move(stored));
    m_sorting = false;
    // The inverse of the new order, from stored row to shown position: {2, 0, 1} gives {1, 2, 0}.
    std::vector<int> positionOf(static_cast<size_t>(rowCount()));
    for (int row = 0; row < rowCount(); ++row)
        positionOf[size_t(set->StoredRow(row))] = row;
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i)
        after.append(index(positionOf[size_t(storedRows[i])], before[i].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    RecordChanged();
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns[section].title;
    return {};
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void DataSetModel::ActiveChanged()
{
    reset();
}

void DataSetModel::DataSetChanged()
{
    reset();
}

// While sorting, the layout is not yet told: the new place of the current
// row is announced once it is.
void DataSetModel::RecordChanged()
{
    if (m_sorting)
        return;
    emit currentRowChanged(DataSet() ? DataSet()->RecNo() - 1 : -1);
}

void DataSetModel::reset()
{
    // The fields are looked up inside the reset, so views asking for cells when it ends already
    // get the new ones.
    beginResetModel();
    resolveFields();
    endResetModel();
    RecordChanged();
}

void DataSetModel::resolveFields()
{
    m_fields.clear();
    // A name that is not found still takes its place as nullptr, keeping m_fields aligned with the
    // column numbers.
    for (const Column &column : m_columns)
        m_fields.append(DataSet() ? DataSet()->FindField(column.fieldName) : nullptr);
}
