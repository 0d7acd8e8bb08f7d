#include "Consiste.h"

#include "Dialogs.h"
#include "SysUtils.h"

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

} // namespace Consiste
