#include "Cli_Cot09900.h"

#include "Cli_Cot09901.h"
#include "Forms.h"
#include "SysInit.h"
#include "TfrmConsultaCHT.h"

namespace Cli_Cot09900 {

TfrmConsultaCHT *frmConsultaCHT = nullptr;
bool boIdCriado = false;

namespace {
int startupCounter = 0;
} // namespace

// A failure in creating or showing the screen leaves the busy cursor on and
// opens no dialog; boIdCriado stays false so the next call creates it again.
void CriaConsultaCHT()
{
    Screen->SetCursor(crHourGlass);
    if (!boIdCriado) {
        Application->CreateForm(frmConsultaCHT);
        boIdCriado = true;
    }
    frmConsultaCHT->Show();
    frmConsultaCHT->SetWindowState(wsNormal);
    Screen->SetCursor(crDefault);
    Cli_Cot09901::CriaFiltroConsCHT();
}

// The unit has no start-up or shut-down work of its own; the counter still
// keeps its pair acting once, like every unit's.
void Initialization()
{
    SysInit::UnitStarting(startupCounter);
}

void Finalization()
{
    SysInit::UnitStopping(startupCounter);
}

} // namespace Cli_Cot09900
