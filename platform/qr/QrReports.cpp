/*
 * Keeps the package's started state in one SysInit::UnitLifetime that all three functions share.
 */
#include "QrReports.h"

#include "SysInit.h"

namespace QrReports {
namespace {
SysInit::UnitLifetime lifetime;
} // namespace

void Initialization() { lifetime.Start(); }
void Finalization() { lifetime.Stop(); }
bool Started() { return lifetime.Started(); }
} // namespace QrReports
