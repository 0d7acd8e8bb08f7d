#include "TfrmFiltroConsCHT.h"

#include "Cli_Cot09901.h"

namespace {

TFont groupFont()
{
    TFont font;
    font.Style = fsBold;
    return font;
}

} // namespace

TfrmFiltroConsCHT::TfrmFiltroConsCHT(TComponent *AOwner) : TfrmFiltroPadrao(AOwner)
{
    SetName(QStringLiteral("frmFiltroConsCHT"));
    SetCaption(QStringLiteral("Filtro de Consulta de CHT"));
    SetBounds(336, 344, Width(), Height());
    SetClientSize(394, 179);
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
    int order = 0;
    for (TGroupBox *group : {grbCliente, grbFunc, grbDataCHT, grbSituacao}) {
        group->SetFont(groupFont());
        group->SetTabOrder(order++);
    }

    rbtTodosClientes = NewControl<TRadioButton>(this, grbCliente, "rbtTodosClientes", 6, 18, 60, 17);
    rbtListaClientes = NewControl<TRadioButton>(this, grbCliente, "rbtListaClientes", 6, 43, 60, 17);
    rbtTodosFunc = NewControl<TRadioButton>(this, grbFunc, "rbtTodosFunc", 6, 18, 60, 17);
    rbtListaFunc = NewControl<TRadioButton>(this, grbFunc, "rbtListaFunc", 6, 43, 60, 17);
    for (TRadioButton *all : {rbtTodosClientes, rbtTodosFunc}) {
        all->SetCaption(QStringLiteral("Todos"));
        all->SetChecked(true);
        all->SetTabOrder(0);
    }
    for (TRadioButton *list : {rbtListaClientes, rbtListaFunc}) {
        list->SetCaption(QStringLiteral("Lista"));
        list->SetTabOrder(1);
    }

    Label5 = NewControl<TLabel>(this, grbDataCHT, "Label5", 7, 31, 29, 13);
    Label6 = NewControl<TLabel>(this, grbDataCHT, "Label6", 6, 57, 29, 13);
    for (TLabel *label : {Label5, Label6})
        label->SetAutoSize(false);
    Label5->SetCaption(QStringLiteral("de"));
    Label6->SetCaption(QStringLiteral("até"));

    chbPendente = NewControl<TCheckBox>(this, grbSituacao, "chbPendente", 8, 16, 105, 17);
    chbAprovada = NewControl<TCheckBox>(this, grbSituacao, "chbAprovada", 8, 34, 97, 17);
    chbRealizada = NewControl<TCheckBox>(this, grbSituacao, "chbRealizada", 8, 52, 97, 17);
    chbNFaturada = NewControl<TCheckBox>(this, grbSituacao, "chbNFaturada", 8, 70, 97, 17);
    chbPendente->SetCaption(QStringLiteral("Não Aprovada"));
    chbAprovada->SetCaption(QStringLiteral("Aprovada"));
    chbRealizada->SetCaption(QStringLiteral("Faturada"));
    chbNFaturada->SetCaption(QStringLiteral("Não Faturada"));
    chbPendente->SetChecked(true);
    order = 0;
    for (TCheckBox *box : {chbPendente, chbAprovada, chbRealizada, chbNFaturada})
        box->SetTabOrder(order++);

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

void TfrmFiltroConsCHT::FormClose(TObject *, TCloseAction &Action)
{
    Action = caHide;
    Cli_Cot09901::boIdCriado = false;
}
