#pragma once

#include "Menus.h"

// The library's menu entry class; it behaves as the platform's own.
namespace Newmenus {
using TMenuItem = ::TMenuItem;
} // namespace Newmenus
