#pragma once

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
    TGroupBox *grbFunc;
    TRadioButton *rbtTodosFunc;
    TRadioButton *rbtListaFunc;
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

    void FormClose(TObject *Sender, TCloseAction &Action) override;
    void sbtConfirmaClick(TObject *Sender);
    void grbDataCHTExit(TObject *Sender);
    void depCHTInicialExit(TObject *Sender);
    void depCHTFinalExit(TObject *Sender);

    // Checks the choices in a fixed order and writes each accepted one into
    // Filtro; the first failure is reported at its control and abandons the
    // user action.
    void Vd_Parametros();

private:
    void describeDates();
    void describeSituations();
    // Moves the focus to `control`, then reports the catalogue text of `key`.
    [[noreturn]] void reportAt(TWinControl *control, const char *key);
};
