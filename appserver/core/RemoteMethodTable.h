#pragma once

#include "RemoteObject.h"
#include "Variant.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

// The methods of a server object, for its Invoke: each with the types of its
// parameters, so that an unknown name, a wrong count or an argument of the
// wrong type is answered with one clear message before the method runs.
// Method names are matched without regard to case, as automation names are.
class RemoteMethodTable
{
public:
    // A parameter that takes a value of any type (the automation VT_VARIANT).
    static constexpr VarType anyType = VarType(0x000C);

    using Method = std::function<MethodResult(CallContext &context, QList<Variant> &args)>;

    void add(const QString &name, QList<VarType> parameterTypes, Method method);
    MethodResult invoke(CallContext &context, const QString &name, QList<Variant> &args) const;

private:
    struct Entry
    {
        QString name;
        QList<VarType> parameterTypes;
        Method method;
    };

    static void checkArguments(const Entry &entry, const QList<Variant> &args);

    QHash<QString, Entry> m_methods;
};
