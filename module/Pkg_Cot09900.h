#pragma once

#include "SysInit.h"

// What the host sees of the module: the four exports, under plain names.
extern "C" {
// Opens "Consulta de CHT" and its filter dialog; returns when the dialog closes.
void IniProc();
// Run by the host's loader after loading: the unit start-ups, in table order.
void Initialize();
// Run by the host's loader before unloading: the unit shut-downs, reversed.
void Finalize();
// The unit table.
const PackageInfoTable *GetPackageInfoTable();
}
