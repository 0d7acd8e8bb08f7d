/*
 * Turns the five loosely typed call arguments into a filter the query can use without further
 * checks. Types and date limits are checked first, then the case of a filter never confirmed, and
 * after that the key lists, the statuses and the order of the days. The first fault found throws
 * with a message for the user, so no partly filled filter gets out.
 */
#include "ConsultaCHTFilter.h"

#include "ChtColumns.h"
#include "KeyList.h"
#include "SysUtils.h"

#include <cmath>

namespace {

// OLE dates of 0100-01-01 and 9999-12-31: a range ends at the start of the day
// after its last, and that must still be a four-digit year.
constexpr double firstOleDate = -657434.0;
constexpr double lastOleDate = 2958465.0;

// The arguments with their types checked but their meaning not yet. Dates stay numbers here so
// that neverConfirmed() can compare them with zero.
struct RawArguments
{
    QString clientes, funcionarios, situacao;
    double dtInicial = 0, dtFinal = 0;
};

QString text(const Variant &argument, const char *name)
{
    if (argument.Dereferenced().VarType() != varOleStr)
        throw Exception(QStringLiteral("O argumento %1 deve ser um texto.").arg(QLatin1String(name)));
    return argument.toString();
}

double oleDate(const Variant &argument, const char *name)
{
    const unsigned short type = argument.Dereferenced().VarType();
    // A plain double passes too, as an OLE date is a double counting days; whole-number types are
    // refused.
    if (type != varDate && type != varDouble)
        throw Exception(QStringLiteral("O argumento %1 deve ser uma data.").arg(QLatin1String(name)));
    const double value = argument.toDouble();
    // NaN compares false with both limits and would slip through without the isfinite test. The
    // upper limit is itself excluded: 2958464.5, noon on 9999-12-30, passes, and the day after it
    // still has a four-digit year.
    if (!std::isfinite(value) || value < firstOleDate || value >= lastOleDate)
        throw Exception(QStringLiteral("O argumento %1 não é uma data válida.").arg(QLatin1String(name)));
    return value;
}

RawArguments typed(const QList<Variant> &arguments)
{
    // Checked before any indexing below. The braced list there is evaluated left to right, so with
    // several bad arguments the leftmost is the one named.
    if (arguments.size() != 5)
        throw Exception(QStringLiteral("GetConsultaCHT espera 5 argumentos (Clientes, Funcionarios, Situacao, "
                                       "DtCHTInicial, DtCHTFinal), mas recebeu %1.").arg(arguments.size()));
    return {text(arguments[0], "Clientes"), text(arguments[1], "Funcionarios"), text(arguments[2], "Situacao"),
            oleDate(arguments[3], "DtCHTInicial"), oleDate(arguments[4], "DtCHTFinal")};
}

// All five must be blank together: zero alone is a valid OLE date, 1899-12-30, and an empty list
// alone gets its own message from keySelection().
bool neverConfirmed(const RawArguments &raw)
{
    return raw.clientes.isEmpty() && raw.funcionarios.isEmpty() && raw.situacao.isEmpty() && raw.dtInicial == 0
           && raw.dtFinal == 0;
}

QList<Cht::Status> chosenStatuses(const QString &situacao)
{
    try {
        return Cht::parseSituationCode(situacao);
    } catch (const Cht::ESituationCode &error) {
        // Rethrown so that the message names the argument and shows the expected form beside the
        // parser's own reason.
        throw Exception(QStringLiteral("O argumento Situacao deve ter a forma %1: %2.")
                            .arg(Cht::situationCodeForm(), error.Message()));
    }
}

// "T" for all, else a strict key list; the keys become bound values, never SQL text.
KeySelection keySelection(const QString &text, const char *argument, int maxKeyLength)
{
    // A default KeySelection has `all` set and no keys.
    if (text == QLatin1String("T"))
        return {};
    if (text.isEmpty())
        throw Exception(QStringLiteral("O argumento %1 não foi informado: deve ser T (todos) ou uma lista de chaves.")
                            .arg(QLatin1String(argument)));
    try {
        return {false, Wire::KeyList::parse(text, maxKeyLength)};
    } catch (const Wire::KeyList::EKeyList &error) {
        throw Exception(QStringLiteral("O argumento %1 deve ser T (todos) ou uma lista de chaves na forma "
                                       "'chave1','chave2': %2.").arg(QLatin1String(argument), error.Message()));
    }
}

} // namespace

ConsultaCHTFilter ConsultaCHTFilter::fromArguments(const QList<Variant> &arguments)
{
    const RawArguments raw = typed(arguments);
    // Must come before keySelection(), which would otherwise blame the empty Clientes argument
    // alone.
    if (neverConfirmed(raw))
        throw Exception(QStringLiteral("Parâmetros da consulta não informados. Confirme o filtro da consulta antes "
                                       "de verificar."));
    ConsultaCHTFilter filter;
    filter.clients = keySelection(raw.clientes, "Clientes", Cht::clientKeySize);
    filter.employees = keySelection(raw.funcionarios, "Funcionarios", Cht::employeeKeySize);
    filter.statuses = chosenStatuses(raw.situacao);
    // Only the day is kept: 45000.75 and 45000.0 both give 2023-03-15. The comparison below is
    // therefore between days, and equal days are a valid range of one day.
    filter.firstDay = TDateTime(raw.dtInicial).date();
    filter.lastDay = TDateTime(raw.dtFinal).date();
    if (filter.lastDay < filter.firstDay)
        throw Exception(QStringLiteral("O argumento DtCHTFinal (%1) é anterior a DtCHTInicial (%2).")
                            .arg(filter.lastDay.toString(QStringLiteral("dd/MM/yyyy")),
                                 filter.firstDay.toString(QStringLiteral("dd/MM/yyyy"))));
    return filter;
}
