/*
 * Builds the CHT query screen in code on top of TfrmPadraoGrid: result fields, grid, detail panel,
 * filter command, status lights and summary page. The constructor runs the describe methods in
 * order, as later ones use what earlier ones made, and then registers the connection and the data
 * set with ConsultaCHT until the destructor withdraws them. sbtVerificarClick runs the query with
 * the shared Filtro. Changes in the rows reach the totals link on dtsPadrao, whose callback
 * rewrites the grid's footer and the summary page.
 */
#include "TfrmConsultaCHT.h"

#include "ChtOutput.h"
#include "ChtStatus.h"
#include "ChtTotals.h"
#include "Cli_Cot09901.h"
#include "ConsultaCHT.h"
#include "Glyphs.h"
#include "Lumora.h"
#include "ResumoCHT.h"
#include "StatusLights.h"

#include <QVBoxLayout>

namespace {

// Creates a field owned by the set and named after both: cdsConsultaCHT and NMFUNC give
// cdsConsultaCHTNMFUNC. A null label leaves the field's own display label as it is.
template<class Field>
Field *declareField(TClientDataSet *set, const char *name, int size, const char *label, bool visible)
{
    auto field = new Field(set);
    field->SetName(set->Name() + QLatin1String(name));
    field->SetFieldName(QString::fromLatin1(name));
    // Compiled in just for field classes that have SetSize; for others the size argument has no
    // effect.
    if constexpr (requires { field->SetSize(size); })
        field->SetSize(size);
    if (label)
        field->SetDisplayLabel(QString::fromUtf8(label));
    field->SetVisible(visible);
    return field;
}

} // namespace

TfrmConsultaCHT::TfrmConsultaCHT(TComponent *AOwner) : TfrmPadraoGrid(AOwner)
{
    SetName(QStringLiteral("frmConsultaCHT"));
    SetCaption(QStringLiteral("Consulta de CHT"));
    SetFormStyle(fsMDIChild);
    SetBounds(479, 172, 800, 410);
    lblCodTela->SetCaption(QStringLiteral("COT09900"));

    netConsultaCHT = NewComponent<TNetConnection>(this, "netConsultaCHT");
    netConsultaCHT->SetServerName(QStringLiteral("Cot09900.rdmConsultaCHT"));
    netConsultaCHT->SetThrowException(false);
    // Must be in place before FormCreate connects, as the handler supplies the host and port.
    netConsultaCHT->BeforeConnect = [this](TObject *Sender) { netConsultaCHTBeforeConnect(Sender); };

    // The order matters: describeOutputs needs the status field from describeResultSet and the
    // pictures from describeFilterCommand.
    describeResultSet();
    describeGrid();
    describeDetailPanel();
    describeFilterCommand();
    describeOutputs();

    panMenu->SetWidth(792);
    sbtImprimir->SetLeft(217);
    sbtImprimir->SetEnabled(false);
    sbtAjuda->SetLeft(253);
    sbtFechar->SetLeft(289);
    pgcPadrao->SetBounds(pgcPadrao->Left(), pgcPadrao->Top(), 792, 318);
    panDbgPadrao->SetBounds(panDbgPadrao->Left(), panDbgPadrao->Top(), 784, 308);
    scbFolhaDados->SetBounds(scbFolhaDados->Left(), scbFolhaDados->Top(), 778, 302);
    panNavigator->SetBounds(panNavigator->Left(), 346, 792, panNavigator->Height());
    // Attached after describeOutputs, so the totals link already listens on dtsPadrao; this is why
    // its callback checks for a missing data set.
    dtsPadrao->SetDataSet(cdsConsultaCHT);
    mnuListagem->SetEnabled(false);
    mnuConfigImpressora->SetEnabled(false);
    for (TMenuItem *item : {mnuIncluir, mnuAlterar, mnuExcluir, mnuCancelar, mnuConfirmar})
        item->SetEnabled(false);
    // Comes last, when the fields, the grid and the totals link are all set up for the rows a
    // query brings.
    ConsultaCHT::SetTarget(netConsultaCHT, cdsConsultaCHT);
}

TfrmConsultaCHT::~TfrmConsultaCHT()
{
    // Withdraws the target while the data set still exists, so that ConsultaCHT isn't left with
    // pointers to a destroyed screen.
    ConsultaCHT::ClearTarget(cdsConsultaCHT);
}

// The field names are a contract: ChtTotals::Of, the grid columns and the detail panel look fields
// up by these same strings, so a renamed field must change there too. Fields declared as not
// visible are still in use, for example by the status column, the detail lines and the totals.
void TfrmConsultaCHT::describeResultSet()
{
    cdsConsultaCHT = NewComponent<TClientDataSet>(this, "cdsConsultaCHT");
    auto *set = cdsConsultaCHT;
    cdsConsultaCHTNMFANTCLIE = declareField<TStringField>(set, "NMFANTCLIE", 50, "Cliente", true);
    cdsConsultaCHTNMFUNC = declareField<TStringField>(set, "NMFUNC", 40, "Funcionário", true);
    cdsConsultaCHTNRSEQUCHT = declareField<TStringField>(set, "NRSEQUCHT", 5, "CHT", true);
    cdsConsultaCHTDTINCLCHT = declareField<TDateTimeField>(set, "DTINCLCHT", 0, "Data CHT", true);
    cdsConsultaCHTINICIOCSA = declareField<TDateTimeField>(set, "INICIOCSA", 0, "Inicio CHT", true);
    cdsConsultaCHTFIMCSA = declareField<TDateTimeField>(set, "FIMCSA", 0, "Fim CHT", true);
    cdsConsultaCHTNRPROPOSFAS = declareField<TStringField>(set, "NRPROPOSFAS", 20, nullptr, false);
    cdsConsultaCHTNRVERPROPFAS = declareField<TStringField>(set, "NRVERPROPFAS", 2, nullptr, false);
    cdsConsultaCHTCDTIPOSERV = declareField<TStringField>(set, "CDTIPOSERV", 3, nullptr, false);
    cdsConsultaCHTNRSERVCONT = declareField<TStringField>(set, "NRSERVCONT", 3, nullptr, false);
    cdsConsultaCHTCDCLIENTE = declareField<TStringField>(set, "CDCLIENTE", 21, nullptr, false);
    cdsConsultaCHTNRINSJURCLIE = declareField<TStringField>(set, "NRINSJURCLIE", 20, "Inscrição", false);
    cdsConsultaCHTCDFUNC = declareField<TStringField>(set, "CDFUNC", 10, nullptr, false);
    cdsConsultaCHTIDSTATUSCHT = declareField<TStringField>(set, "IDSTATUSCHT", 1, nullptr, false);
    cdsConsultaCHTNRLANCTONF = declareField<TStringField>(set, "NRLANCTONF", 10, "Nº Nota Fiscal", false);
    cdsConsultaCHTNRINVOICE = declareField<TStringField>(set, "NRINVOICE", 10, "Invoice", false);
    cdsConsultaCHTDSALTERACAOCHT = declareField<TStringField>(set, "DSALTERACAOCHT", 2000, nullptr, false);
    // The hours arrive as text, in clock or decimal form; ChtTotals parses them row by row.
    cdsConsultaCHTQTHRAPROFATUCHT = declareField<TStringField>(set, "QTHRAPROFATUCHT", 14, nullptr, false);
    cdsConsultaCHTQTHREXTRSERVCHT = declareField<TStringField>(set, "QTHREXTRSERVCHT", 14, nullptr, false);
    cdsConsultaCHTVRFATU = declareField<TFloatField>(set, "VRFATU", 0, nullptr, false);
    // Also the format of the summed amounts, since ChtTotals::Of takes it from this field.
    cdsConsultaCHTVRFATU->SetDisplayFormat(QStringLiteral("#,###,##0.00"));
    cdsConsultaCHTNMTIPOSERV = declareField<TStringField>(set, "NMTIPOSERV", 80, "Tipo de Serviço", true);
}

void TfrmConsultaCHT::describeGrid()
{
    // The grid's height of 236 and the 66 of panCHT below it fill the 302 of scbFolhaDados.
    dbgPadrao->SetBounds(0, 0, 778, 236);
    dbgPadrao->SetOptions({dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect,
                           dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit});
    // The status column has a blank title and is wide enough for a light: 17 pixels plus the one
    // pixel of offset used when painting fit in 22.
    dbgPadrao->AddColumn(QStringLiteral("IDSTATUSCHT"), QStringLiteral(" "), 22);
    dbgPadrao->AddColumn(QStringLiteral("NMFANTCLIE"), QStringLiteral("Cliente"), 200);
    dbgPadrao->AddColumn(QStringLiteral("NMFUNC"), QStringLiteral("Funcionário"), 200);
    dbgPadrao->AddColumn(QStringLiteral("NMTIPOSERV"), QStringLiteral("Tipo de Serviço"), 106);
    dbgPadrao->AddColumn(QStringLiteral("NRSEQUCHT"), QStringLiteral("CHT"), 60);
    dbgPadrao->AddColumn(QStringLiteral("DTINCLCHT"), QStringLiteral("Data CHT"), 90);
    dbgPadrao->AddColumn(QStringLiteral("INICIOCSA"), QStringLiteral("Inicio CHT"), 90);
    dbgPadrao->AddColumn(QStringLiteral("FIMCSA"), QStringLiteral("Fim CHT"), 90);
    dbtNome->SetDataField(QStringLiteral("NMFANTCLIE"));
    // Passes each cell on to dbgPadraoDrawColumnCell, which paints over the status column and
    // leaves the others alone.
    dbgPadrao->OnDrawColumnCell = [this](TObject *Sender, const TRect &Rect, int DataCol, TColumn *Column,
                                         TGridDrawState State) {
        dbgPadraoDrawColumnCell(Sender, Rect, DataCol, Column, State);
    };
}

void TfrmConsultaCHT::describeDetailPanel()
{
    panCHT = NewControl<TPanel>(this, scbFolhaDados, "panCHT", 0, 236, 778, 66);
    panCHT->SetAlign(alBottom);
    // One caption with its value beside it. The two pointer members are references to the form's
    // own members, so the loop below fills lblHrNormal, dbtHrNormal and the rest directly.
    struct Line { TLabel *&caption; const char *captionName; const char *text; int left, top;
                  TDBText *&data; const char *dataName; int dataLeft, dataWidth; const char *field; };
    const Line lines[] = {
        {lblHrNormal, "lblHrNormal", "Hr. Normal:", 8, 8, dbtHrNormal, "dbtHrNormal", 105, 281, "QTHRAPROFATUCHT"},
        {lblHrExtra, "lblHrExtra", "Hr. Extra:", 8, 26, dbtHrExtra, "dbtHrExtra", 105, 281, "QTHREXTRSERVCHT"},
        {lblValorFaturar, "lblValorFaturar", "Valor a Faturar:", 8, 44, dbtVrFaturar, "dbtVrFaturar", 105, 281, "VRFATU"},
        {lblNotaFisc, "lblNotaFisc", "Nº Nota Fiscal:", 398, 8, dbtNotaFiscal, "dbtNotaFiscal", 493, 276, "NRLANCTONF"},
        {lblInvoice, "lblInvoice", "Invoice:", 398, 26, dbtInvoice, "dbtInvoice", 493, 276, "NRINVOICE"},
    };
    for (const Line &line : lines) {
        line.caption = NewControl<TLabel>(this, panCHT, line.captionName, line.left, line.top, 0, 13);
        line.caption->SetFont(TFont::Bold());
        line.caption->SetCaption(QString::fromUtf8(line.text));
        line.data = NewControl<TDBText>(this, panCHT, line.dataName, line.dataLeft, line.top, line.dataWidth, 13);
        // Bound to the data source and not to the set, which isn't attached to it yet.
        line.data->SetDataSource(dtsPadrao);
        line.data->SetDataField(QString::fromLatin1(line.field));
    }
}

void TfrmConsultaCHT::describeFilterCommand()
{
    sbtFiltro = NewControl<TButtonFlat>(this, panMenu, "sbtFiltro", 181, 4, 21, 21);
    sbtFiltro->SetGlyph(Glyphs::Filtro(), 2);
    sbtFiltro->SetHint(QStringLiteral("Filtrar"));
    sbtFiltro->SetShowHint(true);
    sbtFiltro->OnClick = [this](TObject *Sender) { sbtFiltroClick(Sender); };

    // The images stay hidden and serve as a store of pictures: the grid's painting reads them, and
    // describeOutputs hands them to the Lights shared by the summary page and the outputs.
    imgAmarelo = NewControl<TImage>(this, panMenu, "imgAmarelo", 700, 6, 17, 17);
    imgAzul = NewControl<TImage>(this, panMenu, "imgAzul", 719, 6, 17, 17);
    imgVerde = NewControl<TImage>(this, panMenu, "imgVerde", 738, 6, 17, 17);
    imgCinza = NewControl<TImage>(this, panMenu, "imgCinza", 757, 6, 17, 17);
    for (TImage *image : {imgAmarelo, imgAzul, imgVerde, imgCinza}) {
        image->SetAutoSize(true);
        image->SetVisible(false);
    }
    imgAmarelo->SetPicture(StatusLights::Picture(StatusLights::Amarelo));
    imgAzul->SetPicture(StatusLights::Picture(StatusLights::Azul));
    imgVerde->SetPicture(StatusLights::Picture(StatusLights::Verde));
    imgCinza->SetPicture(StatusLights::Picture(StatusLights::Cinza));

    mnuLinha4 = NewMenuItem(this, "mnuLinha4", "-", mnuManutencao);
    mnuFiltrar = NewMenuItem(this, "mnuFiltrar", "&Filtrar", mnuManutencao);
    mnuFiltrar->SetShortCut(16460);
    // Button and menu item run the same handler, so both open the same filter dialog.
    mnuFiltrar->OnClick = [this](TObject *Sender) { sbtFiltroClick(Sender); };
}

// The totals take no room of the designed layout: they stand in the grid's
// own bottom line, beside its horizontal scroll bar, and on a page of their own.
void TfrmConsultaCHT::describeOutputs()
{
    ChtOutput::ShowSituationWords(*cdsConsultaCHTIDSTATUSCHT);
    // Made before the summary page, which keeps a reference to it. The images stand in the order
    // in which dbgPadraoDrawColumnCell pairs them with statuses: not approved, approved, billed,
    // not billed.
    m_lights = std::make_unique<ChtOutput::Lights>(std::array<const TImage *, 4>{imgAmarelo, imgAzul, imgVerde, imgCinza});

    tshResumo = NewComponent<TTabSheet>(this, "tshResumo");
    tshResumo->SetPageControl(pgcPadrao);
    tshResumo->SetCaption(QStringLiteral("Resumo"));
    m_resumo = new ResumoCHT(*m_lights);
    auto layout = new QVBoxLayout(tshResumo->ClientWidget());
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the page's client widget the parent of m_resumo, which is then deleted
    // along with it.
    layout->addWidget(m_resumo);
    // With both tabs hidden, mnuResumo is what switches between the pages.
    for (TTabSheet *page : {tshPadrao, tshResumo})
        page->SetTabVisible(false);
    mnuLinhaResumo = NewMenuItem(this, "mnuLinhaResumo", "-", mnuOperacao);
    mnuResumo = NewMenuItem(this, "mnuResumo", "&Resumo", mnuOperacao);
    mnuResumo->SetShortCut(scCtrl | 'R');
    mnuResumo->SetChecked(false);
    mnuResumo->OnClick = [this](TObject *Sender) { mnuResumoClick(Sender); };

    // The callback works on the totals it is given and doesn't call Totals(): while the link is
    // being constructed, m_totals is still null. It also uses m_resumo, which therefore has to be
    // created first.
    m_totals = std::make_unique<ChtTotalsLink>(dtsPadrao, [this](const ChtTotals &totals) {
        // Tells a closed set from an open one without rows: the first clears the footer, the
        // second still shows its line of totals.
        const bool loaded = dtsPadrao->DataSet() && dtsPadrao->DataSet()->Active();
        dbgPadrao->SetFooterText(loaded ? ChtOutput::TotalsLine(totals) : QString());
        m_resumo->Show(totals);
    });
    // Runs when an output is asked for, so it takes the totals and the filter as they are at that
    // moment.
    OnDescribeOutput = [this](GridOutput::Document &document) {
        ChtOutput::Describe(document, *cdsConsultaCHT, Totals(), Cli_Cot09901::Filtro, *m_lights);
    };
}

// Switches between grid and summary, with the menu's check mark following. The direction comes
// from the active page and not from the check mark, so the two can't drift apart.
void TfrmConsultaCHT::mnuResumoClick(TObject *)
{
    const bool toSummary = pgcPadrao->ActivePage() != tshResumo;
    pgcPadrao->SetActivePage(toSummary ? tshResumo : tshPadrao);
    mnuResumo->SetChecked(toSummary);
    // Back on the grid page, the keyboard works on the rows again at once.
    if (!toSummary)
        dbgPadrao->SetFocus();
}

// Valid from describeOutputs on, which creates the link. The reference always names the link's
// current totals, so its contents change with the next load.
const ChtTotals &TfrmConsultaCHT::Totals() const
{
    return m_totals->Totals();
}

void TfrmConsultaCHT::FormCreate(TObject *Sender)
{
    // The inherited set-up comes first; connecting then calls netConsultaCHTBeforeConnect for the
    // address.
    TfrmPadraoGrid::FormCreate(Sender);
    netConsultaCHT->SetConnected(true);
}

// Reads the host and port at connection time, so a new connection uses the values Lumora holds
// then.
void TfrmConsultaCHT::netConsultaCHTBeforeConnect(TObject *)
{
    netConsultaCHT->SetHost(Lumora::WebURL().toQString());
    netConsultaCHT->SetPort(Lumora::WebPort());
}

void TfrmConsultaCHT::FormClose(TObject *Sender, TCloseAction &Action)
{
    // Ends the connection before the inherited handler settles what becomes of the form through
    // Action.
    netConsultaCHT->SetConnected(false);
    TfrmPadraoGrid::FormClose(Sender, Action);
}

void TfrmConsultaCHT::sbtFiltroClick(TObject *)
{
    Cli_Cot09901::CriaFiltroConsCHT();
}

// Lets the two outputs be used just while there are rows. Each menu item copies the state read
// back from its control, so the pair agrees.
void TfrmConsultaCHT::dtsPadraoStateChange(TObject *)
{
    TDataSet *set = dtsPadrao->DataSet();
    OutputControl(0)->SetEnabled(!set->IsEmpty());
    OutputControl(1)->SetEnabled(!set->IsEmpty());
    OutputMenuItem(0)->SetEnabled(OutputControl(0)->Enabled());
    OutputMenuItem(1)->SetEnabled(OutputControl(1)->Enabled());
}

// Paints the status cell's light over the letter the grid wrote; any other
// status leaves the background alone.
void TfrmConsultaCHT::dbgPadraoDrawColumnCell(TObject *Sender, const TRect &Rect, int, TColumn *Column, TGridDrawState)
{
    if (Column->FieldName != QLatin1String("IDSTATUSCHT"))
        return;
    // Stays empty when the status matches no light. Its width is then 0, so the copy below draws
    // nothing and the cell is left with its plain background.
    TBitmap bitmap;
    const std::pair<Cht::Status, TImage *> lights[] = {{Cht::Status::NotApproved, imgAmarelo},
                                                       {Cht::Status::Approved, imgAzul},
                                                       {Cht::Status::Billed, imgVerde},
                                                       {Cht::Status::NotBilled, imgCinza}};
    // An empty result equals none of the four statuses, so it needs no test of its own in the
    // loop.
    const std::optional<Cht::Status> status = Cht::statusOf(Column->Field->AsString().toQString());
    for (const auto &[lightStatus, image] : lights)
        if (status == lightStatus) {
            bitmap.Assign(image->Picture());
            break;
        }
    TCanvas &canvas = static_cast<TDBGrid *>(Sender)->Canvas();
    // Clears the letter first; the light doesn't cover the whole cell.
    canvas.FillRect(Rect);
    // Olive pixels of the picture are replaced by the brush, so the cell's own background,
    // selected or not, shows around the disc. Source and target have the same width and height,
    // which keeps the light from being stretched in a taller row.
    canvas.BrushCopy({Rect.Left + 1, Rect.Top, Rect.Left + 1 + bitmap.Width(), Rect.Bottom}, bitmap,
                     {0, 0, bitmap.Width(), Rect.Height()}, clOlive);
}

// Sends Filtro as it stands, over the connection of the module's one screen.
void TfrmConsultaCHT::sbtVerificarClick(TObject *)
{
    ConsultaCHT::Executa(Cli_Cot09901::Filtro);
}
