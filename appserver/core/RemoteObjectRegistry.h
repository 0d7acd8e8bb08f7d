#pragma once

#include "RemoteObject.h"

#include <QHash>
#include <QString>

// The server objects clients can ask for, by registered name. Names are
// matched without regard to case, as automation names are. Filled before the
// server starts, then only read, from every connection's thread.
class RemoteObjectRegistry
{
public:
    void add(const QString &name, RemoteObjectFactory factory);
    bool contains(const QString &name) const;
    // Raises EAppServerError for a name nobody registered.
    const RemoteObjectFactory &factory(const QString &name) const;

    // The form of a name under which it is registered and looked up.
    static QString key(const QString &name) { return name.toCaseFolded(); }

private:
    QHash<QString, RemoteObjectFactory> m_factories;
};
