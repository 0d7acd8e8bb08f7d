#pragma once

#include "SysUtils.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <limits>

// A list of keys as one text: 'K1','K2',... with each key in single quotes,
// a quote inside a key doubled, commas between them and nothing else, not
// even a blank; no keys is the empty text. The picker writes it and the
// server reads it, so a malformed list is an error rather than a guess.
namespace Wire::KeyList {

// What is wrong with a text that is not such a list, e.g. "esperado vírgula
// na posição 6"; the reader names the argument it came in.
class EKeyList : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EKeyList"); }
};

QString format(const QStringList &keys);
// The distinct keys, in the order first given. Raises EKeyList for a text of
// another form, an empty key, a key holding U+0000 or a lone surrogate, or
// one longer than `maxKeyLength` code points (Wire::TextLength).
QStringList parse(QStringView text, int maxKeyLength = std::numeric_limits<int>::max());

} // namespace Wire::KeyList
