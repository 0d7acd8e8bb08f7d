/*
 * Shows a data set's rows in a searchable dialog where the user ticks any number of them. The view
 * reads PickListModel through PickListFilter; the ticks live in the model under the data set's row
 * numbers, so a row hidden by a search keeps its tick. Anything that starts from a view row must
 * therefore be mapped to the source before it touches the model. Search text and cell text pass
 * through the same folding before they are compared.
 */
#include "PickList.h"

#include "ADOIBQuery.h"
#include "DataSet.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace Pesqlista {

// The row count is taken once and the fields are borrowed pointers, so the data set must stay
// alive and unchanged while the model is in use. Rows given twice in the list count once.
PickListModel::PickListModel(const TDataSet &set, std::vector<TField *> fields, const QList<int> &ticked, QObject *parent)
    : QAbstractTableModel(parent), m_rowCount(set.RecordCount()), m_fields(std::move(fields)),
      m_ticked(ticked.begin(), ticked.end())
{
}

int PickListModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent gives 0.
    return parent.isValid() ? 0 : m_rowCount;
}

int PickListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant PickListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    if (role == Qt::DisplayRole)
        return m_fields[size_t(index.column())]->DisplayTextAt(index.row());
    // Only the first column answers this role; a state returned for others would draw a tick box
    // in each cell.
    if (role == Qt::CheckStateRole && index.column() == 0)
        return m_ticked.contains(index.row()) ? Qt::Checked : Qt::Unchecked;
    return {};
}

bool PickListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::CheckStateRole || index.column() != 0)
        return false;
    if (value.value<Qt::CheckState>() == Qt::Checked)
        m_ticked.insert(index.row());
    else
        m_ticked.remove(index.row());
    // Without this signal the view would not repaint the box. toggle() goes through setData() for
    // the same reason.
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

QVariant PickListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return {};
    return m_fields[size_t(section)]->DisplayLabel();
}

Qt::ItemFlags PickListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    return index.column() == 0 ? flags | Qt::ItemIsUserCheckable : flags;
}

void PickListModel::toggle(int row)
{
    // A row out of range gives an invalid index, which setData() refuses.
    const QModelIndex tick = index(row, 0);
    setData(tick, m_ticked.contains(row) ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

QList<int> PickListModel::ticked() const
{
    QList<int> rows(m_ticked.begin(), m_ticked.end());
    // The set has no order of its own; sorting returns the rows in data set order, whatever order
    // they were ticked in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QString PickListFilter::folded(const QString &text)
{
    // Decomposition splits a letter from its accent, and the accents are then dropped: "São"
    // becomes "Sao" and, case folded, "sao", so typing "sao" finds "SÃO".
    QString plain;
    for (const QChar c : text.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            plain += c;
    return plain.toCaseFolded();
}

void PickListFilter::setSearch(const QString &text)
{
    // Folded once here rather than for each row. Blanks alone become an empty search, which shows
    // all rows.
    m_search = folded(text.trimmed());
    invalidateRowsFilter();
}

bool PickListFilter::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    if (m_search.isEmpty())
        return true;
    const QAbstractItemModel *rows = sourceModel();
    // The whole search text must occur within one cell; words spread over two columns do not
    // match.
    for (int column = 0; column < rows->columnCount(); ++column)
        if (folded(rows->index(sourceRow, column).data().toString()).contains(m_search))
            return true;
    return false;
}

namespace {

// The visible fields, in their order.
std::vector<TField *> shownFields(const TDataSet &set)
{
    std::vector<TField *> fields;
    for (TField *field : set.Fields())
        if (field->Visible())
            fields.push_back(field);
    return fields;
}

int displayWidth(const TField *field)
{
    // The width is a number of characters. String fields have a display width of their own; for
    // the others the field size stands in.
    const auto *text = dynamic_cast<const TADOIBStringField *>(field);
    return text ? text->DisplayWidth() : field->Size();
}

} // namespace

PickListDialog::PickListDialog(const TDataSet &set, const QString &caption, const QList<int> &ticked, QWidget *parent)
    : QDialog(parent), m_model(new PickListModel(set, shownFields(set), ticked, this)),
      m_filter(new PickListFilter(this)), m_search(new QLineEdit(this)), m_view(new QTableView(this))
{
    setObjectName(QStringLiteral("frmPesquisaLista"));
    setWindowTitle(caption);
    m_search->setObjectName(QStringLiteral("edtPesquisa"));
    m_search->setPlaceholderText(QStringLiteral("Pesquisar por nome ou código"));
    m_search->setClearButtonEnabled(true);
    m_filter->setSourceModel(m_model);
    m_view->setObjectName(QStringLiteral("grdLista"));
    m_view->setModel(m_filter);
    // Stops text editors from opening; the tick boxes still answer clicks, as those do not depend
    // on edit triggers.
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->setWordWrap(false);
    // Characters times average width plus 12 pixels, held within 40 to 400. At 7 pixels a
    // character, 10 characters give 82, 1 gives 40 instead of 19, and 100 give 400 instead of 712.
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_view->setColumnWidth(c, qBound(40, displayWidth(m_model->fields()[size_t(c)]) * m_view->fontMetrics().averageCharWidth() + 12, 400));
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_filter->setSearch(text);
        // If filtering leaves no current row, the first one shown takes its place, so that Space
        // and Down have a row to act on.
        if (!m_view->currentIndex().isValid() && m_filter->rowCount() > 0)
            m_view->setCurrentIndex(m_filter->index(0, 0));
    });
    // The dialog watches both widgets and tells them apart in eventFilter().
    m_search->installEventFilter(this);
    m_view->installEventFilter(this);

    auto buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto layout = new QVBoxLayout(this);
    layout->addWidget(m_search);
    layout->addWidget(m_view);
    layout->addWidget(buttons);
    resize(560, 360);
    if (m_filter->rowCount() > 0)
        m_view->setCurrentIndex(m_filter->index(0, 0));
    m_search->setFocus();
}

bool PickListDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    // Space ticks the row under the cursor, not only its first cell.
    if (watched == m_view && key == Qt::Key_Space) {
        // With a search that leaves only source row 7, the view calls it row 0; the mapping makes
        // Space tick 7.
        if (const QModelIndex current = m_view->currentIndex(); current.isValid())
            m_model->toggle(m_filter->mapToSource(current).row());
        // Consumed even without a current row. Passed on, the key would reach the view, which
        // would flip a box in the first column back.
        return true;
    }
    // From the search box, Down goes into the list, to the row it shows as current.
    if (watched == m_search && key == Qt::Key_Down) {
        m_view->setFocus();
        return true;
    }
    return false;
}

} // namespace Pesqlista
