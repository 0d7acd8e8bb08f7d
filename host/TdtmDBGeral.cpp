/*
 * Builds the shared data module with its three components and gives the connection an opener that
 * carries the settings.
 */
#include "TdtmDBGeral.h"

TdtmDBGeral::TdtmDBGeral(TComponent *AOwner, const DatabaseSettings &settings) : TDataModule(AOwner)
{
    SetName(QStringLiteral("dtmDBGeral"));
    adcGeral = NewComponent<TADOConnection>(this, "adcGeral");
    dtbGeral = NewComponent<TDatabase>(this, "dtbGeral");
    dtbGeral->SetConnection(adcGeral);
    ibtGeral = NewComponent<TIBTransaction>(this, "ibtGeral");
    SetDatabase(settings);
}

void TdtmDBGeral::SetDatabase(const DatabaseSettings &settings)
{
    // Captured by value, so the caller's settings may go before the connection opens.
    adcGeral->SetOpener(
        [settings](const QString &connectionName) { return CompanyDatabase::open(settings, connectionName); });
}
