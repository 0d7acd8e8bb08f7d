#pragma once

#include "CompanyConnection.h"
#include "ParallelConsultaCHTStream.h"
#include "RemoteObject.h"

#include <functional>
#include <memory>

// The server object "Cot09900.rdmConsultaCHT": answers GetConsultaCHT with a
// data packet of the matching CHTs, read with bound parameters only and
// streamed to the client as it is read.
class rdmConsultaCHT : public RemoteObject
{
public:
    // Up to the given number of further connections to the same database,
    // for a large result read over several at once; fewer, or none, will do.
    using MoreConnections = std::function<std::vector<ParallelConsultaCHTStream::Reader>(int count)>;

    MethodResult Invoke(CallContext &context, const QString &method, QList<Variant> &args) override;

    // Clientes, Funcionarios, Situacao, DtCHTInicial, DtCHTFinal; the packet
    // of the 21 result columns. The arguments are left as they came. The
    // arguments are checked and the query started before it returns. A
    // large result is read over `connection` and those `more` gives, as the
    // connection's options allow (ParallelReads); without `more`, on
    // `connection` alone.
    static std::unique_ptr<ResultStream> GetConsultaCHT(CompanyConnection &connection, const QList<Variant> &args,
                                                        const MoreConnections &more = {});
    // Prepares every statement the method runs: throws EDatabaseError when
    // the database lacks what they read.
    static void checkDatabase(CompanyConnection &connection);

private:
    static std::unique_ptr<ResultStream> stream(CompanyConnection &connection, const struct ConsultaCHTFilter &filter,
                                                const MoreConnections &more);
    static std::unique_ptr<ResultStream> splitStream(CompanyConnection &connection, const ConsultaCHTFilter &filter,
                                                     const PreparedQuery &query, const MoreConnections &more);
};

// The factory the server's registry keeps under "Cot09900.rdmConsultaCHT".
std::unique_ptr<RemoteObject> makeRdmConsultaCHT();
