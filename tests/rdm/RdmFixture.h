#pragma once

#include "CompanyConnection.h"
#include "DataPacketReader.h"
#include "TestDatabases.h"
#include "Variant.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The fixture database of a backend, made once per test process, and the
// calls and decoding the CHT query tests share.
class RdmFixture
{
public:
    // False, with the reason, when the backend is not available here.
    bool useBackend(Backend backend, QString &skipReason);
    QSqlDatabase &database() { return m_database; }

    // GetConsultaCHT's whole packet on a new server connection over the
    // fixture's database; a failure raises.
    QByteArray call(QList<Variant> args);
    // The same on the given connection, read in parts of the given size.
    static QByteArray call(CompanyConnection &connection, const QList<Variant> &args, qsizetype partSize = 1 << 20);
    std::unique_ptr<CompanyConnection> connection(const ServerDatabaseOptions &options = {});
    static Wire::DataPacket::Table decode(const QByteArray &packet);
    // The fixture ids of the packet's rows, in packet order (see SampleChts).
    static QList<int> ids(const QByteArray &packet);
    static int rowWithId(const Wire::DataPacket::Table &table, int id);
    static int column(const Wire::DataPacket::Table &table, const char *name);
    static QString text(const Wire::DataPacket::Table &table, int row, const char *name);

private:
    QSqlDatabase m_database;
};

// An OLE date.
double ole(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// The five call arguments, as values.
QList<Variant> arguments(const QString &clientes, const QString &funcionarios, const QString &situacao,
                         double dtInicial, double dtFinal);
