// cot-picker: the filter dialog's client picker on a company database, as a
// user opens it: the click on the clients' search button until the list is
// on screen with its visible rows painted. It reads commands from stdin so
// that bench/run can put each click next to a peer's run:
//   click    one click; prints "ms=... rows=..."
//   sql      prints the picker's query on one line
//   quit     ends
#include "Cli_Cot09901.h"
#include "CompanyDatabase.h"
#include "Forms.h"
#include "Pkg_Cot09900.h"
#include "Recorders.h"
#include "TdtmDBGeral.h"
#include "TfrmFiltroConsCHT.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QElapsedTimer>
#include <QLocale>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

void click(TControl *control) { QTest::mouseClick(control->Widget(), Qt::LeftButton, {}, QPoint(5, 5)); }

// Milliseconds from the click to the list painted, or -1 when no list came
// up within the time-out (the click then ends with the list closed).
double timeToList(TfrmFiltroConsCHT &dialog, int timeoutMs)
{
    QElapsedTimer timer;
    double shownMs = -1;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *list = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (list && list->isVisible()) {
            list->repaint();
            shownMs = double(timer.nsecsElapsed()) / 1e6;
        } else if (timer.elapsed() < timeoutMs) {
            return;
        }
        poll.stop();
        if (list)
            list->reject();
    });
    timer.start();
    poll.start();
    click(dialog.btpClientes);
    poll.stop();
    return shownMs;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Mede o seletor de clientes do filtro, do clique à lista na tela."));
    parser.addHelpOption();
    parser.addOptions({
        {"db-path", "Arquivo SQLite do banco da empresa.", "FILE"},
        {"timeout-ms", "Tempo máximo por clique. Padrão: 60000.", "MS", "60000"},
    });
    parser.process(app);
    const DatabaseSettings settings{QStringLiteral("sqlite"), parser.value("db-path"), {}, 0, {}, {}};
    const int timeoutMs = parser.value("timeout-ms").toInt();

    MessageRecorder messages;
    Initialize();
    new TdtmDBGeral(Application, settings);
    Application->CreateForm(Cli_Cot09901::frmFiltroConsCHT);
    TfrmFiltroConsCHT &dialog = *Cli_Cot09901::frmFiltroConsCHT;
    dialog.Show();
    QApplication::setActiveWindow(dialog.Widget());
    click(dialog.rbtListaClientes);
    std::printf("ready\n");
    std::fflush(stdout);
    int status = 0;
    for (std::string command; std::getline(std::cin, command) && command != "quit";) {
        if (command == "sql") {
            std::printf("%s\n", qPrintable(dialog.qryClientes->SQL().join(u' ').simplified()));
        } else if (command == "click") {
            messages.texts.clear();
            const double ms = timeToList(dialog, timeoutMs);
            if (ms < 0 || !messages.texts.isEmpty()) {
                std::printf("error=%s\n", qPrintable(messages.texts.join(u' ').replace(u'\n', u' ')));
                status = 1;
            } else {
                std::printf("ms=%.3f rows=%d\n", ms, dialog.qryClientes->Query()->RecordCount());
            }
        } else {
            std::printf("error=unknown-command\n");
        }
        std::fflush(stdout);
    }
    Application->DestroyForms();
    Finalize();
    return status;
}
