#pragma once

#include <QByteArray>
#include <QString>

#include <compare>
#include <string_view>

// An 8-bit string in the Windows-1252 code page, the module's own string type.
// It converts to and from QString only at the edges (UI and wire), so the bytes
// the module stores are exactly what the legacy code page would hold.
class AnsiString
{
public:
    AnsiString() = default;
    // Source text is UTF-8; it is converted to Windows-1252 once, here.
    AnsiString(const char *utf8) : m_bytes(fromUnicode(QString::fromUtf8(utf8))) {}
    explicit AnsiString(const QString &text) : m_bytes(fromUnicode(text)) {}

    static AnsiString fromBytes(QByteArray windows1252) { AnsiString s; s.m_bytes = std::move(windows1252); return s; }

    static QByteArray fromUnicode(QStringView text);
    static QString toUnicode(std::string_view windows1252);

    // The same as AnsiString(QString::fromUtf8(utf8)), without the UTF-16 text
    // in between.
    static AnsiString fromUtf8(QByteArrayView utf8);
    // Appends what fromUtf8(utf8).toQString() is: the text as the code page
    // lets it be shown.
    static void appendUtf8AsShown(QByteArrayView utf8, QString &out);

    QString toQString() const { return toUnicode({m_bytes.constData(), size_t(m_bytes.size())}); }
    const QByteArray &bytes() const { return m_bytes; }
    const char *c_str() const { return m_bytes.constData(); }

    bool IsEmpty() const { return m_bytes.isEmpty(); }
    int Length() const { return int(m_bytes.size()); }
    void Clear() { m_bytes.clear(); }

    AnsiString &operator+=(const AnsiString &other) { m_bytes += other.m_bytes; return *this; }
    friend AnsiString operator+(AnsiString a, const AnsiString &b) { a += b; return a; }
    friend bool operator==(const AnsiString &a, const AnsiString &b) { return a.m_bytes == b.m_bytes; }
    friend std::strong_ordering operator<=>(const AnsiString &a, const AnsiString &b)
    {
        const int c = a.m_bytes.compare(b.m_bytes);
        return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
    }

private:
    QByteArray m_bytes;
};
