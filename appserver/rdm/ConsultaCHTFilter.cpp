#include "ConsultaCHTFilter.h"

#include "SysUtils.h"

#include <cmath>

namespace {

constexpr int clientKeySize = 21;
constexpr int employeeKeySize = 10;
// OLE dates of 0100-01-01 and 9999-12-31: a range ends at the start of the day
// after its last, and that must still be a four-digit year.
constexpr double firstOleDate = -657434.0;
constexpr double lastOleDate = 2958465.0;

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
    if (type != varDate && type != varDouble)
        throw Exception(QStringLiteral("O argumento %1 deve ser uma data.").arg(QLatin1String(name)));
    const double value = argument.toDouble();
    if (!std::isfinite(value) || value < firstOleDate || value >= lastOleDate)
        throw Exception(QStringLiteral("O argumento %1 não é uma data válida.").arg(QLatin1String(name)));
    return value;
}

RawArguments typed(const QList<Variant> &arguments)
{
    if (arguments.size() != 5)
        throw Exception(QStringLiteral("GetConsultaCHT espera 5 argumentos (Clientes, Funcionarios, Situacao, "
                                       "DtCHTInicial, DtCHTFinal), mas recebeu %1.").arg(arguments.size()));
    return {text(arguments[0], "Clientes"), text(arguments[1], "Funcionarios"), text(arguments[2], "Situacao"),
            oleDate(arguments[3], "DtCHTInicial"), oleDate(arguments[4], "DtCHTFinal")};
}

bool neverConfirmed(const RawArguments &raw)
{
    return raw.clientes.isEmpty() && raw.funcionarios.isEmpty() && raw.situacao.isEmpty() && raw.dtInicial == 0
           && raw.dtFinal == 0;
}

[[noreturn]] void badSituation(const QString &problem)
{
    throw Exception(QStringLiteral("O argumento Situacao deve ter a forma _P_, _P_A_, ... com as letras P, A, R "
                                   "e N, cada uma uma só vez: %1.").arg(problem));
}

// "_" then letter and "_" for each status: every odd position a letter.
QByteArray statusLetters(const QString &situacao)
{
    if (situacao.size() < 3 || situacao.size() % 2 == 0)
        badSituation(QStringLiteral("\"%1\" não tem o tamanho de uma combinação válida").arg(situacao));
    QByteArray letters;
    for (qsizetype i = 0; i < situacao.size(); ++i) {
        const QChar c = situacao[i];
        if (i % 2 == 0) {
            if (c != u'_')
                badSituation(QStringLiteral("esperado _ na posição %1").arg(i + 1));
        } else if (!QStringLiteral("PARN").contains(c)) {
            badSituation(QStringLiteral("letra desconhecida \"%1\" na posição %2").arg(c).arg(i + 1));
        } else if (letters.contains(char(c.unicode()))) {
            badSituation(QStringLiteral("a letra %1 aparece mais de uma vez").arg(c));
        } else {
            letters += char(c.unicode());
        }
    }
    return letters;
}

} // namespace

ConsultaCHTFilter ConsultaCHTFilter::fromArguments(const QList<Variant> &arguments)
{
    const RawArguments raw = typed(arguments);
    if (neverConfirmed(raw))
        throw Exception(QStringLiteral("Parâmetros da consulta não informados. Confirme o filtro da consulta antes "
                                       "de verificar."));
    ConsultaCHTFilter filter;
    filter.clients = KeyList::parse(raw.clientes, QStringLiteral("Clientes"), clientKeySize);
    filter.employees = KeyList::parse(raw.funcionarios, QStringLiteral("Funcionarios"), employeeKeySize);
    filter.statuses = statusLetters(raw.situacao);
    filter.firstDay = TDateTime(raw.dtInicial).date();
    filter.lastDay = TDateTime(raw.dtFinal).date();
    if (filter.lastDay < filter.firstDay)
        throw Exception(QStringLiteral("O argumento DtCHTFinal (%1) é anterior a DtCHTInicial (%2).")
                            .arg(filter.lastDay.toString(QStringLiteral("dd/MM/yyyy")),
                                 filter.firstDay.toString(QStringLiteral("dd/MM/yyyy"))));
    return filter;
}
