#include "QrReports.h"

#include "SysInit.h"

namespace QrReports {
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
} // namespace QrReports
