/*
 * Builds a data grid screen and turns what the grid shows into print, preview, PDF, CSV or XLSX.
 * The constructor creates the controls, ties them to dtsPadrao and then sets the handlers. Output
 * starts from OutputDocument(), which describes the grid as it stands at that moment; for paper
 * and PDF a Listing lays that document out on the printer's current page layout, while CSV and
 * XLSX take the document directly. Two paths switch commands by whether there are rows: the
 * state-change handler for printing and preview, a data link for the export entries.
 */
#include "Frmpadrgrid.h"

#include "DB.h"
#include "Dialogs.h"
#include "FileDialogs.h"
#include "Glyphs.h"
#include "GridExport.h"
#include "Listing.h"
#include "ListingPreview.h"
#include "Progress.h"

#include <QDate>
#include <QDir>
#include <QPainter>
#include <QPrinter>
#include <QStandardPaths>

namespace {

// The form owns the button while the bar is its visual parent. Top and size are fixed, so callers
// choose just the left edge; steps of 36 leave 2 pixels between buttons 34 wide.
TButtonFlat *toolButton(TComponent *owner, TWinControl *bar, const char *name, int left, const QPixmap &glyph,
                        const char *hint)
{
    auto button = NewControl<TButtonFlat>(owner, bar, name, left, 4, 34, 23);
    button->SetGlyph(glyph, 2);
    // Hints come in as UTF-8 literals with accented letters, so they are decoded explicitly.
    button->SetHint(QString::fromUtf8(hint));
    button->SetShowHint(true);
    return button;
}

} // namespace

// Keeps the export entries in step with the rows: there is nothing to export
// from an empty set.
class TfrmPadraoGrid::ExportEntries : public TDataLink
{
public:
    // Attaching needs form.dtsPadrao to exist, and follow() dereferences the three export entries,
    // so the form creates this link after all of them.
    explicit ExportEntries(TfrmPadraoGrid &form) : m_form(form) { SetDataSource(form.dtsPadrao); }

private:
    void ActiveChanged() override { follow(); }
    void DataSetChanged() override { follow(); }
    // Recomputes the state from scratch on either notification, so the order in which they arrive
    // does not matter. No data set counts as no rows.
    void follow()
    {
        const bool hasRows = DataSet() && !DataSet()->IsEmpty();
        for (TMenuItem *item : {m_form.mnuExportarPDF, m_form.mnuExportarCSV, m_form.mnuExportarXLSX})
            item->SetEnabled(hasRows);
    }

    // The form holds this link through m_exportEntries, so the reference cannot outlive the form.
    TfrmPadraoGrid &m_form;
};

TfrmPadraoGrid::TfrmPadraoGrid(TComponent *AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("frmPadraoGrid"));
    SetFormStyle(fsMDIChild);
    SetBounds(0, 0, 800, 410);

    mnuMenu = NewComponent<TMainMenu>(this, "mnuMenu");
    mnuOperacao = NewMenuItem(this, "mnuOperacao", "&Operação");
    mnuListagem = NewMenuItem(this, "mnuListagem", "&Listagem", mnuOperacao);
    mnuConfigImpressora = NewMenuItem(this, "mnuConfigImpressora", "&Configurar Impressora", mnuOperacao);
    mnuLinhaExportar = NewMenuItem(this, "mnuLinhaExportar", "-", mnuOperacao);
    mnuExportarPDF = NewMenuItem(this, "mnuExportarPDF", "Salvar listagem em &PDF…", mnuOperacao);
    mnuExportarCSV = NewMenuItem(this, "mnuExportarCSV", "Exportar para C&SV…", mnuOperacao);
    mnuExportarXLSX = NewMenuItem(this, "mnuExportarXLSX", "Exportar para &XLSX…", mnuOperacao);
    mnuManutencao = NewMenuItem(this, "mnuManutencao", "&Manutenção");
    mnuIncluir = NewMenuItem(this, "mnuIncluir", "&Incluir", mnuManutencao);
    mnuAlterar = NewMenuItem(this, "mnuAlterar", "&Alterar", mnuManutencao);
    mnuExcluir = NewMenuItem(this, "mnuExcluir", "&Excluir", mnuManutencao);
    mnuCancelar = NewMenuItem(this, "mnuCancelar", "&Cancelar", mnuManutencao);
    mnuConfirmar = NewMenuItem(this, "mnuConfirmar", "C&onfirmar", mnuManutencao);
    mnuMenu->Add(mnuOperacao);
    mnuMenu->Add(mnuManutencao);
    SetMenu(mnuMenu);

    // The three bands meet without gaps: the tool bar takes 0 to 28, the page control 28 to 346
    // (28 + 318), and the navigator bar 346 to 376.
    panMenu = NewControl<TPanel>(this, this, "panMenu", 0, 0, 792, 28);
    panMenu->SetAlign(alTop);
    sbtVerificar = toolButton(this, panMenu, "sbtVerificar", 4, Glyphs::Verificar(), "Consultar novamente");
    sbtVisualizar = toolButton(this, panMenu, "sbtVisualizar", 40, Glyphs::Visualizar(), "Visualizar impressão");
    sbtVisualizar->SetEnabled(false);
    sbtImprimir = toolButton(this, panMenu, "sbtImprimir", 76, Glyphs::Imprimir(), "Imprimir");
    sbtAjuda = toolButton(this, panMenu, "sbtAjuda", 112, Glyphs::Ajuda(), "Ajuda");
    sbtFechar = toolButton(this, panMenu, "sbtFechar", 148, Glyphs::Fechar(), "Fechar");
    // This caption is the screen's code wherever one is needed: in the help message, in the output
    // document and in the suggested file name.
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
    dbgPadrao->SetTitleSort(true);
    dbgPadrao->SetFindEnabled(true);

    // Grid, name text and navigator share this one source, so pointing it at another data set
    // moves them together, along with the output commands that read it.
    dtsPadrao = NewComponent<TDataSource>(this, "dtsPadrao");
    dbgPadrao->SetDataSource(dtsPadrao);
    dbtNome->SetDataSource(dtsPadrao);
    dbnPadrao->SetDataSource(dtsPadrao);
    msgPadrao = NewComponent<TMessages>(this, "msgPadrao");
    msgMensagensPadroes = NewComponent<TMessages>(this, "msgMensagensPadroes");
    // The text before the bar is the key that sbtAjuda looks up with Msg("Ajuda"); %1 is filled
    // with the screen's code when the message is shown.
    msgMensagensPadroes->SetMessages({QStringLiteral("Ajuda|Não há ajuda cadastrada para a tela %1.")});
    psdConfigurar = NewComponent<TPrinterSetupDialog>(this, "psdConfigurar");
    prdImprimir = NewComponent<TPrintDialog>(this, "prdImprimir");
    pmnNavegar = NewComponent<TPopupMenu>(this, "pmnNavegar");

    // The handlers go through lambdas calling virtual methods, so an event fired once construction
    // is over reaches a derived screen's override. During this constructor the same call would
    // still land on the version here.
    OnCreate = [this](TObject *Sender) { FormCreate(Sender); };
    OnClose = [this](TObject *Sender, TCloseAction &Action) { FormClose(Sender, Action); };
    dtsPadrao->OnStateChange = [this](TObject *Sender) { dtsPadraoStateChange(Sender); };
    sbtVerificar->OnClick = [this](TObject *Sender) { sbtVerificarClick(Sender); };
    sbtFechar->OnClick = [this](TObject *) { Close(); };
    sbtImprimir->OnClick = [this](TObject *) { PrintListing(); };
    mnuListagem->OnClick = [this](TObject *) { PrintListing(); };
    sbtVisualizar->OnClick = [this](TObject *) { PreviewListing(); };
    mnuConfigImpressora->OnClick = [this](TObject *) { setUpPrinter(); };
    mnuExportarPDF->OnClick = [this](TObject *) {
        // The listing is laid out before the file is asked for and lives until SavePdf() returns,
        // so the reference passed on stays valid.
        const Listing listing(OutputDocument(), Printers::Printer().pageLayout());
        SavePdf(listing);
    };
    mnuExportarCSV->OnClick = [this](TObject *) { ExportRows(QStringLiteral("csv")); };
    mnuExportarXLSX->OnClick = [this](TObject *) { ExportRows(QStringLiteral("xlsx")); };
    // Comes after the menu entries and dtsPadrao, both of which the link uses. As a member it is
    // destroyed before the TForm base.
    m_exportEntries = std::make_unique<ExportEntries>(*this);
    sbtAjuda->OnClick = [this](TObject *) {
        Dialogs::ShowMessage(Dialogs::MessageKind::Information,
                             msgMensagensPadroes->Msg("Ajuda").toQString().arg(lblCodTela->Caption()));
    };
}

// Defaulted here and not in the header, because unique_ptr needs the complete ExportEntries type
// to delete it.
TfrmPadraoGrid::~TfrmPadraoGrid() = default;

// Index 0 is printing; any other value gives the preview button. OutputMenuItem() follows the same
// pattern, and the state-change handler walks both with 0 and 1.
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
    // The page goes first, since the grid lies on it and should be showing when it is given the
    // focus.
    pgcPadrao->SetActivePage(tshPadrao);
    dbgPadrao->SetFocus();
}

// Action is the result handed back to the caller. An override that neither sets it nor calls this
// version loses the hiding.
void TfrmPadraoGrid::FormClose(TObject *, TCloseAction &Action)
{
    Action = caHide;
}

void TfrmPadraoGrid::dtsPadraoStateChange(TObject *)
{
    // A missing data set disables the commands just as an empty one does; printer set-up in the
    // menu is switched along with the listing.
    const bool hasRows = dtsPadrao->DataSet() && !dtsPadrao->DataSet()->IsEmpty();
    for (int i = 0; i < 2; ++i) {
        OutputControl(i)->SetEnabled(hasRows);
        OutputMenuItem(i)->SetEnabled(hasRows);
    }
}

// Builds a fresh description on each call, so changes to columns or rows show up in the next
// output and not in a document already made.
GridOutput::Document TfrmPadraoGrid::OutputDocument() const
{
    GridOutput::Document document;
    document.systemName = Application ? Application->Title() : QString();
    document.caption = Caption();
    document.code = lblCodTela->Caption();
    const DataSetModel *model = dbgPadrao->Model();
    // The number is a column's index, not its place on screen: it addresses both Columns() and the
    // model's fields, while the loop's order sets the output order.
    for (int column : dbgPadrao->VisibleColumns()) {
        const DataSetModel::Column &shown = dbgPadrao->Columns()[column];
        GridOutput::Column output;
        output.title = shown.title;
        // Without a model the column keeps its title and width but has a null field, so the type
        // test below must check for it first.
        output.field = model ? model->field(column) : nullptr;
        output.width = shown.width;
        if (output.field && output.field->DataType() == ftFloat)
            output.alignment = Qt::AlignRight;
        document.columns.append(output);
    }
    const TDataSet *set = dtsPadrao->DataSet();
    document.rowCount = set ? set->RecordCount() : 0;
    document.totalsLabel = QStringLiteral("Total");
    // Runs last, so the hook sees the finished document and may change the columns, row count or
    // totals label set above.
    if (OnDescribeOutput)
        OnDescribeOutput(document);
    return document;
}

// The tool button, the menu entry and the preview's print command all come through here.
// Cancelling the dialog returns before any listing is laid out.
void TfrmPadraoGrid::PrintListing()
{
    if (!prdImprimir->Execute())
        return;
    print();
}

// Printed in steps, so a long listing can be cancelled; the page range the
// print dialog was given is honoured.
void TfrmPadraoGrid::print()
{
    QPrinter &printer = Printers::Printer();
    const Listing listing(OutputDocument(), printer.pageLayout());
    // Pages count from 0 here but from 1 in the printer's range. Asking for pages 2 to 9 of a
    // 5-page listing gives first = 1 and last = min(4, 8) = 4, so four pages are printed.
    int first = 0;
    int last = listing.PageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange) {
        first = std::max(0, printer.fromPage() - 1);
        last = std::min(last, printer.toPage() - 1);
    }
    // Catches a listing without pages (last is -1) and a range starting past the end: from page 7
    // of 5, first is 6 and last 4. Returning before begin() means no print job is started.
    if (last < first)
        return;
    QPainter painter;
    if (!painter.begin(&printer))
        throw Exception(QStringLiteral("Não foi possível iniciar a impressão."));
    const bool finished = Progress::Run(QStringLiteral("Imprimindo…"), last - first + 1, [&](int done) {
        // begin() has already opened the first sheet, so a new page is wanted just from the second
        // step on; otherwise the job would start with a blank one.
        if (done > 0)
            printer.newPage();
        listing.PaintPage(painter, first + done);
        return done + 1;
    });
    // A cancelled job is aborted while the painter is still active on it, before end() would
    // complete it normally.
    if (!finished)
        printer.abort();
    painter.end();
}

void TfrmPadraoGrid::PreviewListing()
{
    ListingPreview::Commands commands;
    // The previewed listing is ignored here: PrintListing() shows the print dialog and lays out a
    // new one, as the printer's layout may differ by then. Saving as PDF uses the very listing on
    // view.
    commands.print = [this](const Listing &) { PrintListing(); };
    commands.savePdf = [this](const Listing &listing) { SavePdf(listing); };
    commands.exportCsv = [this] { ExportRows(QStringLiteral("csv")); };
    commands.exportXlsx = [this] { ExportRows(QStringLiteral("xlsx")); };
    commands.setUpPage = [this] { return psdConfigurar->Execute(); };
    // The preview receives a way to make listings, not a finished one, so it can get another laid
    // out on the current page layout. exec() blocks, which keeps the captured screen and the local
    // commands in use within this call.
    ListingPreview preview([this] { return std::make_unique<Listing>(OutputDocument(), Printers::Printer().pageLayout()); },
                           commands, Widget());
    preview.exec();
}

// Returns an empty path when the user cancels, which callers take as the sign to do nothing.
QString TfrmPadraoGrid::chooseFile(const QString &title, const QString &extension, const QString &filter) const
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The three values are filled in by one arg() call, so a percent sequence inside the screen's
    // code is not taken for a placeholder.
    const QString name = QStringLiteral("%1 %2.%3")
                             .arg(lblCodTela->Caption(), QDate::currentDate().toString(Qt::ISODate), extension);
    QString path = FileDialogs::SaveFileName(title, QDir(folder).filePath(name), filter);
    // Compared without regard to case: for csv, "rows" becomes "rows.csv", "rows.CSV" stays, and
    // "rows.txt" becomes "rows.txt.csv". The empty test keeps a cancelled choice from turning into
    // ".csv".
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('.') + extension, Qt::CaseInsensitive))
        path += QLatin1Char('.') + extension;
    return path;
}

void TfrmPadraoGrid::SavePdf(const Listing &listing)
{
    const QString path = chooseFile(QStringLiteral("Salvar listagem em PDF"), QStringLiteral("pdf"),
                                    QStringLiteral("Documentos PDF (*.pdf)"));
    if (!path.isEmpty())
        GridExport::WritePdf(listing, path);
}

// The format doubles as the file extension. Anything other than "csv" is written as XLSX.
void TfrmPadraoGrid::ExportRows(const QString &format)
{
    const bool csv = format == QLatin1String("csv");
    const QString path = chooseFile(csv ? QStringLiteral("Exportar para CSV") : QStringLiteral("Exportar para XLSX"), format,
                                    csv ? QStringLiteral("Planilhas CSV (*.csv)") : QStringLiteral("Pastas de trabalho XLSX (*.xlsx)"));
    if (path.isEmpty())
        return;
    // Described after the file is chosen, so a cancelled export costs nothing and the document
    // reflects the grid at the time of writing.
    const GridOutput::Document document = OutputDocument();
    if (csv)
        GridExport::WriteCsv(document, path);
    else
        GridExport::WriteXlsx(document, path);
}

void TfrmPadraoGrid::setUpPrinter()
{
    // The dialog's answer can be dropped: listings read the printer's page layout when they are
    // built.
    psdConfigurar->Execute();
}

// The standard screen has no query of its own to repeat: it shows the rows
// it holds again from the first.
void TfrmPadraoGrid::sbtVerificarClick(TObject *)
{
    // With no data set, or a closed one, the click does nothing.
    if (TDataSet *set = dtsPadrao->DataSet(); set && set->Active())
        set->First();
}
