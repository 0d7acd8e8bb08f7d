#pragma once

// The one unit of the report package. The module calls nothing in it; it only takes
// part in start-up and shut-down like every required package.
namespace QrReports {
void Initialization();
void Finalization();
bool Started();
} // namespace QrReports
