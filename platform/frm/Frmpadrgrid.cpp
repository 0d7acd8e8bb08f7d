#include "Frmpadrgrid.h"

#include "DB.h"
#include "Dialogs.h"
#include "Glyphs.h"
#include "GridListing.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>

namespace {

TButtonFlat *toolButton(TComponent *owner, TWinControl *bar, const char *name, int left, const QPixmap &glyph,
                        const char *hint)
{
    auto button = NewControl<TButtonFlat>(owner, bar, name, left, 4, 34, 23);
    button->SetGlyph(glyph, 2);
    button->SetHint(QString::fromUtf8(hint));
    button->SetShowHint(true);
    return button;
}

} // namespace

TfrmPadraoGrid::TfrmPadraoGrid(TComponent *AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("frmPadraoGrid"));
    SetFormStyle(fsMDIChild);
    SetBounds(0, 0, 800, 410);

    mnuMenu = NewComponent<TMainMenu>(this, "mnuMenu");
    mnuOperacao = NewMenuItem(this, "mnuOperacao", "&Operação");
    mnuListagem = NewMenuItem(this, "mnuListagem", "&Listagem", mnuOperacao);
    mnuConfigImpressora = NewMenuItem(this, "mnuConfigImpressora", "&Configurar Impressora", mnuOperacao);
    mnuManutencao = NewMenuItem(this, "mnuManutencao", "&Manutenção");
    mnuIncluir = NewMenuItem(this, "mnuIncluir", "&Incluir", mnuManutencao);
    mnuAlterar = NewMenuItem(this, "mnuAlterar", "&Alterar", mnuManutencao);
    mnuExcluir = NewMenuItem(this, "mnuExcluir", "&Excluir", mnuManutencao);
    mnuCancelar = NewMenuItem(this, "mnuCancelar", "&Cancelar", mnuManutencao);
    mnuConfirmar = NewMenuItem(this, "mnuConfirmar", "C&onfirmar", mnuManutencao);
    mnuMenu->Add(mnuOperacao);
    mnuMenu->Add(mnuManutencao);
    SetMenu(mnuMenu);

    panMenu = NewControl<TPanel>(this, this, "panMenu", 0, 0, 792, 28);
    panMenu->SetAlign(alTop);
    sbtVerificar = toolButton(this, panMenu, "sbtVerificar", 4, Glyphs::Verificar(), "Consultar novamente");
    sbtVisualizar = toolButton(this, panMenu, "sbtVisualizar", 40, Glyphs::Visualizar(), "Visualizar impressão");
    sbtVisualizar->SetEnabled(false);
    sbtImprimir = toolButton(this, panMenu, "sbtImprimir", 76, Glyphs::Imprimir(), "Imprimir");
    sbtAjuda = toolButton(this, panMenu, "sbtAjuda", 112, Glyphs::Ajuda(), "Ajuda");
    sbtFechar = toolButton(this, panMenu, "sbtFechar", 148, Glyphs::Fechar(), "Fechar");
    lblCodTela = NewControl<TLabel>(this, panMenu, "lblCodTela", 700, 9, 60, 13);
    lblCodTela->SetAutoSize(false);

    panNavigator = NewControl<TPanel>(this, this, "panNavigator", 0, 346, 792, 30);
    panNavigator->SetAlign(alBottom);
    dbnPadrao = NewControl<TDBNavigator>(this, panNavigator, "dbnPadrao", 4, 3, 120, 24);
    dbtNome = NewControl<TDBText>(this, panNavigator, "dbtNome", 132, 8, 600, 13);

    pgcPadrao = NewControl<TPageControl>(this, this, "pgcPadrao", 0, 28, 792, 318);
    pgcPadrao->SetAlign(alClient);
    tshPadrao = NewComponent<TTabSheet>(this, "tshPadrao");
    tshPadrao->SetPageControl(pgcPadrao);
    tshPadrao->SetCaption(QStringLiteral("Consulta"));
    panDbgPadrao = NewControl<TPanel>(this, tshPadrao, "panDbgPadrao", 0, 0, 784, 308);
    panDbgPadrao->SetAlign(alClient);
    panDbgPadrao->SetBorderWidth(2);
    scbFolhaDados = NewControl<TScrollBox>(this, panDbgPadrao, "scbFolhaDados", 3, 3, 778, 302);
    scbFolhaDados->SetAlign(alClient);
    scbFolhaDados->SetBorderStyle(bsNone);
    dbgPadrao = NewControl<TDBGrid>(this, scbFolhaDados, "dbgPadrao", 0, 0, 778, 236);
    dbgPadrao->SetAlign(alClient);

    dtsPadrao = NewComponent<TDataSource>(this, "dtsPadrao");
    dbgPadrao->SetDataSource(dtsPadrao);
    dbtNome->SetDataSource(dtsPadrao);
    dbnPadrao->SetDataSource(dtsPadrao);
    msgPadrao = NewComponent<TMessages>(this, "msgPadrao");
    msgMensagensPadroes = NewComponent<TMessages>(this, "msgMensagensPadroes");
    msgMensagensPadroes->SetMessages({QStringLiteral("Ajuda|Não há ajuda cadastrada para a tela %1.")});
    psdConfigurar = NewComponent<TPrinterSetupDialog>(this, "psdConfigurar");
    prdImprimir = NewComponent<TPrintDialog>(this, "prdImprimir");
    pmnNavegar = NewComponent<TPopupMenu>(this, "pmnNavegar");

    OnCreate = [this](TObject *Sender) { FormCreate(Sender); };
    OnClose = [this](TObject *Sender, TCloseAction &Action) { FormClose(Sender, Action); };
    dtsPadrao->OnStateChange = [this](TObject *Sender) { dtsPadraoStateChange(Sender); };
    sbtVerificar->OnClick = [this](TObject *Sender) { sbtVerificarClick(Sender); };
    sbtFechar->OnClick = [this](TObject *) { Close(); };
    sbtImprimir->OnClick = [this](TObject *) { printListing(); };
    mnuListagem->OnClick = [this](TObject *) { printListing(); };
    sbtVisualizar->OnClick = [this](TObject *) { previewListing(); };
    mnuConfigImpressora->OnClick = [this](TObject *) { setUpPrinter(); };
    sbtAjuda->OnClick = [this](TObject *) {
        Dialogs::ShowMessage(Dialogs::MessageKind::Information,
                             msgMensagensPadroes->Msg("Ajuda").toQString().arg(lblCodTela->Caption()));
    };
}

TControl *TfrmPadraoGrid::OutputControl(int index) const
{
    return index == 0 ? static_cast<TControl *>(sbtImprimir) : sbtVisualizar;
}

TMenuItem *TfrmPadraoGrid::OutputMenuItem(int index) const
{
    return index == 0 ? mnuListagem : mnuConfigImpressora;
}

// Starts on the data page, with the grid taking the keyboard.
void TfrmPadraoGrid::FormCreate(TObject *)
{
    pgcPadrao->SetActivePage(tshPadrao);
    dbgPadrao->SetFocus();
}

void TfrmPadraoGrid::FormClose(TObject *, TCloseAction &Action)
{
    Action = caHide;
}

void TfrmPadraoGrid::dtsPadraoStateChange(TObject *)
{
    const bool hasRows = dtsPadrao->DataSet() && !dtsPadrao->DataSet()->IsEmpty();
    for (int i = 0; i < 2; ++i) {
        OutputControl(i)->SetEnabled(hasRows);
        OutputMenuItem(i)->SetEnabled(hasRows);
    }
}

QString TfrmPadraoGrid::listingHtml() const
{
    return GridListing::Html(Caption() + QStringLiteral(" - ") + lblCodTela->Caption(), *dbgPadrao);
}

void TfrmPadraoGrid::printListing()
{
    if (!prdImprimir->Execute())
        return;
    QTextDocument listing;
    listing.setHtml(listingHtml());
    listing.print(&Printers::Printer());
}

void TfrmPadraoGrid::previewListing()
{
    QPrintPreviewDialog preview(&Printers::Printer(), Widget());
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [this](QPrinter *printer) {
        QTextDocument listing;
        listing.setHtml(listingHtml());
        listing.print(printer);
    });
    preview.exec();
}

void TfrmPadraoGrid::setUpPrinter()
{
    psdConfigurar->Execute();
}

// The standard screen has no query of its own to repeat: it shows the rows
// it holds again from the first.
void TfrmPadraoGrid::sbtVerificarClick(TObject *)
{
    if (TDataSet *set = dtsPadrao->DataSet(); set && set->Active())
        set->First();
}
