#pragma once

#include "CompanyConnection.h"
#include "RemoteObject.h"

#include <memory>

// The server object "Cot09900.rdmConsultaCHT": answers GetConsultaCHT with a
// data packet of the matching CHTs, read with bound parameters only and
// streamed to the client as it is read.
class rdmConsultaCHT : public RemoteObject
{
public:
    MethodResult Invoke(CallContext &context, const QString &method, QList<Variant> &args) override;

    // Clientes, Funcionarios, Situacao, DtCHTInicial, DtCHTFinal; the packet
    // of the 21 result columns. The arguments are left as they came. The
    // arguments are checked and the query started before it returns.
    static std::unique_ptr<ResultStream> GetConsultaCHT(CompanyConnection &connection, const QList<Variant> &args);
    // Prepares every statement the method runs: throws EDatabaseError when
    // the database lacks what they read.
    static void checkDatabase(CompanyConnection &connection);

private:
    static std::unique_ptr<ResultStream> stream(CompanyConnection &connection, const struct ConsultaCHTFilter &filter);
};

// The factory the server's registry keeps under "Cot09900.rdmConsultaCHT".
std::unique_ptr<RemoteObject> makeRdmConsultaCHT();
