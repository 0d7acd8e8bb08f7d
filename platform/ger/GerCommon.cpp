#include "GerCommon.h"

#include "SysInit.h"

namespace GerCommon {
namespace {
int startupCounter = 0;
bool started = false;
} // namespace

void Initialization()
{
    if (SysInit::UnitStarting(startupCounter))
        started = true;
}

void Finalization()
{
    if (SysInit::UnitStopping(startupCounter))
        started = false;
}

bool Started() { return started; }
} // namespace GerCommon
