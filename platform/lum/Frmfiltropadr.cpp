/*
 * Builds the base filter dialog in code and wires its closing, keyboard and first focus. Enter and
 * Esc are turned into clicks on the two buttons, so keyboard and mouse take the same path. The
 * cancel button closes the form here, while the confirm button gets no handler in this
 * constructor. Closing only hides the form, and activation puts the focus on the first usable
 * control of the filter area.
 */
#include "Frmfiltropadr.h"

#include "DBClient.h"
#include "Glyphs.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace {

// Enter confirms the dialog and Esc closes it without confirming, wherever
// the focus is, unless the focused control takes the key itself.
class DialogKeys : public QObject
{
public:
    DialogKeys(QWidget *window, TButtonFlat *confirm, TButtonFlat *cancel)
        : QObject(window), m_confirm(confirm), m_cancel(cancel)
    {
        // One filter on the window is enough: Qt passes a key press that the focused control
        // ignores up through its parents.
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // The numeric keypad's Enter carries the keypad modifier, so that one is let through.
        // Shift, Ctrl or Alt with the key leaves it alone.
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            m_confirm->Click();
        else if (key->key() == Qt::Key_Escape)
            m_cancel->Click();
        else
            return false;
        return true;
    }

private:
    TButtonFlat *m_confirm;
    TButtonFlat *m_cancel;
};

} // namespace

TfrmFiltroPadrao::TfrmFiltroPadrao(TComponent *AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("frmFiltroPadrao"));
    SetCaption(QStringLiteral("Filtro"));
    SetFormStyle(fsNormal);
    SetPosition(poDesigned);
    SetClientSize(394, 179);

    // The sizes add up to the client width, 339 + 55 = 394; the side panel then holds the right
    // edge and the group box fills the rest.
    grbFiltroPadrao = NewControl<TGroupBox>(this, this, "grbFiltroPadrao", 0, 0, 339, 179);
    grbFiltroPadrao->SetAlign(alClient);
    panMenu = NewControl<TPanel>(this, this, "panMenu", 339, 0, 55, 179);
    panMenu->SetAlign(alRight);

    lblCodTela = NewControl<TLabel>(this, panMenu, "lblCodTela", 2, 160, 52, 13);
    lblCodTela->SetAutoSize(false);
    TFont codeFont;
    codeFont.Height = -9;
    lblCodTela->SetFont(codeFont);

    panBotoes = NewControl<TPanel>(this, panMenu, "panBotoes", 4, 4, 47, 60);
    panBotoes->SetBevelOuter(bvNone);
    sbtConfirma = NewControl<TButtonFlat>(this, panBotoes, "sbtConfirma", 2, 2, 43, 26);
    sbtConfirma->SetGlyph(Glyphs::Confirmar(), 2);
    sbtConfirma->SetHint(QStringLiteral("Confirmar"));
    sbtCancela = NewControl<TButtonFlat>(this, panBotoes, "sbtCancela", 2, 31, 43, 26);
    sbtCancela->SetGlyph(Glyphs::Cancelar(), 2);
    sbtCancela->SetHint(QStringLiteral("Fechar sem confirmar"));
    sbtCancela->OnClick = [this](TObject *) { Close(); };

    msgPadrao = NewComponent<TMessages>(this, "msgPadrao");
    ppmOpcoes = NewComponent<TPopupMenu>(this, "ppmOpcoes");
    PopupMenu1 = NewComponent<TPopupMenu>(this, "PopupMenu1");
    cdsCarregaOpcoes = NewComponent<TClientDataSet>(this, "cdsCarregaOpcoes");

    // Must follow the creation of both buttons, whose pointers it keeps. The window owns the
    // filter and deletes it.
    new DialogKeys(Widget(), sbtConfirma, sbtCancela);

    // The calls are virtual and made when the event fires, so a derived dialog's override runs
    // although the wiring is done here.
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
    // The focus chain is a ring that follows tab order. The walk ends at the first widget outside
    // the group box, or back at the box itself, and then leaves the focus where it was.
    for (QWidget *w = area->nextInFocusChain(); w != area && area->isAncestorOf(w); w = w->nextInFocusChain())
        if (w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
}
