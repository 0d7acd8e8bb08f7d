/*
 * Shows a data set in a table view and keeps the two on the same record. A change of source or
 * columns rebuilds the model; the set's moves then reach the view through the model's signals, and
 * the user's row changes go back to the set through the selection model. Column widths live in
 * m_columns because the header loses them, so several steps restore them. Cell painting, the
 * footer and the find box are layered on the same view, the last two sharing one strip beside the
 * horizontal scroll bar.
 */
#include "DBGrids.h"

#include "Field.h"
#include "GridFindBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QShortcut>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QItemSelectionModel>
#include <QTableView>

namespace {

// Draws a cell as the view does, then hands it to the grid's cell painter.
class CellPainter : public QStyledItemDelegate
{
public:
    // Parented to the view, which deletes it; setItemDelegate does not take ownership.
    CellPainter(TDBGrid *grid) : QStyledItemDelegate(grid->View()), m_grid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        if (m_grid->OnDrawColumnCell)
            m_grid->DrawColumnCell(*painter, option.rect, index, option.state & QStyle::State_Selected);
    }

private:
    TDBGrid *m_grid;
};

// A row is as high as the text in the grid's font, plus the platform's
// 3 pixels and the row line; the font is the one the grid takes from its form.
class RowHeight : public QObject
{
public:
    explicit RowHeight(QTableView *view) : QObject(view), m_view(view)
    {
        // The filter sees only later font changes, so the constructor also fits once itself.
        view->installEventFilter(this);
        fit();
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FontChange)
            fit();
        // The event is only observed; the view must still handle the font change.
        return false;
    }

private:
    // A font 16 pixels high gives rows of 20.
    void fit() { m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 4); }

    QTableView *m_view;
};

} // namespace

TDBGrid::TDBGrid(TComponent *AOwner) : TWinControl(AOwner, new QTableView)
{
    View()->setItemDelegate(new CellPainter(this));
    View()->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    new RowHeight(View());
    View()->setWordWrap(false);
    // The user may narrow a column to almost nothing, as the stored widths may.
    View()->horizontalHeader()->setMinimumSectionSize(4);
    // Keep what the user did to a column's width: the header forgets widths
    // whenever the model resets, at every new set of rows.
    QObject::connect(View()->horizontalHeader(), &QHeaderView::sectionResized, View(),
                     [this](int section, int, int width) {
                         // Stores the width without the grid line: a section dragged to 81 with
                         // lines shown is kept as 80. Sizes no larger than the line, such as 0 for
                         // a hidden section, are ignored, so the last useful width survives.
                         if (section < m_columns.size() && width > gridLineWidth())
                             m_columns[section].width = width - gridLineWidth();
                     });
    applyOptions();
}

TDBGrid::~TDBGrid()
{
    // The view must let go of the model before m_model is destroyed with the other members.
    View()->setModel(nullptr);
}

QTableView *TDBGrid::View() const
{
    return static_cast<QTableView *>(Widget());
}

void TDBGrid::SetDataSource(TDataSource *source)
{
    m_dataSource = source;
    rebuildModel();
}

void TDBGrid::AddColumn(const QString &fieldName, const QString &title, int width)
{
    m_columns.append({fieldName, title, width});
    rebuildModel();
}

void TDBGrid::SetOptions(const TDBGridOptions &options)
{
    m_options = options;
    applyOptions();
}

void TDBGrid::rebuildModel()
{
    // Detach first: the view does not own the model and would keep a dangling pointer after the
    // reset.
    View()->setModel(nullptr);
    m_model.reset();
    // Source and columns may be set in either order; until both are there, the view has no model.
    if (!m_dataSource || m_columns.isEmpty())
        return;
    m_model = std::make_unique<DataSetModel>(m_dataSource, m_columns);
    // Attaching a model can make the header report default widths through sectionResized, which
    // would overwrite the stored ones. The copy puts them back before they are applied.
    const QList<DataSetModel::Column> columns = m_columns;
    View()->setModel(m_model.get());
    m_columns = columns;
    applyColumnWidths();
    QObject::connect(m_model.get(), &DataSetModel::currentRowChanged, View(), [this](int row) { selectRow(row); });
    QObject::connect(m_model.get(), &QAbstractItemModel::modelReset, View(), [this] {
        if (m_titleSort)
            View()->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        applyColumnWidths();
        // RecNo counts from 1 and view rows from 0; without a set, -1 clears the selection.
        selectRow(m_dataSource->DataSet() ? m_dataSource->DataSet()->RecNo() - 1 : -1);
    });
    // setModel has just made a new selection model, so this connection must come after it and be
    // made again at every rebuild.
    QObject::connect(View()->selectionModel(), &QItemSelectionModel::currentRowChanged, View(),
                     [this](const QModelIndex &current) {
                         TDataSet *set = m_dataSource->DataSet();
                         // The comparison stops an echo. When the set moves to RecNo 5,
                         // selectRow(4) changes the view's current row and this runs, but 5 equals
                         // 4 + 1 and the set is not moved again.
                         if (set && current.isValid() && set->RecNo() != current.row() + 1)
                             Controls::FireEvent([set, row = current.row()] { set->SetRecNo(row + 1); });
                     });
}

void TDBGrid::applyColumnWidths()
{
    // Each setColumnWidth can come back through sectionResized and write to m_columns, so the loop
    // reads a copy.
    const QList<DataSetModel::Column> columns = m_columns;
    for (int i = 0; i < columns.size(); ++i)
        View()->setColumnWidth(i, columns[i].width + gridLineWidth());
}

// A column's width is its drawing area, as the platform counts it; the view's
// section holds the grid line as well.
int TDBGrid::gridLineWidth() const
{
    return View()->showGrid() ? 1 : 0;
}

void TDBGrid::selectRow(int row)
{
    if (!m_model || row < 0) {
        // Clears only the selection; the view's current index stays where it was.
        View()->clearSelection();
        return;
    }
    // Keeps the current column while the row changes; with no current cell the column is -1,
    // raised to 0.
    const QModelIndex index = m_model->index(row, qMax(0, View()->currentIndex().column()));
    View()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    View()->scrollTo(index);
}

void TDBGrid::applyOptions()
{
    QTableView *view = View();
    view->horizontalHeader()->setVisible(m_options.contains(dgTitles));
    view->verticalHeader()->setVisible(m_options.contains(dgIndicator));
    // Fixed stops only the user's dragging; setColumnWidth still works.
    view->horizontalHeader()->setSectionResizeMode(m_options.contains(dgColumnResize) ? QHeaderView::Interactive
                                                                                      : QHeaderView::Fixed);
    // The view has one switch for both directions, so either option shows all lines. The widths
    // must be applied after it: a column of 80 takes a section of 81 with lines and 80 without.
    view->setShowGrid(m_options.contains(dgColLines) || m_options.contains(dgRowLines));
    applyColumnWidths();
    view->setTabKeyNavigation(m_options.contains(dgTabs));
    view->setSelectionBehavior(m_options.contains(dgRowSelect) ? QAbstractItemView::SelectRows
                                                                 : QAbstractItemView::SelectItems);
    view->setSelectionMode(m_options.contains(dgMultiSelect) ? QAbstractItemView::ExtendedSelection
                                                               : QAbstractItemView::SingleSelection);
    view->setEditTriggers(m_options.contains(dgEditing) ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                                        : QAbstractItemView::NoEditTriggers);
    // A selection that stays visible without the focus: the inactive
    // highlight is the active one.
    QPalette palette = view->palette();
    const bool keep = m_options.contains(dgAlwaysShowSelection);
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role,
                         keep ? palette.color(QPalette::Active, role) : palette.color(QPalette::Active, QPalette::Base));
    view->setPalette(palette);
}

void TDBGrid::DrawColumnCell(QPainter &painter, const QRect &rect, const QModelIndex &index, bool selected)
{
    TDataSet *set = m_dataSource ? m_dataSource->DataSet() : nullptr;
    if (!set || !m_model)
        return;
    // Paired with restore() below, so the clip and whatever the handler sets on the painter do not
    // reach the next cell.
    painter.save();
    painter.setClipRect(rect);
    TCanvas canvas(painter);
    const QPalette &palette = View()->palette();
    canvas.Brush = palette.brush(View()->hasFocus() || m_options.contains(dgAlwaysShowSelection) ? QPalette::Active
                                                                                                 : QPalette::Inactive,
                                 selected ? QPalette::Highlight : QPalette::Base);
    // Points at a local, so Canvas() may be used only while the handler runs. FireEvent lets no
    // exception out, so the reset below is reached even when the handler throws.
    m_canvas = &canvas;
    TColumn column{m_columns[index.column()].fieldName, m_model->field(index.column()), index.column()};
    // Must exist before the handler is called and outlive it: it makes the fields read the painted
    // row and not the current record.
    const TDataSet::PaintingRow paintingRow(*set, index.row());
    // The flags combine: a selected cell that is also the current one gives 1 | 2 = 3.
    const TGridDrawState state = (selected ? gdSelected : 0) | (View()->currentIndex() == index ? gdFocused : 0);
    Controls::FireEvent([&] { OnDrawColumnCell(this, TRect::fromQRect(rect), index.column(), &column, state); });
    m_canvas = nullptr;
    painter.restore();
}

// Starts in the set's own order: no title is marked, so the view's first sort
// request asks for none.
void TDBGrid::SetTitleSort(bool on)
{
    m_titleSort = on;
    // Must precede setSortingEnabled, which sorts at once by whatever the indicator holds.
    View()->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    View()->setSortingEnabled(on);
}

// Called by whichever of the footer and the find box comes first; later calls find the strip and
// return.
void TDBGrid::ensureBottomStrip()
{
    if (m_bottomStrip)
        return;
    m_bottomStrip = new QWidget;
    m_bottomStrip->setObjectName(QStringLiteral("GridBottomStrip"));
    auto layout = new QHBoxLayout(m_bottomStrip);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The strip shares the scroll bar's row and would vanish with it, so the bar stays on even
    // when the columns fit.
    View()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    View()->addScrollBarWidget(m_bottomStrip, Qt::AlignLeft);
}

void TDBGrid::SetFooterText(const QString &text)
{
    if (!m_footer) {
        ensureBottomStrip();
        m_footer = new QLabel(m_bottomStrip);
        m_footer->setObjectName(QStringLiteral("GridFooter"));
        m_footer->setContentsMargins(4, 0, 4, 0);
        static_cast<QHBoxLayout *>(m_bottomStrip->layout())->addWidget(m_footer);
    }
    m_footer->setText(text);
    // Hides only the label, as the strip may also hold the find box.
    m_footer->setVisible(!text.isEmpty());
}

QString TDBGrid::FooterText() const
{
    return m_footer ? m_footer->text() : QString();
}

void TDBGrid::SetFindEnabled(bool on)
{
    // Returning early once the box exists keeps the shortcuts single; two equal ones on the same
    // widget would be ambiguous and neither would activate.
    if (!on || m_findBar)
        return;
    ensureBottomStrip();
    m_findBar = new GridFindBar([this](const QString &text, bool forward, bool again) {
        // If the search throws, the guard handles it and the box is told nothing was found.
        bool found = false;
        Controls::FireEvent([&] { found = FindNext(text, forward, again); });
        return found;
    }, m_bottomStrip);
    // Position 0 puts the box left of the footer, whichever was made first.
    static_cast<QHBoxLayout *>(m_bottomStrip->layout())->insertWidget(0, m_findBar);
    // The shortcuts below work only while the view itself has the focus, so closing the box hands
    // it back.
    QObject::connect(m_findBar, &GridFindBar::closed, View(), [this] { View()->setFocus(Qt::OtherFocusReason); });
    auto find = new QShortcut(QKeySequence::Find, View(), [this] { m_findBar->open(); }, Qt::WidgetShortcut);
    find->setObjectName(QStringLiteral("scFind"));
    new QShortcut(QKeySequence(Qt::Key_F3), View(), [this] { m_findBar->findAgain(true); }, Qt::WidgetShortcut);
    new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), View(), [this] { m_findBar->findAgain(false); },
                  Qt::WidgetShortcut);
}

QList<int> TDBGrid::VisibleColumns() const
{
    QList<int> visible;
    for (int column = 0; column < m_columns.size(); ++column)
        if (!View()->isColumnHidden(column) && View()->columnWidth(column) > 0)
            visible.append(column);
    return visible;
}

bool TDBGrid::FindNext(const QString &text, bool forward, bool again)
{
    TDataSet *set = m_dataSource ? m_dataSource->DataSet() : nullptr;
    if (!set || !m_model || set->IsEmpty())
        return false;
    const int current = set->RecNo() - 1;
    // Not again: the current row is the first looked at.
    const int from = again ? current : (forward ? current - 1 : current + 1);
    const int row = m_model->findRow(text, from, VisibleColumns(), forward);
    if (row < 0)
        return false;
    // Only the set is moved; the view follows through the model's currentRowChanged.
    set->SetRecNo(row + 1);
    return true;
}
