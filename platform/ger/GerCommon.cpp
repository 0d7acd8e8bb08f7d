/*
 * Passes the package's start and stop to one UnitLifetime, which Started asks.
 */
#include "GerCommon.h"

#include "SysInit.h"

namespace GerCommon {
namespace {
SysInit::UnitLifetime lifetime;
} // namespace

void Initialization() { lifetime.Start(); }
void Finalization() { lifetime.Stop(); }
bool Started() { return lifetime.Started(); }
} // namespace GerCommon
