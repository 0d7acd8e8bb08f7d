#include "Frmfiltropadr.h"

#include "DBClient.h"
#include "Glyphs.h"

#include <QWidget>

TfrmFiltroPadrao::TfrmFiltroPadrao(TComponent *AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("frmFiltroPadrao"));
    SetCaption(QStringLiteral("Filtro"));
    SetFormStyle(fsNormal);
    SetPosition(poDesigned);
    SetClientSize(394, 179);

    grbFiltroPadrao = new TGroupBox(this);
    grbFiltroPadrao->SetName(QStringLiteral("grbFiltroPadrao"));
    grbFiltroPadrao->SetParent(this);
    grbFiltroPadrao->SetBounds(0, 0, 339, 179);
    grbFiltroPadrao->SetAlign(alClient);

    panMenu = new TPanel(this);
    panMenu->SetName(QStringLiteral("panMenu"));
    panMenu->SetParent(this);
    panMenu->SetBounds(339, 0, 55, 179);
    panMenu->SetAlign(alRight);

    lblCodTela = new TLabel(this);
    lblCodTela->SetName(QStringLiteral("lblCodTela"));
    lblCodTela->SetParent(panMenu);
    lblCodTela->SetAutoSize(false);
    lblCodTela->SetBounds(2, 160, 52, 13);
    TFont codeFont;
    codeFont.Height = -9;
    lblCodTela->SetFont(codeFont);

    panBotoes = new TPanel(this);
    panBotoes->SetName(QStringLiteral("panBotoes"));
    panBotoes->SetParent(panMenu);
    panBotoes->SetBounds(4, 4, 47, 60);
    panBotoes->SetBevelOuter(bvNone);

    sbtConfirma = new TButtonFlat(this);
    sbtConfirma->SetName(QStringLiteral("sbtConfirma"));
    sbtConfirma->SetParent(panBotoes);
    sbtConfirma->SetBounds(2, 2, 43, 26);
    sbtConfirma->SetGlyph(Glyphs::Confirmar(), 2);
    sbtConfirma->SetHint(QStringLiteral("Confirmar"));

    sbtCancela = new TButtonFlat(this);
    sbtCancela->SetName(QStringLiteral("sbtCancela"));
    sbtCancela->SetParent(panBotoes);
    sbtCancela->SetBounds(2, 31, 43, 26);
    sbtCancela->SetGlyph(Glyphs::Cancelar(), 2);
    sbtCancela->SetHint(QStringLiteral("Fechar sem confirmar"));
    sbtCancela->OnClick = [this](TObject *) { Close(); };

    msgPadrao = new TMessages(this);
    msgPadrao->SetName(QStringLiteral("msgPadrao"));
    ppmOpcoes = new TPopupMenu(this);
    ppmOpcoes->SetName(QStringLiteral("ppmOpcoes"));
    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName(QStringLiteral("PopupMenu1"));
    cdsCarregaOpcoes = new TClientDataSet(this);
    cdsCarregaOpcoes->SetName(QStringLiteral("cdsCarregaOpcoes"));

    OnClose = [this](TObject *Sender, TCloseAction &Action) { FormClose(Sender, Action); };
    OnActivate = [this](TObject *Sender) { FormActivate(Sender); };
}

void TfrmFiltroPadrao::FormClose(TObject *, TCloseAction &Action)
{
    Action = caHide;
}

// Starts the user in the filter area.
void TfrmFiltroPadrao::FormActivate(TObject *)
{
    QWidget *area = grbFiltroPadrao->Widget();
    for (QWidget *w = area->nextInFocusChain(); w != area && area->isAncestorOf(w); w = w->nextInFocusChain())
        if (w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
}
