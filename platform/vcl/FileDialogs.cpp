/*
 * Asks for a save path through the process-wide chooser when one is set, and otherwise through a
 * modal file dialog over the active window.
 */
#include "FileDialogs.h"

#include <QApplication>
#include <QFileDialog>

namespace FileDialogs {

namespace {
Chooser g_saveChooser;
} // namespace

void SetSaveChooser(Chooser chooser)
{
    g_saveChooser = std::move(chooser);
}

QString SaveFileName(const QString &title, const QString &suggested, const QString &filter)
{
    if (g_saveChooser)
        return g_saveChooser(title, suggested, filter);
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, suggested, filter);
}

} // namespace FileDialogs
