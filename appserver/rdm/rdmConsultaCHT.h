#pragma once

#include "KeyTable.h"
#include "RemoteObject.h"

#include <QByteArray>
#include <QSqlDatabase>

#include <memory>

// The server object "Cot09900.rdmConsultaCHT": answers GetConsultaCHT with a
// data packet of the matching CHTs, read with bound parameters only.
class rdmConsultaCHT : public RemoteObject
{
public:
    explicit rdmConsultaCHT(QSqlDatabase database);

    Variant Invoke(const QString &method, QList<Variant> &args) override;

    // Clientes, Funcionarios, Situacao, DtCHTInicial, DtCHTFinal; the packet
    // of the 21 result columns. The arguments are left as they came.
    QByteArray GetConsultaCHT(const QList<Variant> &args);

private:
    QSqlDatabase m_database;
    KeyTable m_clients;
    KeyTable m_employees;
};

// The factory the server's registry keeps under "Cot09900.rdmConsultaCHT".
std::unique_ptr<RemoteObject> makeRdmConsultaCHT(QSqlDatabase database);
