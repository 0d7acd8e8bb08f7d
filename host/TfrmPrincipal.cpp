#include "TfrmPrincipal.h"

#include <QLayout>
#include <QMdiArea>
#include <QVBoxLayout>

namespace {
TMenuItem *newItem(TComponent *owner, const QString &name, const QString &caption)
{
    auto item = new TMenuItem(owner);
    item->SetName(name);
    item->SetCaption(caption);
    return item;
}
} // namespace

TfrmPrincipal::TfrmPrincipal(TComponent *AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("frmPrincipal"));
    SetCaption(QStringLiteral("Sistema de Gestão de Serviços"));
    SetFormStyle(fsMDIForm);
    SetBounds(40, 40, 1100, 720);

    mnuPrincipal = new TMainMenu(this);
    mnuPrincipal->SetName(QStringLiteral("mnuPrincipal"));
    mnuArquivo = newItem(this, QStringLiteral("mnuArquivo"), QStringLiteral("&Arquivo"));
    mnuSair = newItem(this, QStringLiteral("mnuSair"), QStringLiteral("&Sair"));
    mnuConsultas = newItem(this, QStringLiteral("mnuConsultas"), QStringLiteral("&Consultas"));
    mnuConsultaCHT = newItem(this, QStringLiteral("mnuConsultaCHT"), QStringLiteral("Consulta de &CHT"));
    mnuArquivo->Add(mnuSair);
    mnuConsultas->Add(mnuConsultaCHT);
    mnuPrincipal->Add(mnuArquivo);
    mnuPrincipal->Add(mnuConsultas);
    SetMenu(mnuPrincipal);

    m_mdiArea = new QMdiArea(ClientWidget());
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    auto layout = new QVBoxLayout(ClientWidget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_mdiArea);
    Application->SetMdiArea(m_mdiArea);

    mnuConsultaCHT->OnClick = [this](TObject *) {
        if (OnOpenConsultaCHT)
            OnOpenConsultaCHT();
    };
    mnuSair->OnClick = [this](TObject *) { Close(); };
}
