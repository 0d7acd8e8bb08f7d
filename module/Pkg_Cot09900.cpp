#include "Pkg_Cot09900.h"

#include "Cli_Cot09900.h"
#include "Cli_Cot09901.h"
#include "Forms.h"
#include "GerCommon.h"
#include "LibRoutines.h"
#include "QrReports.h"

#include <dlfcn.h>

namespace {

// Every unit the module depends on, in dependency order: the platform's
// start-up units (no routines of their own), the required packages' units,
// then the module's two screen units.
const PackageUnitEntry units[] = {
    {nullptr, nullptr}, // SysInit
    {nullptr, nullptr}, // System
    {Forms::Initialization, Forms::Finalization},
    {QrReports::Initialization, QrReports::Finalization},
    {LibRoutines::Initialization, LibRoutines::Finalization},
    {GerCommon::Initialization, GerCommon::Finalization},
    {Cli_Cot09901::Initialization, Cli_Cot09901::Finalization},
    {Cli_Cot09900::Initialization, Cli_Cot09900::Finalization},
};
const PackageInfoTable unitTable{int(std::size(units)), units};

void *moduleInstance()
{
    static const int anchor = 0;
    Dl_info info{};
    return dladdr(&anchor, &info) ? info.dli_fbase : nullptr;
}

// The library's entry point: it marks nothing else and cannot fail. The
// screens' descriptions are compiled into their constructors, so there are
// no separate resources to look up.
__attribute__((constructor)) void processAttach()
{
    // A copy, not a literal: the list outlives the module's own memory.
    SysInit::RegisterModule({QString::fromLatin1("PKG_COT09900"), moduleInstance()});
}

__attribute__((destructor)) void processDetach()
{
    SysInit::UnregisterModule(moduleInstance());
}

} // namespace

extern "C" {

void IniProc()
{
    Cli_Cot09900::CriaConsultaCHT();
}

void Initialize()
{
    SysInit::InitializePackage(unitTable);
}

void Finalize()
{
    SysInit::FinalizePackage(unitTable);
}

const PackageInfoTable *GetPackageInfoTable()
{
    return &unitTable;
}

} // extern "C"
