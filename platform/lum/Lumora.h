#pragma once

#include "AnsiString.h"

// Where the application server is: the host sets it from its settings at
// start-up; connections read it at every connect. Reading an address that is
// not set raises.
namespace Lumora {
AnsiString WebURL();
int WebPort();
void SetServerAddress(const AnsiString &host, int port);
} // namespace Lumora
