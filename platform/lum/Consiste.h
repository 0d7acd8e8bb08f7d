#pragma once

#include "AnsiString.h"

#include <QString>

namespace Consiste {

// Shows the text as an error. With `abort` true it then abandons the current
// user action by raising EAbort, which the default error display ignores.
void MensErro(const AnsiString &text, bool abort);

// True when the text holds nothing but blanks and the date and time mask's
// separators, so an edit with an empty mask ("  /  /    ") counts as empty.
bool EmptyString(const QString &text);
bool EmptyString(const AnsiString &text);

} // namespace Consiste
