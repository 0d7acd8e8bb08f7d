#include "rdmConsultaCHT.h"

#include "ChtColumns.h"
#include "ConsultaCHTFilter.h"
#include "ConsultaCHTStatement.h"
#include "ConsultaCHTStream.h"

// Automation looks method names up without regard to case.
MethodResult rdmConsultaCHT::Invoke(CallContext &context, const QString &method, QList<Variant> &args)
{
    if (method.compare(QLatin1String("GetConsultaCHT"), Qt::CaseInsensitive) == 0) {
        // Arguments first: a refused call needs no database.
        const ConsultaCHTFilter filter = ConsultaCHTFilter::fromArguments(args);
        return stream(CompanyConnection::of(context.database()), filter);
    }
    throw Exception(QStringLiteral("O objeto Cot09900.rdmConsultaCHT não tem o método \"%1\".").arg(method));
}

std::unique_ptr<ResultStream> rdmConsultaCHT::GetConsultaCHT(CompanyConnection &connection, const QList<Variant> &args)
{
    return stream(connection, ConsultaCHTFilter::fromArguments(args));
}

std::unique_ptr<ResultStream> rdmConsultaCHT::stream(CompanyConnection &connection, const ConsultaCHTFilter &filter)
{
    try {
        return std::make_unique<ConsultaCHTStream>(connection.query(
            ConsultaCHTStatement::forFilter(filter, connection.dialect()), Cht::resultColumns()));
    } catch (const EDatabaseError &error) {
        throw ConsultaCHTStream::failure(error);
    }
}

void rdmConsultaCHT::checkDatabase(CompanyConnection &connection)
{
    for (const PreparedQuery &shape : ConsultaCHTStatement::allShapes(connection.dialect()))
        connection.prepare(shape);
}

std::unique_ptr<RemoteObject> makeRdmConsultaCHT()
{
    return std::make_unique<rdmConsultaCHT>();
}
