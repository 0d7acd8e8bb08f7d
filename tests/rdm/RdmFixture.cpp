/*
 * Gives the tests a sample database per backend, runs the CHT query on it and turns the resulting
 * packet into values that are easy to compare. useBackend has to come first, since the connections
 * are made from the database it stores. From there a call yields the packet's bytes, which can be
 * decoded into a table or reduced to row ids.
 */
#include "RdmFixture.h"

#include "SampleChts.h"
#include "CompanyDatabase.h"
#include "rdmConsultaCHT.h"

#include <map>
#include <stdexcept>

bool RdmFixture::useBackend(Backend backend, QString &skipReason)
{
    // Kept for the whole process, so schema and samples are created once per backend and the tests
    // share the data. A skip reason is kept too, so an unavailable backend is not tried again.
    static std::map<Backend, OpenedDatabase> opened;
    auto found = opened.find(backend);
    if (found == opened.end()) {
        OpenedDatabase fresh = TestDatabases::openEmpty(backend, QStringLiteral("rdm"));
        if (fresh.skipReason.isEmpty()) {
            CompanyDatabase::createSchema(fresh.database);
            SampleChts::load(fresh.database);
        }
        found = opened.emplace(backend, fresh).first;
    }
    skipReason = found->second.skipReason;
    m_database = found->second.database;
    return skipReason.isEmpty();
}

QByteArray RdmFixture::call(QList<Variant> args)
{
    // The connection is a temporary that lives until this statement ends, long enough for the
    // whole stream to be read.
    return call(*connection(), args);
}

QByteArray RdmFixture::call(CompanyConnection &connection, const QList<Variant> &args, qsizetype partSize)
{
    return ResultStream::readAll(*rdmConsultaCHT::GetConsultaCHT(connection, args), partSize);
}

std::unique_ptr<CompanyConnection> RdmFixture::connection(const ServerDatabaseOptions &options)
{
    return CompanyConnection::adopt(m_database, options);
}

Wire::DataPacket::Table RdmFixture::decode(const QByteArray &packet)
{
    return Wire::DataPacket::Reader(packet).readRows();
}

int RdmFixture::column(const Wire::DataPacket::Table &table, const char *name)
{
    for (int c = 0; c < table.columns().size(); ++c) {
        if (table.columns()[c].name == name)
            return c;
    }
    // Tells an absent column from column 0.
    return -1;
}

QString RdmFixture::text(const Wire::DataPacket::Table &table, int row, const char *name)
{
    const Wire::DataPacket::Cell cell = table.cell(row, column(table, name));
    // The marker keeps a null cell apart from an empty text.
    return cell.isNull ? QStringLiteral("<null>") : QString::fromUtf8(cell.utf8);
}

namespace {
int idOf(const Wire::DataPacket::Table &table, int row)
{
    // Sequence numbers alone could clash with those of this proposal, so its rows are moved up by
    // 100: number 3 becomes id 103.
    const int offset = RdmFixture::text(table, row, "NRPROPOSFAS") == QLatin1String("2023/000009") ? 100 : 0;
    return RdmFixture::text(table, row, "NRSEQUCHT").toInt() + offset;
}
} // namespace

QList<int> RdmFixture::ids(const QByteArray &packet)
{
    const Wire::DataPacket::Table table = decode(packet);
    QList<int> ids;
    // Keeps the packet's row order, so a comparison also checks the sorting.
    for (int row = 0; row < table.rowCount(); ++row)
        ids.append(idOf(table, row));
    return ids;
}

int RdmFixture::rowWithId(const Wire::DataPacket::Table &table, int id)
{
    for (int row = 0; row < table.rowCount(); ++row) {
        if (idOf(table, row) == id)
            return row;
    }
    // Throws instead of returning -1, so a caller can use the result as a row index directly.
    throw std::runtime_error("no row with id " + std::to_string(id));
}

double ole(int year, int month, int day, int hour, int minute, int second)
{
    // UTC keeps the local time zone and summer time from shifting the value.
    return TDateTime::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC)).Val;
}

QList<Variant> arguments(const QString &clientes, const QString &funcionarios, const QString &situacao,
                         double dtInicial, double dtFinal)
{
    // The query takes its arguments by position, so this order matters. The dates are wrapped in
    // TDateTime so the variants are made from dates, not plain numbers.
    return {Variant(clientes), Variant(funcionarios), Variant(situacao), Variant(TDateTime(dtInicial)),
            Variant(TDateTime(dtFinal))};
}
