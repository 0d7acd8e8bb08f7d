#include "Lumora.h"

#include "SysUtils.h"

namespace Lumora {
namespace {
AnsiString serverHost("127.0.0.1");
int serverPort = 7199;
} // namespace

// An address that was never configured is an error the user can act on, not
// a connection attempt to nowhere.
AnsiString WebURL()
{
    if (serverHost.IsEmpty())
        throw Exception(QStringLiteral("O endereço do servidor de aplicação não está configurado."));
    return serverHost;
}

int WebPort()
{
    if (serverPort <= 0 || serverPort > 65535)
        throw Exception(QStringLiteral("A porta do servidor de aplicação não está configurada."));
    return serverPort;
}

void SetServerAddress(const AnsiString &host, int port)
{
    serverHost = host;
    serverPort = port;
}
} // namespace Lumora
