#pragma once

#include "DBGeral.h"

// The host's shared database data module: modules find it by its name,
// dtmDBGeral, and read the company database through its connection.
class TdtmDBGeral : public TDataModule
{
public:
    TdtmDBGeral(TComponent *AOwner, const DatabaseSettings &settings);

    TADOConnection *adcGeral;
    TDatabase *dtbGeral;
    TIBTransaction *ibtGeral;
};
