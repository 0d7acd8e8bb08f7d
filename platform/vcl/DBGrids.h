#pragma once

#include "Controls.h"
#include "DataSetModel.h"

#include <QSet>

#include <memory>

class QTableView;

enum TDBGridOption {
    dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
    dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit, dgMultiSelect
};
using TDBGridOptions = QSet<TDBGridOption>;

// A grid over the set of a data source with a fixed column list. It reads
// only the rows it shows, follows the set's current record and moves it when
// the user selects a row.
class TDBGrid : public TWinControl
{
public:
    explicit TDBGrid(TComponent *AOwner);
    ~TDBGrid() override;

    void SetDataSource(TDataSource *source);
    TDataSource *DataSource() const { return m_dataSource; }
    void AddColumn(const QString &fieldName, const QString &title, int width);
    const QList<DataSetModel::Column> &Columns() const { return m_columns; }

    const TDBGridOptions &Options() const { return m_options; }
    void SetOptions(const TDBGridOptions &options);

    QTableView *View() const;
    DataSetModel *Model() const { return m_model.get(); }

private:
    void rebuildModel();
    void applyOptions();
    void applyColumnWidths();
    void selectRow(int row);

    TDataSource *m_dataSource = nullptr;
    QList<DataSetModel::Column> m_columns;
    TDBGridOptions m_options;
    std::unique_ptr<DataSetModel> m_model;
};
