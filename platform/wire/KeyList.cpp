/*
 * Turns a list of keys into quoted, comma-separated text and back. Writing doubles the quotes and
 * joins, and refuses nothing; reading hands a text that is not empty to a Parser, which goes
 * through it once from left to right, taking a quoted key and then a comma in turn. Its helpers
 * share one position, and the first breach of the form throws EKeyList, so a partial list is never
 * returned.
 */
#include "KeyList.h"

#include "TextLength.h"

#include <QSet>

namespace Wire::KeyList {

namespace {

constexpr QChar quote = u'\'';
constexpr QChar comma = u',';

class Parser
{
public:
    Parser(QStringView text, int maxKeyLength) : m_text(text), m_maxKeyLength(maxKeyLength) {}

    QStringList keys()
    {
        QStringList keys;
        QSet<QString> seen;
        for (;;) {
            const QString key = quotedKey();
            if (!seen.contains(key)) {
                seen.insert(key);
                keys.append(key);
            }
            // The text may end only here, right after a key. Once a comma is taken another key
            // must follow, so 'A', is refused.
            if (atEnd())
                return keys;
            expect(comma, "vírgula");
            if (atEnd())
                fail(QStringLiteral("a lista termina em vírgula"));
        }
    }

private:
    bool atEnd() const { return m_position == m_text.size(); }

    void expect(QChar expected, const char *what)
    {
        if (atEnd() || m_text[m_position] != expected)
            fail(QStringLiteral("esperado %1 na posição %2").arg(QString::fromUtf8(what)).arg(m_position + 1));
        ++m_position;
    }

    QString quotedKey()
    {
        // Counted from one and taken before expect() moves on, so the messages below point at the
        // opening quote.
        const qsizetype start = m_position + 1;
        expect(quote, "apóstrofo");
        QString key;
        for (;;) {
            if (atEnd())
                fail(QStringLiteral("a chave iniciada na posição %1 não tem apóstrofo de fechamento").arg(start));
            const QChar c = m_text[m_position++];
            if (c != quote) {
                key += c;
            } else if (!atEnd() && m_text[m_position] == quote) {
                // A quote followed by another stands for one quote of the key, and one followed by
                // anything else closes it: 'a''b' gives a'b.
                key += quote;
                ++m_position;
            } else {
                break;
            }
        }
        if (key.isEmpty())
            fail(QStringLiteral("chave vazia na posição %1").arg(start));
        // Neither can be a key in any database: PostgreSQL text holds no NUL,
        // and half a surrogate pair is no character at all.
        if (key.contains(QChar::Null))
            fail(QStringLiteral("a chave da posição %1 contém um caractere nulo").arg(start));
        if (!key.isValidUtf16())
            fail(QStringLiteral("a chave da posição %1 contém um texto inválido").arg(start));
        // Measured after the doubled quotes are undone; a key of exactly the limit passes.
        if (TextLength::of(key) > m_maxKeyLength)
            fail(QStringLiteral("a chave da posição %1 tem mais de %2 caracteres").arg(start).arg(m_maxKeyLength));
        return key;
    }

    [[noreturn]] static void fail(const QString &problem) { throw EKeyList(problem); }

    QStringView m_text;
    const int m_maxKeyLength;
    qsizetype m_position = 0;
};

} // namespace

QString format(const QStringList &keys)
{
    QStringList quoted;
    quoted.reserve(keys.size());
    for (QString key : keys)
        quoted << quote + key.replace(quote, QStringLiteral("''")) + quote;
    return quoted.join(comma);
}

QStringList parse(QStringView text, int maxKeyLength)
{
    // The Parser would demand an opening quote here, while empty text is the list without keys.
    if (text.isEmpty())
        return {};
    return Parser(text, maxKeyLength).keys();
}

} // namespace Wire::KeyList
