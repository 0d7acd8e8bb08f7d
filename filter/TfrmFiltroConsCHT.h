#pragma once

#include "ADOIBQuery.h"
#include "BtnPesquisa.h"
#include "DataSource.h"
#include "DateEditPlus.h"
#include "Frmfiltropadr.h"

// "Filtro de Consulta de CHT": chooses the clients, employees, CHT date range
// and situations of the query. Shown modally; closing only hides it.
class TfrmFiltroConsCHT : public TfrmFiltroPadrao
{
public:
    explicit TfrmFiltroConsCHT(TComponent *AOwner);

    TGroupBox *grbCliente;
    TRadioButton *rbtTodosClientes;
    TRadioButton *rbtListaClientes;
    TBtnPesquisa *btpClientes;
    TGroupBox *grbFunc;
    TRadioButton *rbtTodosFunc;
    TRadioButton *rbtListaFunc;
    TBtnPesquisa *btpFunc;
    // How many were picked, next to each "Lista".
    TLabel *lblQtdClientes;
    TLabel *lblQtdFunc;
    TGroupBox *grbDataCHT;
    TLabel *Label5;
    TLabel *Label6;
    TDateEditPlus *depCHTInicial;
    TDateEditPlus *depCHTFinal;
    TGroupBox *grbSituacao;
    TCheckBox *chbPendente;
    TCheckBox *chbAprovada;
    TCheckBox *chbRealizada;
    TCheckBox *chbNFaturada;

    TADOIBQuery *qryClientes;
    TDataSource *dtsClientes;
    TADOIBStringField *qryClientesCDCLIENTE;
    TADOIBStringField *qryClientesNMFANTCLIE;
    TADOIBStringField *qryClientesNMRAZSOCCLIE;
    TADOIBStringField *qryClientesNRINSJURCLIE;
    TADOIBStringField *qryClientesIDTPIJURCLIE;
    TADOIBQuery *qryFunc;
    TDataSource *dtsFunc;
    TADOIBStringField *qryFuncCDFUNC;
    TADOIBStringField *qryFuncNMFUNC;

    void FormClose(TObject *Sender, TCloseAction &Action) override;
    void sbtConfirmaClick(TObject *Sender);
    void grbDataCHTExit(TObject *Sender);
    void depCHTInicialExit(TObject *Sender);
    void depCHTFinalExit(TObject *Sender);
    void rbtTodosClientesClick(TObject *Sender);
    void rbtListaClientesClick(TObject *Sender);
    void rbtTodosFuncClick(TObject *Sender);
    void rbtListaFuncClick(TObject *Sender);
    void btpClientesClick(TObject *Sender);
    void btpFuncClick(TObject *Sender);

    // Checks the choices in a fixed order and writes each accepted one into
    // Filtro; the first failure is reported at its control and abandons the
    // user action.
    void Vd_Parametros();

private:
    void describeDates();
    void describeSituations();
    void describePickers();
    // Reads the table afresh and lets the user pick rows into `list`.
    void pick(TADOIBQuery *query, TDataSource *source, const char *keyField, const char *captionKey,
              const char *emptyKey, AnsiString &list);
    // A radio button's click: the group's search button follows "Lista".
    void setListChosen(TBtnPesquisa *search, bool list);
    // Shows the size of each picked list beside its "Lista", greyed while
    // "Todos" is chosen; nothing for an empty list.
    void showPickCounts();
    static void showPickCount(TLabel *count, const AnsiString &list, const TRadioButton *listChosen);
    // Moves the focus to `control`, then reports the catalogue text of `key`.
    [[noreturn]] void reportAt(TWinControl *control, const char *key);
};
