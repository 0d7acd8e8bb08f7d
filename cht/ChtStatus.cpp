/*
 * Converts between statuses, their letters and the underscore-separated situation code. The
 * statuses array drives the lookup, the building of codes and the help text, so all three follow
 * its order. Parsing goes through statusOf for each letter and reports the first problem by
 * throwing.
 */
#include "ChtStatus.h"

#include <algorithm>

namespace Cht {

namespace {

[[noreturn]] void badCode(const QString &problem)
{
    throw ESituationCode(problem);
}

} // namespace

std::optional<Status> statusOf(QStringView text)
{
    // Exactly one character, matched with regard to case: "a" is no status.
    if (text.size() != 1)
        return std::nullopt;
    for (Status status : statuses)
        if (text[0] == QLatin1Char(letter(status)))
            return status;
    return std::nullopt;
}

QString statusName(Status status)
{
    switch (status) {
    case Status::NotApproved: return QStringLiteral("Não Aprovada");
    case Status::Approved: return QStringLiteral("Aprovada");
    case Status::Billed: return QStringLiteral("Faturada");
    case Status::NotBilled: return QStringLiteral("Não Faturada");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

QString situationCode(const QList<Status> &chosen)
{
    QString code(QLatin1Char('_'));
    // Walking statuses rather than chosen fixes the order and drops duplicates: Billed, Approved
    // gives "_A_R_". Nothing chosen gives "_", which parseSituationCode refuses.
    for (Status status : statuses) {
        if (chosen.contains(status)) {
            code += QLatin1Char(letter(status));
            code += QLatin1Char('_');
        }
    }
    return code;
}

// Every even position an underscore, every odd one a letter.
QList<Status> parseSituationCode(QStringView code)
{
    // A code of n letters has 2n + 1 characters, so an even length is wrong and 3 is the shortest.
    if (code.size() < 3 || code.size() % 2 == 0)
        badCode(QStringLiteral("\"%1\" não tem o tamanho de uma combinação válida").arg(code));
    QList<Status> found;
    for (qsizetype i = 0; i < code.size(); ++i) {
        if (i % 2 == 0) {
            // Positions in the messages count from 1, hence i + 1.
            if (code[i] != u'_')
                badCode(QStringLiteral("esperado _ na posição %1").arg(i + 1));
            continue;
        }
        const std::optional<Status> status = statusOf(code.mid(i, 1));
        if (!status)
            badCode(QStringLiteral("letra desconhecida \"%1\" na posição %2").arg(code[i]).arg(i + 1));
        if (found.contains(*status))
            badCode(QStringLiteral("a letra %1 aparece mais de uma vez").arg(code[i]));
        found.append(*status);
    }
    return found;
}

QString situationCodeForm()
{
    QStringList letters;
    for (Status status : statuses)
        letters << QString(QLatin1Char(letter(status)));
    // Taken off the list so that the last letter can follow "e" instead of a comma.
    const QString last = letters.takeLast();
    return QStringLiteral("%1, %2, ... com as letras %3 e %4, cada uma uma só vez")
        .arg(situationCode({statuses[0]}), situationCode({statuses[0], statuses[1]}), letters.join(u", "), last);
}

} // namespace Cht
