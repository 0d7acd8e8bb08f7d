/*
 * Measures how long a click takes to bring up the client list and compares it with the sqlite3
 * shell on the same temporary database. main fills the database, builds the form and takes the SQL
 * from the form's own query, then times picker and shell in turn for each case. The earlier picks
 * reach the dialog through the global stClientes, set before each click. ShownWatch takes the time
 * and closes the list from the event loop while the click is still being handled.
 */
#include "Cli_Cot09901.h"
#include "CompanyDatabase.h"
#include "DemoData.h"
#include "Forms.h"
#include "KeyList.h"
#include "Pkg_Cot09900.h"
#include "TdtmDBGeral.h"
#include "TfrmFiltroConsCHT.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLocale>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

// The client picker of the filter dialog on 50,000 clients, from the click
// on its button to the list painted, next to Debian's sqlite3 shell running
// the picker's own statement on the same file to /dev/null, in the same
// run, alternating. Once with no earlier pick, once with 1,000 picked
// before, which the list ticks. Prints one Markdown table. --rounds N.
namespace {

constexpr int ClientCount = 50000;

// Closes the list as soon as it has been painted once, noting the time.
class ShownWatch : public QObject
{
public:
    // Installed on the application because the list's widgets need not exist yet when the watch is
    // made. Qt drops the filter when the watch is destroyed, so each click has its own.
    explicit ShownWatch(QElapsedTimer &clock) : m_clock(clock) { qApp->installEventFilter(this); }

    // Stays negative until the list has been painted, which is how pickerSeconds tells that none
    // came up.
    double seconds = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        QWidget *parent = watched->isWidgetType() ? static_cast<QWidget *>(watched)->parentWidget() : nullptr;
        // The paint looked for is that of a direct child of grdLista, hence the test on the
        // parent's name. Once a time is noted, later paints are ignored.
        if (event->type() == QEvent::Paint && seconds < 0 && parent && parent->objectName() == QLatin1String("grdLista")) {
            // Once this paint is done: the list is on the screen.
            QTimer::singleShot(0, parent, [this, parent] {
                seconds = m_clock.nsecsElapsed() / 1e9;
                static_cast<QDialog *>(parent->window())->reject();
            });
        }
        // Passing the event on lets the widget really paint; returning true would swallow it.
        return false;
    }

private:
    QElapsedTimer &m_clock;
};

double pickerSeconds(TfrmFiltroConsCHT *dialog)
{
    QElapsedTimer clock;
    ShownWatch watch(clock);
    // Started after the watch is in place, so that installing the filter is not timed.
    clock.start();
    QTest::mouseClick(dialog->btpClientes->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
    if (watch.seconds < 0) {
        std::fprintf(stderr, "bench_picker: the list was not shown\n");
        std::exit(1);
    }
    return watch.seconds;
}

double shellSeconds(const QString &shell, const QString &file, const QString &sql)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(shell, {QStringLiteral("-batch"), file, sql});
    // The time covers starting the process as well as the query. A shell that cannot start, runs
    // over 60 s or returns an error ends the benchmark, so no false figure enters the table.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        std::fprintf(stderr, "bench_picker: sqlite3 failed: %s\n", qPrintable(process.readAllStandardError()));
        std::exit(1);
    }
    return clock.nsecsElapsed() / 1e9;
}

// Sorts its own copy, so the caller's values keep their round order. Needs at least one value; an
// even count gives the upper middle one, so 1, 2, 3, 4 gives 3.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The first `count` client codes, as the picker writes a list of them.
AnsiString earlierPicks(const DatabaseSettings &settings, int count)
{
    QSqlDatabase database = CompanyDatabase::open(settings, QStringLiteral("picks"));
    QSqlQuery query(database);
    query.exec(QStringLiteral("SELECT CDCLIENTE FROM CLIENTE ORDER BY CDCLIENTE LIMIT %1").arg(count));
    QStringList keys;
    while (query.next())
        keys << query.value(0).toString();
    // Both handles must let go of the connection before removeDatabase, or Qt warns that it is
    // still in use.
    query = QSqlQuery();
    database = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("picks"));
    return AnsiString(Wire::KeyList::format(keys));
}

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before QApplication is made, which picks the platform then. A platform already
    // chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QApplication app(argc, argv);
    // At least one round is run, since median needs a value: "--rounds 0" gives 1, no option gives
    // 7.
    const int rounds = argc > 2 && QByteArray(argv[1]) == "--rounds" ? std::max(1, atoi(argv[2])) : 7;
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) {
        std::fprintf(stderr, "bench_picker: needs the sqlite3 shell (Debian package sqlite3)\n");
        return 1;
    }

    QTemporaryDir folder;
    const DatabaseSettings settings{QStringLiteral("sqlite"), folder.filePath(QStringLiteral("company.db")), {}, 0, {}, {}};
    {
        // The block ends this handle's life before the connection is removed below.
        QSqlDatabase database = CompanyDatabase::open(settings, QStringLiteral("fill"), CompanyDatabase::Access::Create);
        CompanyDatabase::createSchema(database);
        DemoData::generate(database, {ClientCount, 50, 12, 0});
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    const AnsiString thousandPicks = earlierPicks(settings, 1000);

    Initialize();
    new TdtmDBGeral(Application, settings);
    Application->CreateForm(Cli_Cot09901::frmFiltroConsCHT);
    TfrmFiltroConsCHT *dialog = Cli_Cot09901::frmFiltroConsCHT;
    dialog->Show();
    QTest::mouseClick(dialog->rbtListaClientes->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
    // The semicolon ends the statement for the shell, which gets it as one argument.
    const QString sql = dialog->qryClientes->SQL().join(QLatin1Char('\n')) + QLatin1Char(';');

    struct Case { const char *name; AnsiString picks; std::vector<double> picker, shell, ratio; };
    std::vector<Case> cases = {{"no earlier pick", AnsiString(), {}, {}, {}},
                               {"1,000 picked before", thousandPicks, {}, {}, {}}};
    for (int round = -1; round < rounds; ++round) { // round -1 warms the caches up
        for (Case &c : cases) {
            // Set again for each click, as the case before left its own picks here.
            Cli_Cot09901::stClientes = c.picks;
            const double picker = pickerSeconds(dialog);
            const double peer = shellSeconds(shell, settings.path, sql);
            if (round < 0)
                continue;
            c.picker.push_back(picker);
            c.shell.push_back(peer);
            c.ratio.push_back(picker / peer);
        }
    }

    std::printf("| figure (%d clients, %d rounds, medians) | picker, click to list shown | sqlite3 shell, same statement, to /dev/null | ratio | goal | met |\n",
                ClientCount, rounds);
    std::printf("|---|---|---|---|---|---|\n");
    for (const Case &c : cases) {
        // The median of the per-round ratios, not the ratio of the medians. Rounds of 10/10, 20/5
        // and 30/20 give ratios 1, 4 and 1.5, so 1.5, where the medians 20 and 10 would give 2.
        const double ratio = median(c.ratio);
        // The goal is tested on the unrounded ratio: 2.004 prints as 2.00 but counts as not met.
        std::printf("| picker, %s | %.0f ms | %.0f ms | %.2f× | ≤ 2× | %s |\n", c.name, median(c.picker) * 1e3,
                    median(c.shell) * 1e3, ratio, ratio <= 2 ? "yes" : "no");
    }
    Application->DestroyForms();
    Finalize();
    return 0;
}
