/*
 * Checks what comes in from the user and the application server: texts for emptiness, replies for
 * a readable packet with enough rows. CheckResultServ turns the fault text from replyFault into an
 * exception or a Null variant.
 */
#include "Consiste.h"

#include "DataPacketReader.h"
#include "Dialogs.h"
#include "SysUtils.h"

namespace Consiste {

void MensErro(const AnsiString &text, bool abort)
{
    Dialogs::ShowMessage(Dialogs::MessageKind::Error, text.toQString());
    if (abort)
        SysUtils::Abort();
}

// A text of no characters is empty too, while "12/  /" is not, as its digits count.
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
    // A Null reply stops here too, as it is no byte array.
    if (reply.VarType() != varArrayOfByte)
        return QStringLiteral("a resposta não contém um pacote de dados");
    int rows = 0;
    try {
        // Reads the header and the columns only; loading checks the rows.
        rows = Wire::DataPacket::Reader(reply.toByteArray()).rowCount();
    } catch (const Wire::DataPacket::EDataPacket &) {
        return QStringLiteral("o pacote de dados recebido não é reconhecido");
    }
    // With a minimum of 0, a packet without rows is accepted.
    if (rows < minimumRows)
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
