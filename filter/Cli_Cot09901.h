#pragma once

#include "TFiltro.h"

class TfrmFiltroConsCHT;

// The filter dialog's unit: the query parameters, the picked lists and the
// one dialog instance, alive from the unit's start-up to its shut-down.
namespace Cli_Cot09901 {

extern TFiltro Filtro;
extern AnsiString stClientes;
extern AnsiString stFunc;

extern TfrmFiltroConsCHT *frmFiltroConsCHT;
// True from the dialog's creation until its close; cleared at every close
// although the hidden instance lives on.
extern bool boIdCriado;

// Creates the dialog on its first opening, then shows it modally; returns
// when it closes.
void CriaFiltroConsCHT();

void Initialization();
void Finalization();

} // namespace Cli_Cot09901
