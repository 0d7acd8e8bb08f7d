#pragma once

#include "ButtonFlat.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Lum_msg.h"
#include "Menus.h"
#include "StdCtrls.h"

class TClientDataSet;

// The standard filter dialog: the screen-code label, the filter area at the
// left, the side panel with the confirm button, and the message catalogue.
// A derived dialog's description adds its controls to grbFiltroPadrao.
class TfrmFiltroPadrao : public TForm
{
public:
    explicit TfrmFiltroPadrao(TComponent *AOwner);

    TLabel *lblCodTela;
    TGroupBox *grbFiltroPadrao;
    TPanel *panMenu;
    TPanel *panBotoes;
    TButtonFlat *sbtConfirma;
    TButtonFlat *sbtCancela;
    TMessages *msgPadrao;
    TPopupMenu *ppmOpcoes;
    TPopupMenu *PopupMenu1;
    TClientDataSet *cdsCarregaOpcoes;

    // Bound by name in this description; a derived dialog's method of the same
    // name takes the place of these.
    virtual void FormClose(TObject *Sender, TCloseAction &Action);
    virtual void FormActivate(TObject *Sender);
};
