#pragma once

#include <QLocale>

// Qt's own translations (Debian's qt6-translations-l10n) for the host's
// locale, so that standard buttons and the print, page set-up and file
// dialogs speak the user's language. False when none is installed for it:
// the host then goes on in Qt's English.
namespace QtTranslations {
bool Install(const QLocale &locale);
} // namespace QtTranslations
