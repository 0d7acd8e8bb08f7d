/*
 * Builds a scrolling page with a table of situations above four bar charts, and refills it from a
 * ChtTotals. The constructor makes the widgets once and shows empty totals; each Show then
 * rewrites the table and replaces the series and axes of the charts. showHours and showAmount turn
 * groups into bar sets, and showBars adds the categories and scales the axis. Bars and categories
 * are matched by position alone, so these functions must all walk the groups in the same reversed
 * order.
 */
#include "ResumoCHT.h"

#include "ChtOutput.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QHash>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLocale>
#include <QScrollArea>
#include <QTableWidget>
#include <QValueAxis>

namespace {

// The longest label in characters, with the ellipsis counted in.
constexpr int nameLength = 30;

// The view takes over the chart, and the parent the view. The object name is what ResumoCHT::Chart
// finds it by.
QChartView *newChart(const char *name, const QString &title, QWidget *parent)
{
    auto chart = new QChart;
    chart->setTitle(title);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(2, 2, 2, 2));
    auto view = new QChartView(chart, parent);
    view->setObjectName(QLatin1String(name));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(360, 300);
    return view;
}

QString shortName(const QString &name)
{
    // A name of 30 characters stays whole; one of 31 keeps its first 29 plus "…". Trimming avoids
    // a space before the ellipsis.
    return name.size() <= nameLength ? name : name.left(nameLength - 1).trimmed() + QStringLiteral("…");
}

// Bars from the top down, largest first; the categories go bottom-up.
void showBars(QChartView *view, const QList<ChtGroup> &groups, const QList<QBarSet *> &sets, QAbstractBarSeries *series,
              const QString &valueTitle)
{
    QChart *chart = view->chart();
    // Deletes the old series together with their bar sets, so each call must bring new ones.
    chart->removeAllSeries();
    // A removed axis is the caller's to delete.
    for (QAbstractAxis *axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    // An axis holds each category once: two clients or employees of the same
    // name are told apart by their codes.
    QStringList categories;
    // Counts the shortened names, so long names that differ only past the cut also get their
    // codes.
    QHash<QString, int> uses;
    for (const ChtGroup &group : groups)
        ++uses[shortName(group.name)];
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        const QString name = shortName(it->name);
        // "Outros" has an empty key and so stays without a code.
        categories.append(uses.value(name) > 1 && !it->key.isEmpty() ? QStringLiteral("%1 (%2)").arg(name, it->key) : name);
    }
    // The series takes ownership of the sets, and the chart that of the series and axes added
    // below.
    for (QBarSet *set : sets)
        series->append(set);
    chart->addSeries(series);
    auto names = new QBarCategoryAxis;
    names->append(categories);
    // Names are cut to a known length already; the axis must not make
    // them "…" when the chart lays out before it has its final size.
    names->setTruncateLabels(false);
    auto values = new QValueAxis;
    values->setTitleText(valueTitle);
    values->setLabelFormat(QStringLiteral("%.0f"));
    // Both axes must belong to the chart before the series can be attached to them.
    chart->addAxis(names, Qt::AlignLeft);
    chart->addAxis(values, Qt::AlignBottom);
    series->attachAxis(names);
    series->attachAxis(values);
    // The sets stand stacked: a bar is as long as their sum.
    double largest = 0;
    // Each set needs one value per group, in the order of the categories. With a single set the
    // sum is the bar itself.
    for (int i = 0; i < categories.size(); ++i) {
        double bar = 0;
        for (QBarSet *set : sets)
            bar += set->at(i);
        largest = std::max(largest, bar);
    }
    if (largest > 0) {
        values->setRange(0, largest);
        // Widens the range to round limits, so the tick labels, printed without decimals, fall on
        // readable values.
        values->applyNiceNumbers();
    } else {
        // With no groups, or no bar above zero, the axis still needs a range that isn't empty.
        values->setRange(0, 1);
    }
    // A single set is already named by the axis title.
    chart->legend()->setVisible(sets.size() > 1);
}

void showHours(QChartView *view, const QList<ChtGroup> &groups)
{
    auto normal = new QBarSet(QStringLiteral("Hr. Normal"));
    auto extra = new QBarSet(QStringLiteral("Hr. Extra"));
    normal->setColor(QColor(0, 96, 192));
    extra->setColor(QColor(224, 192, 0));
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        // Minutes become hours for the axis: 90 minutes make a bar of 1.5.
        normal->append(double(it->sums.normalMinutes) / 60.0);
        extra->append(double(it->sums.extraMinutes) / 60.0);
    }
    showBars(view, groups, {normal, extra}, new QHorizontalStackedBarSeries, QStringLiteral("horas"));
}

void showAmount(QChartView *view, const QList<ChtGroup> &groups)
{
    auto amount = new QBarSet(QStringLiteral("Valor a Faturar"));
    amount->setColor(QColor(96, 160, 0));
    for (auto it = groups.rbegin(); it != groups.rend(); ++it)
        amount->append(it->sums.amount);
    showBars(view, groups, {amount}, new QHorizontalBarSeries, QStringLiteral("valor a faturar"));
}

} // namespace

// The lights are kept by reference and must outlive this widget.
ResumoCHT::ResumoCHT(const ChtOutput::Lights &lights, QWidget *parent) : QWidget(parent), m_lights(lights)
{
    setObjectName(QStringLiteral("ResumoCHT"));
    auto area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("scbResumo"));
    // Lets the content follow the width of the area; below the charts' minimum sizes it scrolls
    // instead.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto content = new QWidget;
    auto grid = new QGridLayout(content);
    grid->setContentsMargins(4, 4, 4, 4);

    m_situations = new QTableWidget(0, 5, content);
    m_situations->setObjectName(QStringLiteral("tblSituacoes"));
    m_situations->setHorizontalHeaderLabels({QStringLiteral("Situação"), QStringLiteral("CHTs"), QStringLiteral("Hr. Normal"),
                                             QStringLiteral("Hr. Extra"), QStringLiteral("Valor a Faturar")});
    m_situations->verticalHeader()->hide();
    m_situations->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_situations->setSelectionMode(QAbstractItemView::NoSelection);
    m_situations->setFocusPolicy(Qt::NoFocus);
    m_situations->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_situations->verticalHeader()->setDefaultSectionSize(m_situations->fontMetrics().height() + 6);
    grid->addWidget(m_situations, 0, 0, 1, 2);

    m_hoursByClient = newChart("chvHorasCliente", QStringLiteral("Horas por cliente"), content);
    m_amountByClient = newChart("chvValorCliente", QStringLiteral("Valor a faturar por cliente"), content);
    m_hoursByEmployee = newChart("chvHorasFuncionario", QStringLiteral("Horas por funcionário"), content);
    m_amountByEmployee = newChart("chvValorFuncionario", QStringLiteral("Valor a faturar por funcionário"), content);
    grid->addWidget(m_hoursByClient, 1, 0);
    grid->addWidget(m_amountByClient, 1, 1);
    grid->addWidget(m_hoursByEmployee, 2, 0);
    grid->addWidget(m_amountByEmployee, 2, 1);
    // The area takes ownership of the content, whose layout has to be set before this call.
    area->setWidget(content);
    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);
    // Gives the table its height and the charts their axes before any rows are loaded.
    Show(ChtTotals());
}

// Null when no chart has that name; the names are those passed to newChart in the constructor.
QChartView *ResumoCHT::Chart(const char *name) const
{
    return findChild<QChartView *>(QLatin1String(name));
}

// Fills the table from the same summary that ChtOutput provides, taking its last row as the total,
// in bold.
void ResumoCHT::fillSituations(const ChtTotals &totals)
{
    const GridOutput::Table table = ChtOutput::SummaryTable(totals);
    m_situations->setRowCount(int(table.rows.size()));
    for (int r = 0; r < table.rows.size(); ++r) {
        const bool total = r == table.rows.size() - 1;
        for (int c = 0; c < table.rows[r].size(); ++c) {
            auto item = new QTableWidgetItem(table.rows[r][c]);
            item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
            if (total) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            // The table owns the item and deletes the one it replaces, so repeated calls don't
            // pile up items.
            m_situations->setItem(r, c, item);
        }
        // The row's status is recognised by the text of its first cell; a row with any other text
        // gets no light. The item in column 0 must be set by now.
        for (Cht::Status status : Cht::statuses)
            if (table.rows[r][0] == Cht::statusName(status))
                m_situations->item(r, 0)->setIcon(QIcon(QPixmap::fromImage(m_lights.Of(QString(QChar(Cht::letter(status)))))));
    }
    // Tall enough for the header and all rows, so that the page scrolls and not the table.
    const int height = m_situations->horizontalHeader()->height() + m_situations->verticalHeader()->length() + 4;
    m_situations->setFixedHeight(std::max(height, 60));
}

// Each chart ranks the groups for itself: a client may have its own bar by hours and be part of
// "Outros" by amount. Largest works on a copy, which leaves the totals as they were.
void ResumoCHT::Show(const ChtTotals &totals)
{
    fillSituations(totals);
    showHours(m_hoursByClient, ChtTotals::Largest(totals.byClient, largestShown, false));
    showAmount(m_amountByClient, ChtTotals::Largest(totals.byClient, largestShown, true));
    showHours(m_hoursByEmployee, ChtTotals::Largest(totals.byEmployee, largestShown, false));
    showAmount(m_amountByEmployee, ChtTotals::Largest(totals.byEmployee, largestShown, true));
}
