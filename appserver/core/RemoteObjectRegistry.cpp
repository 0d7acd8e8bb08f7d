/*
 * Keeps the factories by case-folded name, so a name added twice keeps only the last factory.
 */
#include "RemoteObjectRegistry.h"

#include "AppServerError.h"

void RemoteObjectRegistry::add(const QString &name, RemoteObjectFactory factory)
{
    m_factories.insert(key(name), std::move(factory));
}

bool RemoteObjectRegistry::contains(const QString &name) const
{
    return m_factories.contains(key(name));
}

// The reference points into the table, so it holds only while nothing is added.
const RemoteObjectFactory &RemoteObjectRegistry::factory(const QString &name) const
{
    const auto it = m_factories.constFind(key(name));
    if (it == m_factories.constEnd())
        throw EAppServerError(QStringLiteral("Objeto remoto desconhecido: %1.").arg(name));
    return it.value();
}
