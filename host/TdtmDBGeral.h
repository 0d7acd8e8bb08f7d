#pragma once

#include "CompanyDatabase.h"
#include "DBGeral.h"

// The host's shared database data module: modules find it by its name,
// dtmDBGeral, and read the company database through its connection.
class TdtmDBGeral : public TDataModule
{
public:
    TdtmDBGeral(TComponent *AOwner, const DatabaseSettings &settings);

    // Where the connection opens the company database from its next use on.
    void SetDatabase(const DatabaseSettings &settings);

    TADOConnection *adcGeral;
    TDatabase *dtbGeral;
    TIBTransaction *ibtGeral;
};
