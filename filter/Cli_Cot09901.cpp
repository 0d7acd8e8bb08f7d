/*
 * Holds the filter dialog's one instance and the values it shares with its caller. The unit
 * counter decides when the shared values are reset and cleared.
 */
#include "Cli_Cot09901.h"

#include "Forms.h"
#include "SysInit.h"
#include "TfrmFiltroConsCHT.h"

namespace Cli_Cot09901 {

TFiltro Filtro;
AnsiString stClientes;
AnsiString stFunc;
TfrmFiltroConsCHT *frmFiltroConsCHT = nullptr;
bool boIdCriado = false;

namespace {
int startupCounter = 0;
} // namespace

void CriaFiltroConsCHT()
{
    // Later openings reuse the instance, so the user's earlier choices are still there.
    if (!frmFiltroConsCHT) {
        Application->CreateForm(frmFiltroConsCHT);
        boIdCriado = true;
    }
    frmFiltroConsCHT->ShowModal();
}

void Initialization()
{
    if (SysInit::UnitStarting(startupCounter))
        boIdCriado = false;
}

void Finalization()
{
    if (!SysInit::UnitStopping(startupCounter))
        return;
    Filtro.Clientes.Clear();
    Filtro.Funcionarios.Clear();
    Filtro.Situacao.Clear();
    stFunc.Clear();
    stClientes.Clear();
}

} // namespace Cli_Cot09901
