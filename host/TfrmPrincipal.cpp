/*
 * Builds the main window in the constructor: the menu first, then an MDI area that fills the
 * client widget and is handed to Application. Menu clicks come back through lambdas, one running
 * the callback the host sets, the other closing the form. ShowFitted is called afterwards and
 * compares the form's bounds with the screen it is on.
 */
#include "TfrmPrincipal.h"

#include <QLayout>
#include <QMdiArea>
#include <QScreen>
#include <QVBoxLayout>

TfrmPrincipal::TfrmPrincipal(TComponent *AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("frmPrincipal"));
    SetCaption(QStringLiteral("Sistema de Gestão de Serviços"));
    SetFormStyle(fsMDIForm);
    // Room for the screens at their designed places: the query screen's
    // frame reaches 1280 pixels across and 580 down in the MDI area.
    SetBounds(40, 40, 1300, 720);

    mnuPrincipal = NewComponent<TMainMenu>(this, "mnuPrincipal");
    mnuArquivo = NewMenuItem(this, "mnuArquivo", "&Arquivo");
    mnuSair = NewMenuItem(this, "mnuSair", "&Sair", mnuArquivo);
    mnuConsultas = NewMenuItem(this, "mnuConsultas", "&Consultas");
    mnuConsultaCHT = NewMenuItem(this, "mnuConsultaCHT", "Consulta de &CHT", mnuConsultas);
    mnuPrincipal->Add(mnuArquivo);
    mnuPrincipal->Add(mnuConsultas);
    SetMenu(mnuPrincipal);

    m_mdiArea = new QMdiArea(ClientWidget());
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto layout = new QVBoxLayout(ClientWidget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_mdiArea);
    Application->SetMdiArea(m_mdiArea);

    // The callback is tested at click time, so the host may set it after construction; while it is
    // empty the click does nothing.
    mnuConsultaCHT->OnClick = [this](TObject *) {
        if (OnOpenConsultaCHT)
            OnOpenConsultaCHT();
    };
    mnuSair->OnClick = [this](TObject *) { Close(); };
}

void TfrmPrincipal::ShowFitted()
{
    Show();
    const QScreen *screen = Widget()->screen();
    // At the designed bounds the right edge lies at 40 + 1300 = 1340, so a display 1280 pixels
    // wide gets the window maximised.
    if (screen && !screen->availableGeometry().contains(QRect(Left(), Top(), Width(), Height())))
        SetWindowState(wsMaximized);
}
