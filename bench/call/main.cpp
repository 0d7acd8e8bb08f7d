// cot-call: the whole CHT query call as the filter dialog's confirmation runs
// it (ConsultaCHT::Executa: the call, the reply check, the load into the 21
// fields), against a running appserver. It reads commands from stdin so that
// bench/run can put each call next to a peer's run in the same process:
//   call     one call; prints "ms=... rows=... held_bytes=... peak_rss_kb=...",
//            or "failed_ms=... error=MESSAGE" when it raises
//   quit     ends
// held_bytes is the heap the result set holds after the call over the heap
// before the first one; peak_rss_kb the process's peak resident memory during
// the call over its resident memory before it.
#include "ChtFixture.h"
#include "ConsultaCHT.h"
#include "DBClient.h"
#include "Forms.h"
#include "NetConnection.h"
#include "Recorders.h"
#include "SysUtils.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <iostream>
#include <string>

#include <malloc.h>

namespace {

qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

qint64 statusKb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Lets the next VmHWM read give the peak since now (Linux 4.0 and later).
void resetPeakRss()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

QDate date(const QCommandLineParser &parser, const char *option)
{
    const QDate value = QDate::fromString(parser.value(QLatin1String(option)), Qt::ISODate);
    if (!value.isValid()) {
        std::fprintf(stderr, "cot-call: data inválida para --%s (AAAA-MM-DD)\n", option);
        std::exit(2);
    }
    return value;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Chama GetConsultaCHT pelo código do módulo, uma vez por linha \"call\" lida da entrada padrão."));
    parser.addHelpOption();
    parser.addOptions({
        {"host", "Endereço do servidor de aplicação. Padrão: 127.0.0.1.", "HOST", "127.0.0.1"},
        {"port", "Porta do servidor de aplicação.", "N"},
        {"clientes", "Argumento Clientes. Padrão: T.", "LIST", "T"},
        {"funcionarios", "Argumento Funcionarios. Padrão: T.", "LIST", "T"},
        {"situacao", "Argumento Situacao. Padrão: _P_A_R_N_.", "CODE", "_P_A_R_N_"},
        {"from", "DtCHTInicial. Padrão: 2000-01-01.", "DATE", "2000-01-01"},
        {"to", "DtCHTFinal. Padrão: 2100-01-01.", "DATE", "2100-01-01"},
    });
    parser.process(app);

    Forms::Initialization();
    int status = 0;
    {
        BusyRecorder busy; // no animation to paint: the figure is the call's own
        MessageRecorder messages;
        TNetConnection connection(nullptr);
        connection.SetServerName(QStringLiteral("Cot09900.rdmConsultaCHT"));
        connection.SetHost(parser.value("host"));
        connection.SetPort(parser.value("port").toInt());
        TClientDataSet resultSet(nullptr);
        resultSet.SetName(QStringLiteral("cdsConsultaCHT"));
        ChtFixture::declareFields(resultSet);
        ConsultaCHT::SetTarget(&connection, &resultSet);
        const TDateTime from = TDateTime::fromDate(date(parser, "from"));
        const TDateTime to = TDateTime::fromDate(date(parser, "to"));
        malloc_trim(0);
        const qint64 heapBefore = heapInUse();
        std::printf("ready\n");
        std::fflush(stdout);
        for (std::string command; std::getline(std::cin, command) && command != "quit";) {
            if (command != "call") {
                std::printf("error=unknown-command\n");
                std::fflush(stdout);
                continue;
            }
            TFiltro filtro{AnsiString(parser.value("clientes")), AnsiString(parser.value("funcionarios")),
                           AnsiString(parser.value("situacao")), from, to};
            const qint64 rssBefore = statusKb("VmRSS:");
            resetPeakRss();
            QElapsedTimer timer;
            timer.start();
            try {
                ConsultaCHT::Executa(filtro);
            } catch (const Exception &error) {
                std::printf("failed_ms=%.3f error=%s\n", double(timer.nsecsElapsed()) / 1e6,
                            qPrintable(QString(error.Message()).replace(u'\n', u' ')));
                std::fflush(stdout);
                status = 1;
                continue;
            }
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            const qint64 peak = statusKb("VmHWM:");
            malloc_trim(0);
            std::printf("ms=%.3f rows=%d held_bytes=%lld peak_rss_kb=%lld\n", ms, resultSet.RecordCount(),
                        heapInUse() - heapBefore, peak - rssBefore);
            std::fflush(stdout);
        }
        ConsultaCHT::ClearTarget(&resultSet);
    }
    Forms::Finalization();
    return status;
}
