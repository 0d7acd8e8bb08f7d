/*
 * Keeps one UnitLifetime that start-up starts, shut-down stops and Started reads.
 */
#include "LibRoutines.h"

#include "SysInit.h"

namespace LibRoutines {
namespace {
SysInit::UnitLifetime lifetime;
} // namespace

void Initialization() { lifetime.Start(); }
void Finalization() { lifetime.Stop(); }
bool Started() { return lifetime.Started(); }
} // namespace LibRoutines
