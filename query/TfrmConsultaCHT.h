#pragma once

#include "DBClient.h"
#include "Frmpadrgrid.h"
#include "NetConnection.h"
#include "Newmenus.h"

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

    void FormCreate(TObject *Sender) override;
    void netConsultaCHTBeforeConnect(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action) override;
    void sbtFiltroClick(TObject *Sender);
    void dtsPadraoStateChange(TObject *Sender) override;
    void dbgPadraoDrawColumnCell(TObject *Sender, const TRect &Rect, int DataCol, TColumn *Column, TGridDrawState State);
    void sbtVerificarClick(TObject *Sender) override;

private:
    void describeResultSet();
    void describeGrid();
    void describeDetailPanel();
    void describeFilterCommand();
};
