#pragma once

#include <QByteArray>
#include <QCborStreamReader>
#include <QString>

namespace Wire {

// Strict reading of one received message: every step either yields the value
// asked for or raises EWireError with a message a user understands, telling a
// truncated message from one that is not CBOR or not what was expected.
class Reader
{
public:
    // The payload is read in place. A byte string that ends it is handed out
    // as that part of the payload itself, so a large packet is not copied.
    explicit Reader(QByteArray payload);

    void enterMap(const char *what);
    void enterArray(const char *what);
    bool hasNext();
    void leaveContainer();
    // The whole payload has been read: nothing follows the message's item.
    void expectEnd();

    QCborStreamReader::Type type();
    QString readText(const char *what);
    QByteArray readBytes(const char *what);
    quint64 readUnsigned(const char *what);
    qint64 readInteger(const char *what);
    // A float of any width, or an integer, as some encoders write whole numbers.
    double readNumber(const char *what);
    bool readBool(const char *what);
    void readNull(const char *what);
    void skipValue();

    [[noreturn]] void fail(const QString &problem);

private:
    void checkStream();
    void expect(bool condition, const char *what, const char *expected);
    void advance();
    qsizetype stringDataOffset() const;
    // Checks the current item is what is expected, reads it, and moves past it.
    template<class Get>
    auto take(bool matches, const char *what, const char *expected, Get get);

    QByteArray m_payload;
    QCborStreamReader m_reader;
    qsizetype m_size;
};

} // namespace Wire
