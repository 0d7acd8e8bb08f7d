#pragma once

#include "Classes.h"
#include "SysUtils.h"

#include <QSqlDatabase>

#include <functional>

// The connection components of the host's shared database data module. The
// two access paths of the platform (ADO and the native one) lead here to the
// same Qt connection.
class TADOConnection : public TComponent
{
public:
    // Opens a database connection under the given name, or raises; the host
    // provides it, as only the host knows where its database is.
    using Opener = std::function<QSqlDatabase(const QString &connectionName)>;

    explicit TADOConnection(TComponent *AOwner);
    ~TADOConnection() override;

    // A new opener takes effect at the next use: the open connection closes.
    void SetOpener(Opener opener);
    // The open connection, opened on first use; a failure raises and the next
    // use tries again.
    QSqlDatabase Database();

private:
    void closeConnection();

    Opener m_opener;
    QString m_connectionName; // named once opened, for the destructor
};

class TDatabase : public TComponent
{
public:
    using TComponent::TComponent;
    void SetConnection(TADOConnection *connection) { m_connection = connection; }
    TADOConnection *Connection() const { return m_connection; }

private:
    TADOConnection *m_connection = nullptr;
};

class TIBTransaction : public TComponent
{
public:
    using TComponent::TComponent;
};

// The host's shared database data module, found at run time by its name.
class TDataModule : public TComponent
{
public:
    using TComponent::TComponent;
};

namespace DBGeral {
// The application's data module of that name; raises when there is none.
TDataModule &DataModule(const QString &name);
// A component of a data module, "module.component"; raises when missing.
TComponent &ResolveComponent(const QString &reference);

template<class T>
T &Resolve(const QString &reference)
{
    if (auto *component = dynamic_cast<T *>(&ResolveComponent(reference)))
        return *component;
    throw Exception(QStringLiteral("O componente %1 não é do tipo esperado.").arg(reference));
}
} // namespace DBGeral
