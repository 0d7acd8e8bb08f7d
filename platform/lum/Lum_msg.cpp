/*
 * Returns the text of the first "key|text" line that matches; the "|" in the prefix keeps "A1"
 * from matching "A10|text".
 */
#include "Lum_msg.h"

#include "SysUtils.h"

TMessages::TMessages(TComponent *AOwner) : TComponent(AOwner) {}

AnsiString TMessages::Msg(const AnsiString &key) const
{
    const QString prefix = key.toQString() + QLatin1Char('|');
    for (const QString &line : m_lines)
        if (line.startsWith(prefix))
            return AnsiString(line.mid(prefix.size()));
    throw Exception(QStringLiteral("Mensagem \"%1\" não cadastrada em %2.").arg(key.toQString(), Name()));
}
