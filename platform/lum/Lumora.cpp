#include "Lumora.h"

namespace Lumora {
namespace {
AnsiString serverHost("127.0.0.1");
int serverPort = 7199;
} // namespace

AnsiString WebURL() { return serverHost; }
int WebPort() { return serverPort; }

void SetServerAddress(const AnsiString &host, int port)
{
    serverHost = host;
    serverPort = port;
}
} // namespace Lumora
