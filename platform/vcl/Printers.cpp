#include "Printers.h"

#include <QApplication>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace Printers {
QPrinter &Printer()
{
    static QPrinter printer(QPrinter::HighResolution);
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
