#pragma once

#include <QString>

#include <functional>

// The "save as" question goes through one replaceable chooser, so tests
// name the file instead of typing it into a dialog.
namespace FileDialogs {

// Returns the chosen path, or an empty text when the user cancels.
using Chooser = std::function<QString(const QString &title, const QString &suggested, const QString &filter)>;

// An empty chooser restores the default, a modal file dialog.
void SetSaveChooser(Chooser chooser);
QString SaveFileName(const QString &title, const QString &suggested, const QString &filter);

} // namespace FileDialogs
