/*
 * Runs the CHT query on the connection and result set last registered. SetTarget keeps the two
 * pointers without owning them; Executa refuses to start without them, then has call ask the
 * server, check the reply and fill the result set.
 */
#include "ConsultaCHT.h"

#include "ComObj.h"
#include "Consiste.h"
#include "DBClient.h"
#include "Forms.h"
#include "SConnect.h"
#include "Showavi.h"

namespace ConsultaCHT {

namespace {

TSocketConnection *targetConnection = nullptr;
TClientDataSet *targetResultSet = nullptr;

void call(TSocketConnection &connection, TClientDataSet &resultSet, TFiltro &filtro)
{
    IDispatch &server = connection.AppServer();
    const Variant reply = OleFunction(server, QStringLiteral("GetConsultaCHT"),
                                      {Variant::ByRef(filtro.Clientes), Variant::ByRef(filtro.Funcionarios),
                                       Variant::ByRef(filtro.Situacao), Variant::ByRef(filtro.DtCHTInicial),
                                       Variant::ByRef(filtro.DtCHTFinal)});
    // The reply is checked before loading, so when the check raises the result set keeps its
    // previous rows.
    const Variant packet = Consiste::CheckResultServ(reply, true, 0);
    resultSet.SetData(packet);
}

} // namespace

void SetTarget(TSocketConnection *connection, TClientDataSet *resultSet)
{
    targetConnection = connection;
    targetResultSet = resultSet;
}

void ClearTarget(const TClientDataSet *resultSet)
{
    // With another screen's result set registered since, a late clear does nothing, so the newer
    // target survives.
    if (targetResultSet == resultSet)
        SetTarget(nullptr, nullptr);
}

void Executa(TFiltro &filtro)
{
    if (!targetConnection || !targetResultSet)
        throw Exception(QStringLiteral("A consulta de CHT não tem uma tela de consulta aberta."));
    Showavi::ActiveShowAvi(Application->MainForm(), Showavi::avConsultando);
    try {
        call(*targetConnection, *targetResultSet, filtro);
    } catch (...) {
        Showavi::DeactiveShowAvi();
        throw;
    }
    Showavi::DeactiveShowAvi();
}

} // namespace ConsultaCHT
