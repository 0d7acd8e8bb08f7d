/*
 * Keeps one QPrinter for the application and lets both dialogs edit it, so what the user picks in
 * one is seen by the other and by whoever prints next.
 */
#include "Printers.h"

#include <QApplication>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace Printers {
// Listings are wide: landscape A4 until the user sets up another page.
QPrinter &Printer()
{
    static QPrinter printer(QPrinter::HighResolution);
    // The initialiser runs on the first call alone; setting the layout on later calls would undo
    // the user's page set-up.
    [[maybe_unused]] static const bool laidOut = [] {
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                          QPageLayout::Millimeter));
        return true;
    }();
    return printer;
}
} // namespace Printers

bool TPrintDialog::Execute()
{
    QPrintDialog dialog(&Printers::Printer(), QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}

bool TPrinterSetupDialog::Execute()
{
    QPageSetupDialog dialog(&Printers::Printer(), QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}
