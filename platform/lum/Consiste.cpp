#include "Consiste.h"

#include "DataPacket.h"
#include "Dialogs.h"
#include "SysUtils.h"

#include <QtEndian>

namespace Consiste {

void MensErro(const AnsiString &text, bool abort)
{
    Dialogs::ShowMessage(Dialogs::MessageKind::Error, text.toQString());
    if (abort)
        SysUtils::Abort();
}

bool EmptyString(const QString &text)
{
    for (QChar c : text)
        if (!c.isSpace() && c != QLatin1Char('/') && c != QLatin1Char(':'))
            return false;
    return true;
}

bool EmptyString(const AnsiString &text)
{
    return EmptyString(text.toQString());
}

namespace {

// Why the reply is not a usable packet, or an empty text when it is.
QString replyFault(const Variant &reply, int minimumRows)
{
    if (reply.VarType() != varArrayOfByte)
        return QStringLiteral("a resposta não contém um pacote de dados");
    const QByteArray bytes = reply.toByteArray();
    if (bytes.size() < DataPacket::HeaderSize || !bytes.startsWith(QByteArrayView(DataPacket::Magic, 4)))
        return QStringLiteral("o pacote de dados recebido não é reconhecido");
    // The row count stands in the fixed header (docs/packet.md).
    const auto rows = qFromLittleEndian<quint32>(bytes.constData() + 8);
    if (rows < quint32(qMax(0, minimumRows)))
        return QStringLiteral("a consulta não retornou o mínimo de %1 registro(s)").arg(minimumRows);
    return {};
}

} // namespace

Variant CheckResultServ(const Variant &reply, bool raiseOnError, int minimumRows)
{
    const QString fault = replyFault(reply, minimumRows);
    if (fault.isEmpty())
        return reply;
    if (raiseOnError)
        throw EServerReply(QStringLiteral("Resposta inválida do servidor de aplicação: %1.").arg(fault));
    return Variant::Null();
}

} // namespace Consiste
