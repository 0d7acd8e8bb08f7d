#pragma once

#include "DBClient.h"
#include "Frmpadrgrid.h"
#include "NetConnection.h"
#include "Newmenus.h"

#include <memory>

class ChtTotals;
class ChtTotalsLink;
class ResumoCHT;
namespace ChtOutput {
class Lights;
}

// "Consulta de CHT": the CHTs of the last query in a read-only grid, with a
// detail panel for the current row, a filter command and a verify command.
class TfrmConsultaCHT : public TfrmPadraoGrid
{
public:
    explicit TfrmConsultaCHT(TComponent *AOwner);
    ~TfrmConsultaCHT() override;

    TNetConnection *netConsultaCHT;
    TClientDataSet *cdsConsultaCHT;
    TStringField *cdsConsultaCHTNMFANTCLIE;
    TStringField *cdsConsultaCHTNMFUNC;
    TStringField *cdsConsultaCHTNRSEQUCHT;
    TDateTimeField *cdsConsultaCHTDTINCLCHT;
    TDateTimeField *cdsConsultaCHTINICIOCSA;
    TDateTimeField *cdsConsultaCHTFIMCSA;
    TStringField *cdsConsultaCHTNRPROPOSFAS;
    TStringField *cdsConsultaCHTNRVERPROPFAS;
    TStringField *cdsConsultaCHTCDTIPOSERV;
    TStringField *cdsConsultaCHTNRSERVCONT;
    TStringField *cdsConsultaCHTCDCLIENTE;
    TStringField *cdsConsultaCHTNRINSJURCLIE;
    TStringField *cdsConsultaCHTCDFUNC;
    TStringField *cdsConsultaCHTIDSTATUSCHT;
    TStringField *cdsConsultaCHTNRLANCTONF;
    TStringField *cdsConsultaCHTNRINVOICE;
    TStringField *cdsConsultaCHTDSALTERACAOCHT;
    TStringField *cdsConsultaCHTQTHRAPROFATUCHT;
    TStringField *cdsConsultaCHTQTHREXTRSERVCHT;
    TFloatField *cdsConsultaCHTVRFATU;
    TStringField *cdsConsultaCHTNMTIPOSERV;

    TPanel *panCHT;
    TLabel *lblHrNormal;
    TLabel *lblHrExtra;
    TLabel *lblValorFaturar;
    TLabel *lblNotaFisc;
    TLabel *lblInvoice;
    TDBText *dbtHrNormal;
    TDBText *dbtHrExtra;
    TDBText *dbtVrFaturar;
    TDBText *dbtNotaFiscal;
    TDBText *dbtInvoice;

    TButtonFlat *sbtFiltro;
    TImage *imgCinza;
    TImage *imgVerde;
    TImage *imgAzul;
    TImage *imgAmarelo;
    Newmenus::TMenuItem *mnuLinha4;
    Newmenus::TMenuItem *mnuFiltrar;

    // The totals of the loaded rows: under the grid, on the "Resumo" page
    // and at the end of the listing. The page has no tab, as a tab row would
    // take the grid's designed height: mnuResumo (Ctrl+R) turns to it and back.
    TTabSheet *tshResumo;
    Newmenus::TMenuItem *mnuLinhaResumo;
    Newmenus::TMenuItem *mnuResumo;
    ResumoCHT *Resumo() const { return m_resumo; }
    const ChtTotals &Totals() const;

    void FormCreate(TObject *Sender) override;
    void netConsultaCHTBeforeConnect(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action) override;
    void sbtFiltroClick(TObject *Sender);
    void dtsPadraoStateChange(TObject *Sender) override;
    void dbgPadraoDrawColumnCell(TObject *Sender, const TRect &Rect, int DataCol, TColumn *Column, TGridDrawState State);
    void sbtVerificarClick(TObject *Sender) override;
    void mnuResumoClick(TObject *Sender);

private:
    void describeResultSet();
    void describeGrid();
    void describeDetailPanel();
    void describeFilterCommand();
    void describeOutputs();

    std::unique_ptr<ChtOutput::Lights> m_lights;
    ResumoCHT *m_resumo = nullptr;
    std::unique_ptr<ChtTotalsLink> m_totals;
};
