/*
 * Keeps at most one registered Qt SQL connection per component and finds shared components by a
 * dotted "module.component" reference. An empty m_connectionName means nothing is registered:
 * Database() fills it after a successful opening, closeConnection() clears it. Both lookups raise
 * instead of returning null, so callers get a usable reference.
 */
#include "DBGeral.h"

#include "Forms.h"
#include "SysUtils.h"

TADOConnection::TADOConnection(TComponent *AOwner) : TComponent(AOwner) {}

TADOConnection::~TADOConnection()
{
    closeConnection();
}

void TADOConnection::SetOpener(Opener opener)
{
    m_opener = std::move(opener);
    closeConnection();
}

void TADOConnection::closeConnection()
{
    if (m_connectionName.isEmpty())
        return;
    // The false stops this lookup from opening a closed connection. The temporary handle dies with
    // the statement, before removeDatabase, which expects no handle still in use.
    QSqlDatabase::database(m_connectionName, false).close();
    QSqlDatabase::removeDatabase(m_connectionName);
    m_connectionName.clear();
}

QSqlDatabase TADOConnection::Database()
{
    if (!m_connectionName.isEmpty()) {
        QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
        // A dropped connection is first reopened under its own name; only when that fails is it
        // removed and the opener asked again.
        if (database.isOpen() || database.open())
            return database;
        closeConnection();
    }
    if (!m_opener)
        throw Exception(QStringLiteral("A conexão %1 não tem um banco de dados configurado.").arg(Name()));
    const QString name = QStringLiteral("%1.%2").arg(Owner() ? Owner()->Name() : QString(), Name());
    QSqlDatabase database = m_opener(name);
    // Stored only now: if the opener raises, the name stays empty and the next call starts afresh.
    m_connectionName = name;
    return database;
}

namespace DBGeral {

TDataModule &DataModule(const QString &name)
{
    auto *module = Application ? dynamic_cast<TDataModule *>(Application->FindComponent(name)) : nullptr;
    if (!module)
        throw Exception(QStringLiteral("O módulo de dados compartilhado %1 não foi encontrado.").arg(name));
    return *module;
}

TComponent &ResolveComponent(const QString &reference)
{
    const QString moduleName = reference.section(QLatin1Char('.'), 0, 0);
    const QString componentName = reference.section(QLatin1Char('.'), 1);
    TComponent *component = DataModule(moduleName).FindComponent(componentName);
    if (!component)
        throw Exception(QStringLiteral("O módulo de dados %1 não tem o componente %2.").arg(moduleName, componentName));
    return *component;
}

} // namespace DBGeral
