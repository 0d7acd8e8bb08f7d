#pragma once

#include "Controls.h"
#include "Graphics.h"
#include "DataSetModel.h"

#include <QSet>

#include <memory>

class GridFindBar;
class QLabel;
class QPainter;
class QTableView;

enum TDBGridOption {
    dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
    dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit, dgMultiSelect
};
using TDBGridOptions = QSet<TDBGridOption>;

enum TGridDrawStateFlag { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = int;

class TField;

// The grid column a cell belongs to, as the cell painter sees it.
struct TColumn
{
    QString FieldName;
    TField *Field = nullptr;
    int Index = 0;
};

// Called for every data cell after the grid drew it, with the canvas set up
// for that cell (its brush the cell's background) and the fields reading the
// cell's row.
using TDrawColumnCellEvent =
    std::function<void(TObject *Sender, const TRect &Rect, int DataCol, TColumn *Column, TGridDrawState State)>;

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

    TDrawColumnCellEvent OnDrawColumnCell;
    // The canvas of the cell being painted, while OnDrawColumnCell runs.
    TCanvas &Canvas() const { return *m_canvas; }

    // Paints the cell of `index` after the default drawing (the delegate calls it).
    void DrawColumnCell(QPainter &painter, const QRect &rect, const QModelIndex &index, bool selected);

    // Clicking a column title sorts the rows by that column, a second click
    // reverses the order, an arrow in the title shows it; new rows come in
    // the set's own order again.
    void SetTitleSort(bool on);
    // A line under the rows, beside the horizontal scroll bar; empty text
    // hides it.
    void SetFooterText(const QString &text);
    QString FooterText() const;
    // Ctrl+F opens a find box under the rows, F3 looks again (GridFindBar).
    void SetFindEnabled(bool on);
    // Makes current the next row after the current one (or the previous
    // one) whose visible columns hold `text`, ignoring case and accents,
    // wrapping round; false when no row does. `again` false lets the current
    // row itself match first, as while typing.
    bool FindNext(const QString &text, bool forward = true, bool again = true);
    // The columns the user can see: not narrowed to nothing.
    QList<int> VisibleColumns() const;

private:
    void rebuildModel();
    void applyOptions();
    void applyColumnWidths();
    int gridLineWidth() const;
    void selectRow(int row);

    TDataSource *m_dataSource = nullptr;
    QList<DataSetModel::Column> m_columns;
    TDBGridOptions m_options;
    std::unique_ptr<DataSetModel> m_model;
    TCanvas *m_canvas = nullptr;
    bool m_titleSort = false;
    QLabel *m_footer = nullptr;
    GridFindBar *m_findBar = nullptr;
    QWidget *m_bottomStrip = nullptr; // holds the find box and the footer
    void ensureBottomStrip();
};
