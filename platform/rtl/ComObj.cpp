/*
 * Completes a late-bound call: Dispatch carries it out, the returned by-reference values are
 * checked against the arguments, and they are then stored in the caller's variables. The check
 * must come first, since storing uses the indexes without testing them and a bad one must leave
 * the variables unchanged.
 */
#include "ComObj.h"

namespace {

void checkRefTargets(const QString &method, const QList<Variant> &args, const QList<DispatchRefValue> &refValues)
{
    for (const DispatchRefValue &ref : refValues) {
        // Indexes count from 0, but the message counts from 1: index 0 is reported as argument 1.
        if (ref.index < 0 || ref.index >= args.size() || !args.at(ref.index).IsByRef())
            throw Exception(QStringLiteral("A resposta de %1 traz um valor para o argumento %2, "
                                           "que não foi passado por referência.")
                                .arg(method)
                                .arg(ref.index + 1));
    }
}

// Stores every new value, or none: a value that does not fit its variable
// puts back the ones already stored before the error goes on.
void writeBack(const QList<Variant> &args, const QList<DispatchRefValue> &refValues)
{
    QList<Variant> previous;
    previous.reserve(refValues.size());
    // All old values are taken before the first store, so any of them can be put back.
    for (const DispatchRefValue &ref : refValues)
        previous.append(args.at(ref.index).Dereferenced());

    qsizetype stored = 0;
    try {
        for (; stored < refValues.size(); ++stored)
            args.at(refValues.at(stored).index).AssignToReference(refValues.at(stored).value);
    } catch (...) {
        // If the third value throws, stored is 2 and the loop restores entries 1 and 0. The entry
        // that threw is not restored.
        while (stored-- > 0)
            args.at(refValues.at(stored).index).AssignToReference(previous.at(stored));
        throw;
    }
}

} // namespace

Variant IDispatch::Invoke(const QString &method, const QList<Variant> &args)
{
    DispatchResult answer = Dispatch(method, args);
    checkRefTargets(method, args, answer.refValues);
    writeBack(args, answer.refValues);
    return std::move(answer.result);
}

Variant IDispatch::Invoke(const QString &method, const std::vector<Variant> &args)
{
    return Invoke(method, QList<Variant>(args.begin(), args.end()));
}

Variant OleFunction(IDispatch &server, const QString &name, std::initializer_list<Variant> args)
{
    return server.Invoke(name, QList<Variant>(args));
}
