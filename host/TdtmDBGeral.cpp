#include "TdtmDBGeral.h"

TdtmDBGeral::TdtmDBGeral(TComponent *AOwner, const DatabaseSettings &settings) : TDataModule(AOwner)
{
    SetName(QStringLiteral("dtmDBGeral"));
    adcGeral = NewComponent<TADOConnection>(this, "adcGeral");
    adcGeral->SetSettings(settings);
    dtbGeral = NewComponent<TDatabase>(this, "dtbGeral");
    dtbGeral->SetConnection(adcGeral);
    ibtGeral = NewComponent<TIBTransaction>(this, "ibtGeral");
}
