#pragma once

#include "Classes.h"

class QPrinter;

namespace Printers {
// The application's printer, chosen and set up through the dialogs below.
QPrinter &Printer();
} // namespace Printers

// The print dialog: the user picks the printer and the copies.
class TPrintDialog : public TComponent
{
public:
    using TComponent::TComponent;
    // False when the user cancels.
    bool Execute();
};

// The printer set-up dialog: paper, orientation, margins.
class TPrinterSetupDialog : public TComponent
{
public:
    using TComponent::TComponent;
    bool Execute();
};
