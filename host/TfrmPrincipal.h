#pragma once

#include "Forms.h"
#include "Menus.h"

class QMdiArea;

// The host's main window: the menu that opens the modules' screens and the
// multiple-document area the screens open in.
class TfrmPrincipal : public TForm
{
public:
    explicit TfrmPrincipal(TComponent *AOwner);

    // Shows the window at its designed place, or maximised where the display
    // is too small for that; the MDI area scrolls to what still does not fit.
    void ShowFitted();

    // Run by the menu entry "Consulta de CHT".
    std::function<void()> OnOpenConsultaCHT;

    TMainMenu *mnuPrincipal;
    TMenuItem *mnuConsultas;
    TMenuItem *mnuConsultaCHT;
    TMenuItem *mnuArquivo;
    TMenuItem *mnuSair;

private:
    QMdiArea *m_mdiArea;
};
