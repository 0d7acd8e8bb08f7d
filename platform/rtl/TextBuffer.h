#pragma once

#include <QString>

// For writers that append to a QString in place, knowing at most how much
// they will write and truncating to what they wrote.
namespace TextBuffer {

// Room for `count` more units at the end of `out`, returned as where they
// start. An empty text gets just that much, once; a growing one grows as
// QString grows, so a buffer filled cell after cell is not copied at each.
inline char16_t *extend(QString &out, qsizetype count)
{
    const qsizetype start = out.size();
    if (start == 0 && out.capacity() < count)
        out = QString(count, Qt::Uninitialized);
    else
        out.resize(start + count);
    return reinterpret_cast<char16_t *>(out.data()) + start;
}

} // namespace TextBuffer
