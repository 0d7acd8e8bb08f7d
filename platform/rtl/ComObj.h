#pragma once

#include "Variant.h"

#include <QList>
#include <QString>

#include <initializer_list>
#include <vector>

// The value a by-reference argument holds when the call returns, by its
// position among the call's arguments.
struct DispatchRefValue
{
    int index = 0;
    Variant value;
};

// What the far side of a late-bound call answers: the result and the new
// values of the arguments that were passed by reference.
struct DispatchResult
{
    Variant result;
    QList<DispatchRefValue> refValues;
};

// A late-bound automation interface: its methods are called by name with
// positional arguments, and by-reference arguments come back changed.
class IDispatch
{
public:
    virtual ~IDispatch() = default;

    // Calls `method`. An argument made with Variant::ByRef refers to the
    // caller's variable; on return it holds the value the method left in it
    // (a string converted back to AnsiString). If one of those values cannot
    // be stored, none is and the call raises.
    Variant Invoke(const QString &method, const QList<Variant> &args);
    Variant Invoke(const QString &method, const std::vector<Variant> &args);

protected:
    // Carries the call out. By-reference arguments still refer to the caller's
    // variables; an implementation reads them and leaves them alone.
    virtual DispatchResult Dispatch(const QString &method, const QList<Variant> &args) = 0;
};

// The automation idiom for a method call with a result.
Variant OleFunction(IDispatch &server, const QString &name, std::initializer_list<Variant> args);
