/*
 * Reads a list argument into a KeySelection: "T" selects everything, and other text goes through a
 * strict parser that makes a single pass from left to right. The parser alternates between a
 * quoted key and a comma, with one position shared by all its steps, and throws at the first
 * departure from that form.
 */
#include "KeyList.h"

#include "SysUtils.h"

#include <QSet>

namespace {

constexpr QChar quote = u'\'';
constexpr QChar comma = u',';

class Parser
{
public:
    Parser(const QString &text, const QString &argument, int maxKeyLength)
        : m_text(text), m_argument(argument), m_maxKeyLength(maxKeyLength)
    {
    }

    QStringList keys()
    {
        QStringList keys;
        // The set answers whether a key was seen, while the list keeps the order: 'B','A','B'
        // gives B, A.
        QSet<QString> seen;
        for (;;) {
            const QString key = quotedKey();
            if (!seen.contains(key)) {
                seen.insert(key);
                keys.append(key);
            }
            if (atEnd())
                return keys;
            expect(comma, "vírgula");
            // Tested here so that a trailing comma gets its own message instead of a complaint
            // about a missing quote.
            if (atEnd())
                fail(QStringLiteral("a lista termina em vírgula"));
        }
    }

private:
    bool atEnd() const { return m_position == m_text.size(); }

    void expect(QChar expected, const char *what)
    {
        // The end is tested before the character is read. Positions in messages count from 1.
        if (atEnd() || m_text[m_position] != expected)
            fail(QStringLiteral("esperado %1 na posição %2").arg(QString::fromUtf8(what)).arg(m_position + 1));
        ++m_position;
    }

    QString quotedKey()
    {
        // The opening quote's position counted from 1, kept because m_position has moved on by the
        // time an error is reported.
        const qsizetype start = m_position + 1;
        expect(quote, "apóstrofo");
        QString key;
        for (;;) {
            if (atEnd())
                fail(QStringLiteral("a chave iniciada na posição %1 não tem apóstrofo de fechamento").arg(start));
            const QChar c = m_text[m_position++];
            if (c != quote) {
                // A quote needs a look at the next character: in 'D''A' the quote after D is
                // followed by another, so one quote is added and both are passed, giving D'A. A
                // quote followed by anything else, or by the end, closes the key.
                key += c;
            } else if (!atEnd() && m_text[m_position] == quote) {
                key += quote;
                ++m_position;
            } else {
                break;
            }
        }
        if (key.isEmpty())
            fail(QStringLiteral("chave vazia na posição %1").arg(start));
        // Measured after doubled quotes are merged, in UTF-16 units: 'D''A' counts as 3.
        if (key.size() > m_maxKeyLength)
            fail(QStringLiteral("a chave da posição %1 tem mais de %2 caracteres").arg(start).arg(m_maxKeyLength));
        return key;
    }

    [[noreturn]] void fail(const QString &problem) const
    {
        throw Exception(QStringLiteral("O argumento %1 deve ser T (todos) ou uma lista de chaves na forma "
                                       "'chave1','chave2': %2.").arg(m_argument, problem));
    }

    // References, not copies: the strings must outlive the parser, which holds for the temporary
    // that parse() uses within one expression.
    const QString &m_text;
    const QString &m_argument;
    const int m_maxKeyLength;
    qsizetype m_position = 0;
};

} // namespace

namespace KeyList {

KeySelection parse(const QString &text, const QString &argument, int maxKeyLength)
{
    // Only a bare capital T matches; a quoted 'T' is an ordinary key, and a lower-case t fails in
    // the parser at position 1.
    if (text == QLatin1String("T"))
        return {};
    if (text.isEmpty())
        throw Exception(QStringLiteral("O argumento %1 não foi informado: deve ser T (todos) ou uma lista de chaves.")
                            .arg(argument));
    return {false, Parser(text, argument, maxKeyLength).keys()};
}

} // namespace KeyList
