#include "rdmConsultaCHT.h"

#include "ChtColumns.h"
#include "ConsultaCHTFilter.h"
#include "ConsultaCHTStatement.h"
#include "ConsultaCHTStream.h"
#include "OutgoingReply.h"

namespace {

rdmConsultaCHT::MoreConnections moreOf(CallContext &context)
{
    return [&context](int count) {
        std::vector<ParallelConsultaCHTStream::Reader> readers;
        for (DatabasePool::Lease &lease : context.moreDatabases(count)) {
            CompanyConnection *connection = &CompanyConnection::of(*lease);
            readers.push_back({connection, std::make_shared<DatabasePool::Lease>(std::move(lease))});
        }
        return readers;
    };
}

} // namespace

// Automation looks method names up without regard to case.
MethodResult rdmConsultaCHT::Invoke(CallContext &context, const QString &method, QList<Variant> &args)
{
    if (method.compare(QLatin1String("GetConsultaCHT"), Qt::CaseInsensitive) == 0) {
        // Arguments first: a refused call needs no database.
        const ConsultaCHTFilter filter = ConsultaCHTFilter::fromArguments(args);
        return stream(CompanyConnection::of(context.database()), filter, moreOf(context));
    }
    throw Exception(QStringLiteral("O objeto Cot09900.rdmConsultaCHT não tem o método \"%1\".").arg(method));
}

std::unique_ptr<ResultStream> rdmConsultaCHT::GetConsultaCHT(CompanyConnection &connection, const QList<Variant> &args,
                                                             const MoreConnections &more)
{
    return stream(connection, ConsultaCHTFilter::fromArguments(args), more);
}

std::unique_ptr<ResultStream> rdmConsultaCHT::stream(CompanyConnection &connection, const ConsultaCHTFilter &filter,
                                                     const MoreConnections &more)
{
    try {
        const PreparedQuery query = ConsultaCHTStatement::forFilter(filter, connection.dialect());
        if (std::unique_ptr<ResultStream> split = splitStream(connection, filter, query, more))
            return split;
        return std::make_unique<ConsultaCHTStream>(connection.query(query, Cht::resultColumns()));
    } catch (const EDatabaseError &error) {
        throw ConsultaCHTStream::failure(error);
    }
}

// Only a long range is counted, and only up to the rows that make a result
// large, so a short query pays nothing and a long one at most that count.
// The split points are read in the shared read, so they are those of the
// data that every piece then reads; the stream reads them as it goes.
std::unique_ptr<ResultStream> rdmConsultaCHT::splitStream(CompanyConnection &connection, const ConsultaCHTFilter &filter,
                                                          const PreparedQuery &query, const MoreConnections &more)
{
    const ParallelReads &parallel = connection.options().parallelReads;
    const CompanyConnection::Dialect dialect = connection.dialect();
    if (parallel.degree < 2 || !more || !ConsultaCHTStatement::isLongRange(filter))
        return nullptr;
    const QList<QByteArray> count = connection.texts(ConsultaCHTStatement::rowCountUpTo(filter, dialect, parallel.minRows));
    if (count.value(0).toLongLong() < parallel.minRows)
        return nullptr;
    const std::optional<QByteArray> token = connection.beginSharedRead();
    if (!token)
        return nullptr;
    std::vector<ParallelConsultaCHTStream::Reader> readers{{&connection, nullptr}};
    try {
        for (ParallelConsultaCHTStream::Reader &reader : more(parallel.degree - 1)) {
            try {
                reader.connection->joinSharedRead(*token);
            } catch (const EDatabaseError &) {
                reader.connection->endSharedRead(); // reads with the others
                continue;
            }
            readers.push_back(std::move(reader));
        }
        return std::make_unique<ParallelConsultaCHTStream>(
            std::move(readers), query, ConsultaCHTStatement::splitPoints(filter, dialect, parallel.rowsPerPiece),
            OutgoingReply::partSize);
    } catch (...) {
        for (const ParallelConsultaCHTStream::Reader &reader : readers)
            reader.connection->endSharedRead();
        throw;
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
