#pragma once

#include <QString>
#include <QStringList>

// Which keys a list argument selects: all of them, or exactly `keys`.
struct KeySelection
{
    bool all = true;
    QStringList keys; // distinct, in the order first given
};

// The list arguments of the CHT query: "T" for all, otherwise keys written
// 'K1','K2',... with a quote inside a key doubled. Nothing else is accepted,
// not even a blank between items, so a malformed list is an error rather than
// a guess; the keys become bound values, never SQL text.
namespace KeyList {
// Throws Exception naming `argument` when the text is not of that form or a
// key is empty or longer than `maxKeyLength`.
KeySelection parse(const QString &text, const QString &argument, int maxKeyLength);
} // namespace KeyList
