#include "DataSetModel.h"

#include "Field.h"
#include "SysUtils.h"

#include <QSize>

DataSetModel::DataSetModel(TDataSource *dataSource, QList<Column> columns, QObject *parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{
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
    // Views call in from the event loop, where no exception may go; a cell
    // that cannot be read (a field declared after the load) shows empty.
    try {
        return shown->DisplayTextAt(index.row());
    } catch (const Exception &) {
        return {};
    }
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

void DataSetModel::RecordChanged()
{
    emit currentRowChanged(DataSet() ? DataSet()->RecNo() - 1 : -1);
}

void DataSetModel::reset()
{
    beginResetModel();
    resolveFields();
    endResetModel();
    RecordChanged();
}

void DataSetModel::resolveFields()
{
    m_fields.clear();
    for (const Column &column : m_columns)
        m_fields.append(DataSet() ? DataSet()->FindField(column.fieldName) : nullptr);
}
