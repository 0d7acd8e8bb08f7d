#pragma once

#include "Cli_Cot09900.h"
#include "Cli_Cot09901.h"
#include "Forms.h"
#include "Lumora.h"
#include "Pkg_Cot09900.h"
#include "Recorders.h"
#include "TfrmConsultaCHT.h"
#include "TfrmFiltroConsCHT.h"
#include "TfrmPrincipal.h"
#include "WhenModal.h"

#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// The module started as the host starts it: the host's main window with its
// MDI area, then the module's Initialize. Each test runs in a process of its
// own (the module keeps its screens for the life of the process).
class ModuleFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // As after loading the module afresh, also when several tests share
        // one process (ctest runs each in its own).
        Cli_Cot09900::frmConsultaCHT = nullptr;
        Cli_Cot09900::boIdCriado = false;
        Cli_Cot09901::frmFiltroConsCHT = nullptr;
        Forms::Initialization();
        Application->CreateForm(mainForm);
        mainForm->Show();
        Lumora::SetServerAddress("127.0.0.1", unusedPort());
        Initialize();
    }

    void TearDown() override
    {
        Application->DestroyForms();
        Finalize();
        Forms::Finalization();
    }

    // Runs `whileShown` once the filter dialog is up modally, then closes it
    // the way the user does without confirming.
    static void whenDialogShown(std::function<void(TfrmFiltroConsCHT &)> whileShown)
    {
        whenModal<TfrmFiltroConsCHT>(Cli_Cot09901::frmFiltroConsCHT, [whileShown](TfrmFiltroConsCHT &dialog) {
            whileShown(dialog);
            dialog.Close();
        });
    }

    static int unusedPort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        return probe.serverPort(); // closed again when probe goes
    }

    static int screensOwnedByApplication()
    {
        int count = 0;
        for (TComponent *c : Application->Components())
            count += dynamic_cast<TfrmConsultaCHT *>(c) != nullptr;
        return count;
    }

    TfrmPrincipal *mainForm = nullptr;
    MessageRecorder messages;
};
