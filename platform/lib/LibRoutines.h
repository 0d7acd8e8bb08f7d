#pragma once

// The one unit of the general routines package. The module calls nothing in it; it only takes
// part in start-up and shut-down like every required package.
namespace LibRoutines {
void Initialization();
void Finalization();
bool Started();
} // namespace LibRoutines
