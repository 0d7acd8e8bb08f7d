#include "ConsultaCHT.h"

#include "ComObj.h"
#include "Consiste.h"
#include "DBClient.h"
#include "Forms.h"
#include "SConnect.h"
#include "Showavi.h"

namespace ConsultaCHT {

void Executa(TSocketConnection &connection, TClientDataSet &resultSet, TFiltro &filtro)
{
    Showavi::ActiveShowAvi(Application->MainForm(), Showavi::avConsultando);
    try {
        IDispatch &server = connection.AppServer();
        const Variant reply = OleFunction(server, QStringLiteral("GetConsultaCHT"),
                                          {Variant::ByRef(filtro.Clientes), Variant::ByRef(filtro.Funcionarios),
                                           Variant::ByRef(filtro.Situacao), Variant::ByRef(filtro.DtCHTInicial),
                                           Variant::ByRef(filtro.DtCHTFinal)});
        const Variant packet = Consiste::CheckResultServ(reply, true, 0);
        resultSet.SetData(packet);
    } catch (...) {
        Showavi::DeactiveShowAvi();
        throw;
    }
    Showavi::DeactiveShowAvi();
}

} // namespace ConsultaCHT
