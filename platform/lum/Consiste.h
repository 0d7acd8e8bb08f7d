#pragma once

#include "AnsiString.h"
#include "Variant.h"

#include <QString>

namespace Consiste {

// Shows the text as an error. With `abort` true it then abandons the current
// user action by raising EAbort, which the default error display ignores.
void MensErro(const AnsiString &text, bool abort);

// True when the text holds nothing but blanks and the date and time mask's
// separators, so an edit with an empty mask ("  /  /    ") counts as empty.
bool EmptyString(const QString &text);
bool EmptyString(const AnsiString &text);

// Turns the application server's reply into the data packet to load. A good
// reply is a byte array holding a data packet with at least `minimumRows`
// rows. A bad one raises EServerReply when `raiseOnError` is set, and yields
// a Null variant otherwise.
Variant CheckResultServ(const Variant &reply, bool raiseOnError, int minimumRows);

class EServerReply : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EServerReply"); }
};

} // namespace Consiste
