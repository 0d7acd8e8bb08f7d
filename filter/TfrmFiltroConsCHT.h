#pragma once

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
    TGroupBox *grbSituacao;
    TCheckBox *chbPendente;
    TCheckBox *chbAprovada;
    TCheckBox *chbRealizada;
    TCheckBox *chbNFaturada;

    void FormClose(TObject *Sender, TCloseAction &Action) override;
};
