#pragma once

#include "ButtonFlat.h"
#include "ComCtrls.h"
#include "DBCtrls.h"
#include "DBGrids.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "GridOutput.h"
#include "Lum_msg.h"
#include "Menus.h"
#include "Printers.h"
#include "StdCtrls.h"

#include <memory>

class Listing;
class TDataSource;

// The standard grid screen: tool bar, a page holding the data grid, the
// navigator bar, the menu and the grid's data source. A derived screen's
// description points dtsPadrao at its own data set and adds its controls.
//
// Closing the screen hides it: the screen stays alive with its rows, so the
// module can show the same instance again.
class TfrmPadraoGrid : public TForm
{
public:
    explicit TfrmPadraoGrid(TComponent *AOwner);
    ~TfrmPadraoGrid() override;

    TLabel *lblCodTela;
    TPanel *panMenu;
    TButtonFlat *sbtVerificar;
    TButtonFlat *sbtVisualizar;
    TButtonFlat *sbtImprimir;
    TButtonFlat *sbtAjuda;
    TButtonFlat *sbtFechar;
    TPageControl *pgcPadrao;
    TTabSheet *tshPadrao;
    TPanel *panDbgPadrao;
    TScrollBox *scbFolhaDados;
    TDBGrid *dbgPadrao;
    TPanel *panNavigator;
    TDBText *dbtNome;
    TDBNavigator *dbnPadrao;
    TMainMenu *mnuMenu;
    TMenuItem *mnuOperacao;
    TMenuItem *mnuListagem;
    TMenuItem *mnuConfigImpressora;
    TMenuItem *mnuLinhaExportar;
    TMenuItem *mnuExportarPDF;
    TMenuItem *mnuExportarCSV;
    TMenuItem *mnuExportarXLSX;
    TMenuItem *mnuManutencao;
    TMenuItem *mnuIncluir;
    TMenuItem *mnuAlterar;
    TMenuItem *mnuExcluir;
    TMenuItem *mnuCancelar;
    TMenuItem *mnuConfirmar;
    TDataSource *dtsPadrao;
    TMessages *msgPadrao;
    TMessages *msgMensagensPadroes;
    TPrinterSetupDialog *psdConfigurar;
    TPrintDialog *prdImprimir;
    TPopupMenu *pmnNavegar;

    // The output commands the state change drives: the print and preview
    // buttons, and the listing and printer set-up entries.
    TControl *OutputControl(int index) const;
    TMenuItem *OutputMenuItem(int index) const;

    // Bound by name in this description; a derived screen's method of the
    // same name takes their place.
    virtual void FormCreate(TObject *Sender);
    virtual void FormClose(TObject *Sender, TCloseAction &Action);
    virtual void dtsPadraoStateChange(TObject *Sender);
    virtual void sbtVerificarClick(TObject *Sender);

    // What the output commands hand on: the grid's visible columns at their
    // widths, in the order shown, under the screen's caption and code; then
    // whatever OnDescribeOutput, set by a derived screen's description, adds.
    GridOutput::Document OutputDocument() const;
    std::function<void(GridOutput::Document &)> OnDescribeOutput;

    // The output commands: the listing printed, previewed, saved as PDF, the
    // rows exported, the printer set up. The export entries follow the rows.
    void PrintListing();
    void PreviewListing();
    void SavePdf(const Listing &listing);
    void ExportRows(const QString &format);

private:
    void setUpPrinter();
    void print();
    QString chooseFile(const QString &title, const QString &extension, const QString &filter) const;

    class ExportEntries;
    std::unique_ptr<ExportEntries> m_exportEntries;
};
