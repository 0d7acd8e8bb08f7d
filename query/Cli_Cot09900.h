#pragma once

class TfrmConsultaCHT;

// The query screen's unit: the one screen instance, created on first use and
// kept for the rest of the host's run.
namespace Cli_Cot09900 {

extern TfrmConsultaCHT *frmConsultaCHT;
// True once the screen has been created; IniProc creates it while false.
extern bool boIdCriado;

// Brings the query screen up (creating it the first time) in the normal
// window state, then opens the filter dialog. Returns when the dialog closes.
void CriaConsultaCHT();

void Initialization();
void Finalization();

} // namespace Cli_Cot09900
