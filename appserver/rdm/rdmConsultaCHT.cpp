#include "rdmConsultaCHT.h"

#include "ChtColumns.h"
#include "ConsultaCHTFilter.h"
#include "ConsultaCHTStatement.h"
#include "ResultStreamer.h"

rdmConsultaCHT::rdmConsultaCHT(QSqlDatabase database)
    : m_database(database),
      m_clients(database, QStringLiteral("CONSULTA_CLIENTES"), Cht::clientKeySize),
      m_employees(database, QStringLiteral("CONSULTA_FUNCIONARIOS"), Cht::employeeKeySize)
{
}

// Automation looks method names up without regard to case.
Variant rdmConsultaCHT::Invoke(const QString &method, QList<Variant> &args)
{
    if (method.compare(QLatin1String("GetConsultaCHT"), Qt::CaseInsensitive) == 0)
        return Variant(GetConsultaCHT(args));
    throw Exception(QStringLiteral("O objeto Cot09900.rdmConsultaCHT não tem o método \"%1\".").arg(method));
}

QByteArray rdmConsultaCHT::GetConsultaCHT(const QList<Variant> &args)
{
    const ConsultaCHTFilter filter = ConsultaCHTFilter::fromArguments(args);
    if (!filter.clients.all)
        m_clients.fill(filter.clients.keys);
    if (!filter.employees.all)
        m_employees.fill(filter.employees.keys);
    const ConsultaCHTStatement statement =
        ConsultaCHTStatement::forFilter(filter, m_clients.name(), m_employees.name());
    const QList<Wire::DataPacket::Column> &columns = Cht::resultColumns();
    Wire::DataPacket::Writer writer(columns);
    ResultStreamer::forDatabase(m_database)->stream(statement, columns, writer);
    return writer.finish();
}

std::unique_ptr<RemoteObject> makeRdmConsultaCHT(QSqlDatabase database)
{
    return std::make_unique<rdmConsultaCHT>(std::move(database));
}
