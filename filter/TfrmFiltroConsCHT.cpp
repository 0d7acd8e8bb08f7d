/*
 * Builds the CHT filter dialog in code and turns its controls into the shared filter that the
 * query runs with. Clients and employees are either all or a picked list; the lists live in the
 * dialog's unit, and the handlers keep the search buttons and item counts in step with them. On
 * confirmation every field is checked in turn: the first fault moves the focus, shows a message
 * and aborts, so the query and the closing happen only with a complete filter. Closing merely
 * hides the form.
 */
#include "TfrmFiltroConsCHT.h"

#include "ChtStatus.h"
#include "Cli_Cot09901.h"
#include "ConsultaCHT.h"
#include "Consiste.h"
#include "Glyphs.h"
#include "KeyList.h"
#include "Pesqlista.h"

#include <QScopeGuard>

TfrmFiltroConsCHT::TfrmFiltroConsCHT(TComponent *AOwner) : TfrmFiltroPadrao(AOwner)
{
    SetName(QStringLiteral("frmFiltroConsCHT"));
    SetCaption(QStringLiteral("Filtro de Consulta de CHT"));
    SetBounds(336, 344, Width(), Height());
    SetClientSize(394, 179);
    // Clears any activation handler the base form may have set.
    OnActivate = nullptr;

    lblCodTela->SetCaption(QStringLiteral("COT09901"));
    lblCodTela->SetWidth(52);
    grbFiltroPadrao->SetBounds(0, 0, 339, 179);
    panMenu->SetBounds(339, 0, panMenu->Width(), 179);

    grbCliente = NewControl<TGroupBox>(this, grbFiltroPadrao, "grbCliente", 7, 7, 160, 68);
    grbFunc = NewControl<TGroupBox>(this, grbFiltroPadrao, "grbFunc", 170, 7, 160, 68);
    grbDataCHT = NewControl<TGroupBox>(this, grbFiltroPadrao, "grbDataCHT", 7, 80, 160, 93);
    grbSituacao = NewControl<TGroupBox>(this, grbFiltroPadrao, "grbSituacao", 170, 80, 160, 93);
    grbCliente->SetCaption(QStringLiteral("Cliente"));
    grbFunc->SetCaption(QStringLiteral("Funcionário"));
    grbDataCHT->SetCaption(QStringLiteral("Data CHT"));
    grbSituacao->SetCaption(QStringLiteral("Situação"));
    // The list order is the tab order: client 0, employee 1, date 2, situation 3.
    int order = 0;
    for (TGroupBox *group : {grbCliente, grbFunc, grbDataCHT, grbSituacao}) {
        group->SetFont(TFont::Bold());
        group->SetTabOrder(order++);
    }

    rbtTodosClientes = NewControl<TRadioButton>(this, grbCliente, "rbtTodosClientes", 6, 18, 60, 17);
    rbtListaClientes = NewControl<TRadioButton>(this, grbCliente, "rbtListaClientes", 6, 43, 60, 17);
    rbtTodosFunc = NewControl<TRadioButton>(this, grbFunc, "rbtTodosFunc", 6, 18, 60, 17);
    rbtListaFunc = NewControl<TRadioButton>(this, grbFunc, "rbtListaFunc", 6, 43, 60, 17);
    // Checked here while OnClick is still unset. describePickers assigns the handlers at its end,
    // once the search buttons and count labels they use exist.
    for (TRadioButton *all : {rbtTodosClientes, rbtTodosFunc}) {
        all->SetCaption(QStringLiteral("Todos"));
        all->SetChecked(true);
        all->SetTabOrder(0);
    }
    for (TRadioButton *list : {rbtListaClientes, rbtListaFunc}) {
        list->SetCaption(QStringLiteral("Lista"));
        list->SetTabOrder(1);
    }

    // These three put their controls into the group boxes made above, and describePickers also
    // uses the list radio buttons, so they have to come after both.
    describeDates();
    describeSituations();
    describePickers();

    sbtConfirma->OnClick = [this](TObject *Sender) { sbtConfirmaClick(Sender); };

    // Each entry is a key, a bar and the text. reportAt and pick look the texts up by key, so a
    // key renamed here must be renamed in their callers too.
    msgPadrao->SetMessages({
        QStringLiteral("Clientes|Clientes"),
        QStringLiteral("Cli_NC|Não ha clientes cadastrado."),
        QStringLiteral("Funcionarios|Funcionários"),
        QStringLiteral("Func_NC|Não ha Funcionários cadastrado."),
        QStringLiteral("DataCHT_Inv|Data de CHT inválida. Data inicial deve ser menor ou igual à data final."),
        QStringLiteral("Cli_Inf|Cliente deve ser informado."),
        QStringLiteral("Func_Inf|Funcionário deve ser informado."),
        QStringLiteral("DtCHTInicial_Inf|Data inicial deve ser informada."),
        QStringLiteral("DtCHTFinal_Inf|Data final deve ser informada."),
        QStringLiteral("Sit_Inf|Situação deve ser informada."),
    });
}

void TfrmFiltroConsCHT::describeDates()
{
    Label5 = NewControl<TLabel>(this, grbDataCHT, "Label5", 7, 31, 29, 13);
    Label6 = NewControl<TLabel>(this, grbDataCHT, "Label6", 6, 57, 29, 13);
    for (TLabel *label : {Label5, Label6})
        label->SetAutoSize(false);
    Label5->SetCaption(QStringLiteral("de"));
    Label6->SetCaption(QStringLiteral("até"));

    depCHTInicial = NewControl<TDateEditPlus>(this, grbDataCHT, "depCHTInicial", 49, 27, 103, 21);
    depCHTFinal = NewControl<TDateEditPlus>(this, grbDataCHT, "depCHTFinal", 49, 52, 103, 21);
    int order = 0;
    for (TDateEditPlus *edit : {depCHTInicial, depCHTFinal}) {
        edit->SetFont(TFont{});
        edit->SetEditColor(clInfoBk);
        edit->SetValidDateColor(clBlue);
        edit->SetSaveTime(false);
        // The week starts with Sunday, so the names must stay in this order.
        edit->SetNomeSemana({QStringLiteral("Domingo"), QStringLiteral("Segunda"), QString::fromUtf8("Terça"),
                             QStringLiteral("Quarta"), QStringLiteral("Quinta"), QStringLiteral("Sexta"),
                             QString::fromUtf8("Sábado")});
        edit->SetButtonBitmap(Glyphs::Calendario());
        edit->SetTabOrder(order++);
    }
    depCHTInicial->OnExit = [this](TObject *Sender) { depCHTInicialExit(Sender); };
    depCHTFinal->OnExit = [this](TObject *Sender) { depCHTFinalExit(Sender); };
    // The group has its own exit check besides those of the two edits, because comparing the dates
    // needs both of them.
    grbDataCHT->OnExit = [this](TObject *Sender) { grbDataCHTExit(Sender); };
}

void TfrmFiltroConsCHT::describeSituations()
{
    chbPendente = NewControl<TCheckBox>(this, grbSituacao, "chbPendente", 8, 16, 105, 17);
    chbAprovada = NewControl<TCheckBox>(this, grbSituacao, "chbAprovada", 8, 34, 97, 17);
    chbRealizada = NewControl<TCheckBox>(this, grbSituacao, "chbRealizada", 8, 52, 97, 17);
    chbNFaturada = NewControl<TCheckBox>(this, grbSituacao, "chbNFaturada", 8, 70, 97, 17);
    // The captions come from Cht::statusName, and the control names do not always match them:
    // chbPendente stands for NotApproved and chbRealizada for Billed. Vd_Parametros uses the same
    // pairing, so a change here has to be made there as well.
    chbPendente->SetCaption(Cht::statusName(Cht::Status::NotApproved));
    chbAprovada->SetCaption(Cht::statusName(Cht::Status::Approved));
    chbRealizada->SetCaption(Cht::statusName(Cht::Status::Billed));
    chbNFaturada->SetCaption(Cht::statusName(Cht::Status::NotBilled));
    // One box starts checked, so an untouched form passes the check that at least one situation is
    // chosen.
    chbPendente->SetChecked(true);
    int order = 0;
    for (TCheckBox *box : {chbPendente, chbAprovada, chbRealizada, chbNFaturada})
        box->SetTabOrder(order++);
}

namespace {

// Sets up a list query without opening it; pick opens it when the user searches. The connection,
// database and transaction are given by name.
TADOIBQuery *listQuery(TComponent *owner, const char *name, const QStringList &sql)
{
    auto query = NewComponent<TADOIBQuery>(owner, name);
    query->SQL() = sql;
    query->SetADOConnection(QStringLiteral("dtmDBGeral.adcGeral"));
    query->SetDataBase(QStringLiteral("dtmDBGeral.dtbGeral"));
    query->SetTransaction(QStringLiteral("dtmDBGeral.ibtGeral"));
    query->SetADOMaxRecords(0);
    return query;
}

// The field is created under the inner query object, while column and label are set separately. A
// null label leaves the display label unset, as for the hidden IDTPIJURCLIE. Labels are read as
// UTF-8 because they contain accents.
TADOIBStringField *listField(TADOIBQuery *query, const char *name, const char *column, const char *label, int size,
                             int displayWidth, bool visible)
{
    auto field = new TADOIBStringField(query->Query());
    field->SetName(QString::fromLatin1(name));
    field->SetFieldName(QString::fromLatin1(column));
    if (label)
        field->SetDisplayLabel(QString::fromUtf8(label));
    field->SetSize(size);
    field->SetDisplayWidth(displayWidth);
    field->SetVisible(visible);
    return field;
}

TBtnPesquisa *searchButton(TComponent *owner, TWinControl *group, const char *name, TControl *associate,
                           const char *title, TDataSource *source, const char *emptyError)
{
    auto button = NewControl<TBtnPesquisa>(owner, group, name, 74, 39, 21, 21);
    // Starts disabled to match the initial choice of all; setListChosen enables it when the list
    // option is clicked.
    button->SetEnabled(false);
    button->SetHint(QStringLiteral("Pesquisar"));
    button->SetShowHint(true);
    button->SetAssociate(associate);
    button->SetTitle(QString::fromUtf8(title));
    button->SetDataSource(source);
    button->SetEmptyError(QString::fromUtf8(emptyError));
    return button;
}

} // namespace

// Works in order of dependence: a query with its fields, the data source over it, then the search
// button that takes the source and the list radio button. Handlers are connected last, when
// everything they touch exists.
void TfrmFiltroConsCHT::describePickers()
{
    qryClientes = listQuery(this, "qryClientes",
                            {QStringLiteral("SELECT C.CDCLIENTE, C.NRINSJURCLIE, C.NMFANTCLIE,C.NMRAZSOCCLIE,C.IDTPIJURCLIE "),
                             QStringLiteral("  FROM CLIENTE C"), QStringLiteral(" ORDER BY C.NRINSJURCLIE"), QStringLiteral(" ")});
    qryClientesCDCLIENTE = listField(qryClientes, "qryClientesCDCLIENTE", "CDCLIENTE", "Código", 21, 21, true);
    qryClientesNMFANTCLIE = listField(qryClientes, "qryClientesNMFANTCLIE", "NMFANTCLIE", "Nome Fantasia", 50, 50, true);
    qryClientesNMRAZSOCCLIE = listField(qryClientes, "qryClientesNMRAZSOCCLIE", "NMRAZSOCCLIE", "Razão Social", 50, 50, true);
    qryClientesNRINSJURCLIE = listField(qryClientes, "qryClientesNRINSJURCLIE", "NRINSJURCLIE", "Inscrição", 25, 25, true);
    qryClientesIDTPIJURCLIE = listField(qryClientes, "qryClientesIDTPIJURCLIE", "IDTPIJURCLIE", nullptr, 1, 1, false);
    dtsClientes = NewComponent<TDataSource>(this, "dtsClientes");
    dtsClientes->SetDataSet(qryClientes->Query());

    qryFunc = listQuery(this, "qryFunc",
                        {QStringLiteral("SELECT CDFUNC, NMFUNC"), QStringLiteral("  FROM FUNCIONARIO"), QStringLiteral(" ORDER BY CDFUNC")});
    qryFuncCDFUNC = listField(qryFunc, "qryFuncCDFUNC", "CDFUNC", "Código", 10, 13, true);
    qryFuncNMFUNC = listField(qryFunc, "qryFuncNMFUNC", "NMFUNC", "Nome", 40, 40, true);
    dtsFunc = NewComponent<TDataSource>(this, "dtsFunc");
    dtsFunc->SetDataSet(qryFunc->Query());

    btpClientes = searchButton(this, grbCliente, "btpClientes", rbtListaClientes, "Clientes", dtsClientes,
                               "Não há Clientes cadastrado.");
    btpFunc = searchButton(this, grbFunc, "btpFunc", rbtListaFunc, "Funcionários", dtsFunc,
                           "Não há Funcionários cadastrado.");
    lblQtdClientes = NewControl<TLabel>(this, grbCliente, "lblQtdClientes", 100, 45, 56, 13);
    lblQtdFunc = NewControl<TLabel>(this, grbFunc, "lblQtdFunc", 100, 45, 56, 13);
    for (TLabel *count : {lblQtdClientes, lblQtdFunc}) {
        count->SetAutoSize(false);
        // Hidden until showPickCount finds at least one picked item.
        count->SetVisible(false);
    }

    rbtTodosClientes->OnClick = [this](TObject *Sender) { rbtTodosClientesClick(Sender); };
    rbtListaClientes->OnClick = [this](TObject *Sender) { rbtListaClientesClick(Sender); };
    rbtTodosFunc->OnClick = [this](TObject *Sender) { rbtTodosFuncClick(Sender); };
    rbtListaFunc->OnClick = [this](TObject *Sender) { rbtListaFuncClick(Sender); };
    btpClientes->OnClick = [this](TObject *Sender) { btpClientesClick(Sender); };
    btpFunc->OnClick = [this](TObject *Sender) { btpFuncClick(Sender); };
}

void TfrmFiltroConsCHT::rbtTodosClientesClick(TObject *) { setListChosen(btpClientes, false); }
void TfrmFiltroConsCHT::rbtListaClientesClick(TObject *) { setListChosen(btpClientes, true); }
void TfrmFiltroConsCHT::rbtTodosFuncClick(TObject *) { setListChosen(btpFunc, false); }
void TfrmFiltroConsCHT::rbtListaFuncClick(TObject *) { setListChosen(btpFunc, true); }

// Switching back to all only disables the button and greys the count. The picked list is kept, so
// choosing the list option again brings back the earlier selection.
void TfrmFiltroConsCHT::setListChosen(TBtnPesquisa *search, bool list)
{
    search->SetEnabled(list);
    showPickCounts();
}

// The list is passed by reference to the unit's own variable, where Vd_Parametros reads it on
// confirmation.
void TfrmFiltroConsCHT::btpClientesClick(TObject *)
{
    // The count follows the list also when the pick ends with a failure.
    const auto counted = qScopeGuard([this] { showPickCounts(); });
    pick(qryClientes, dtsClientes, "CDCLIENTE", "Clientes", "Cli_NC", Cli_Cot09901::stClientes);
}

void TfrmFiltroConsCHT::btpFuncClick(TObject *)
{
    const auto counted = qScopeGuard([this] { showPickCounts(); });
    pick(qryFunc, dtsFunc, "CDFUNC", "Funcionarios", "Func_NC", Cli_Cot09901::stFunc);
}

// Refreshes both counts whichever side changed, so the callers need not say which one it was.
void TfrmFiltroConsCHT::showPickCounts()
{
    showPickCount(lblQtdClientes, Cli_Cot09901::stClientes, rbtListaClientes);
    showPickCount(lblQtdFunc, Cli_Cot09901::stFunc, rbtListaFunc);
}

// Counts the keys by parsing the stored list: one key shows 1 item, three show 3 itens, and an
// empty result hides the label. The count stays visible but greyed while all is chosen, since the
// list is then kept but not used.
void TfrmFiltroConsCHT::showPickCount(TLabel *count, const AnsiString &list, const TRadioButton *listChosen)
{
    qsizetype picked = 0;
    try {
        picked = Wire::KeyList::parse(list.toQString()).size();
    } catch (const Wire::KeyList::EKeyList &) {
        picked = 0; // not a list the picker wrote: nothing to count
    }
    count->SetCaption(picked == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 itens").arg(picked));
    count->SetVisible(picked > 0);
    count->SetEnabled(listChosen->Checked());
}

void TfrmFiltroConsCHT::pick(TADOIBQuery *query, TDataSource *source, const char *keyField, const char *captionKey,
                             const char *emptyKey, AnsiString &list)
{
    // Closing before opening runs the SELECT again, so each search sees the rows as they are now
    // and not those of the previous one.
    query->Close();
    query->Open();
    const AnsiString caption = msgPadrao->Msg(captionKey);
    const AnsiString empty = msgPadrao->Msg(emptyKey);
    // Title and empty-list message travel in one argument, joined by a bar, for instance
    // Clientes|Não ha clientes cadastrado.
    Pesqlista::PesquisaLista(source, keyField, caption + AnsiString("|") + empty, false, list);
}

// Never returns, and its callers rely on that: they have no return or else after it, and would
// otherwise go on storing values from a faulty form. The inner block ends the suspension of focus
// events before the message is shown.
void TfrmFiltroConsCHT::reportAt(TWinControl *control, const char *key)
{
    {
        // Only this fault is reported: the exit checks of the controls the
        // focus leaves on its way do not run.
        const Controls::FocusEventsSuspended quiet;
        control->SetFocus();
    }
    Consiste::MensErro(msgPadrao->Msg(key), true);
    SysUtils::Abort(); // MensErro with true does not return
}

// Checks each field just before storing it in the shared Filtro, in the order clients, employees,
// initial date, final date, situation. The first fault leaves by exception, so one message is
// shown at a time and the fields before it have already been replaced.
void TfrmFiltroConsCHT::Vd_Parametros()
{
    using Cli_Cot09901::Filtro;
    if (rbtListaClientes->Checked() && Consiste::EmptyString(Cli_Cot09901::stClientes))
        reportAt(rbtListaClientes, "Cli_Inf");
    // The letter T stands for all clients and replaces the picked list, even when one is still
    // held from an earlier choice. Employees follow the same rule.
    Filtro.Clientes = rbtTodosClientes->Checked() ? AnsiString("T") : Cli_Cot09901::stClientes;

    if (rbtListaFunc->Checked() && Consiste::EmptyString(Cli_Cot09901::stFunc))
        reportAt(rbtListaFunc, "Func_Inf");
    Filtro.Funcionarios = rbtTodosFunc->Checked() ? AnsiString("T") : Cli_Cot09901::stFunc;

    // A text that is no date would read as the zero date and widen the
    // query to every earlier CHT: it counts as no date at all.
    if (Consiste::EmptyString(depCHTInicial->Text()) || !depCHTInicial->HasDate())
        reportAt(depCHTInicial, "DtCHTInicial_Inf");
    Filtro.DtCHTInicial = depCHTInicial->GetDate();

    if (Consiste::EmptyString(depCHTFinal->Text()))
        reportAt(depCHTFinal, "DtCHTFinal_Inf");
    Filtro.DtCHTFinal = depCHTFinal->GetDate();

    // Equal dates pass, so a period of a single day is allowed.
    if (depCHTFinal->GetDate() < depCHTInicial->GetDate())
        reportAt(depCHTInicial, "DataCHT_Inv");

    if (!chbPendente->Checked() && !chbAprovada->Checked() && !chbRealizada->Checked() && !chbNFaturada->Checked())
        reportAt(chbPendente, "Sit_Inf");
    // Collected in the order of the boxes, whatever order they were clicked in. With chbPendente
    // and chbRealizada checked the list is NotApproved, Billed, which situationCode turns into the
    // stored text.
    QList<Cht::Status> chosen;
    const std::pair<TCheckBox *, Cht::Status> boxes[] = {{chbPendente, Cht::Status::NotApproved},
                                                         {chbAprovada, Cht::Status::Approved},
                                                         {chbRealizada, Cht::Status::Billed},
                                                         {chbNFaturada, Cht::Status::NotBilled}};
    for (const auto &[box, status] : boxes)
        if (box->Checked())
            chosen.append(status);
    Filtro.Situacao = AnsiString(Cht::situationCode(chosen));
}

// Relies on Vd_Parametros leaving by exception on a fault: the query then does not run and the
// dialog stays open for correction. Closing comes after the query, so an exception from Executa
// also leaves the dialog open.
void TfrmFiltroConsCHT::sbtConfirmaClick(TObject *)
{
    Vd_Parametros();
    ConsultaCHT::Executa(Cli_Cot09901::Filtro);
    Close();
}

// Reports reversed dates as soon as the focus leaves the group. Vd_Parametros repeats the
// comparison, so confirming does not depend on this event having run.
void TfrmFiltroConsCHT::grbDataCHTExit(TObject *)
{
    const TDateTime inicial = depCHTInicial->GetDate();
    const TDateTime final = depCHTFinal->GetDate();
    if (final < inicial)
        reportAt(depCHTInicial, "DataCHT_Inv");
}

void TfrmFiltroConsCHT::depCHTInicialExit(TObject *)
{
    depCHTInicial->CheckValidDate();
}

void TfrmFiltroConsCHT::depCHTFinalExit(TObject *)
{
    depCHTFinal->CheckValidDate();
}

void TfrmFiltroConsCHT::FormClose(TObject *, TCloseAction &Action)
{
    // Hiding keeps the form and its choices for the next CriaFiltroConsCHT, which tests the
    // instance pointer and not boIdCriado. The flag is therefore false while a hidden instance
    // exists, and must not be read as a sign that the pointer is null.
    Action = caHide;
    Cli_Cot09901::boIdCriado = false;
}
