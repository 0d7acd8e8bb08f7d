#pragma once

// The one unit of the management package. The module calls nothing in it; it only takes
// part in start-up and shut-down like every required package.
namespace GerCommon {
void Initialization();
void Finalization();
bool Started();
} // namespace GerCommon
