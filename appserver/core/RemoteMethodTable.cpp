/*
 * Looks up a method by its case-folded name, checks the arguments against the registered parameter
 * types and only then runs it. The check tries each conversion and drops the result, so the method
 * receives the argument list unchanged. A step that fails throws EAppServerError with a Portuguese
 * message that names the method.
 */
#include "RemoteMethodTable.h"

#include "AppServerError.h"

namespace {

QString argumentCount(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 argumento") : QStringLiteral("%1 argumentos").arg(count);
}

QString typeName(VarType type)
{
    switch (type) {
    case varOleStr:
        return QStringLiteral("um texto");
    case varDate:
        return QStringLiteral("uma data");
    case varBoolean:
        return QStringLiteral("um valor lógico");
    case varInteger:
    case varInt64:
        return QStringLiteral("um número inteiro");
    case varDouble:
        return QStringLiteral("um número");
    case varArrayOfByte:
        return QStringLiteral("uma sequência de bytes");
    default:
        // Padded to four hex digits: type 6 reads as 0x0006.
        return QStringLiteral("um valor do tipo 0x%1").arg(int(type), 4, 16, QLatin1Char('0'));
    }
}

// Whether the value can be read as the type, the same way the method will read it.
bool converts(const Variant &value, VarType type)
{
    if (type == RemoteMethodTable::anyType)
        return true;
    // Only whether the conversion throws counts. EVariantTypeCast means no; another exception goes
    // on to the caller.
    try {
        switch (type) {
        case varOleStr:
            value.toString();
            break;
        case varDate:
            value.toDateTime();
            break;
        case varBoolean:
            value.toBool();
            break;
        case varInteger:
        case varInt64:
            value.toInt64();
            break;
        case varDouble:
            value.toDouble();
            break;
        case varArrayOfByte:
            value.toByteArray();
            break;
        default:
            // There is no conversion to try for the other types, so the value must already have
            // exactly this one.
            return value.VarType() == type;
        }
        return true;
    } catch (const EVariantTypeCast &) {
        return false;
    }
}

} // namespace

void RemoteMethodTable::add(const QString &name, QList<VarType> parameterTypes, Method method)
{
    // Adding a name again, in whatever case, replaces the earlier entry. The entry keeps the
    // spelling given here for the error messages.
    m_methods.insert(name.toCaseFolded(), Entry{name, std::move(parameterTypes), std::move(method)});
}

void RemoteMethodTable::checkArguments(const Entry &entry, const QList<Variant> &args)
{
    // The count must match exactly, as there are no optional parameters. This also keeps the index
    // below within parameterTypes.
    if (args.size() != entry.parameterTypes.size())
        throw EAppServerError(QStringLiteral("O método remoto %1 espera %2, mas recebeu %3.")
                                  .arg(entry.name, argumentCount(entry.parameterTypes.size()))
                                  .arg(args.size()));
    // Stops at the first argument that does not fit. The message counts from 1, so index 0 is
    // argument 1.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (!converts(args.at(i), entry.parameterTypes.at(i)))
            throw EAppServerError(QStringLiteral("O argumento %1 do método remoto %2 deveria ser %3.")
                                      .arg(i + 1)
                                      .arg(entry.name, typeName(entry.parameterTypes.at(i))));
    }
}

MethodResult RemoteMethodTable::invoke(CallContext &context, const QString &name, QList<Variant> &args) const
{
    const auto it = m_methods.constFind(name.toCaseFolded());
    if (it == m_methods.constEnd())
        throw EAppServerError(QStringLiteral("Método remoto desconhecido: %1.").arg(name));
    checkArguments(it.value(), args);
    return it->method(context, args);
}
