#pragma once

#include "ElfSectionReader.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>
#include <ostream>

// The built fixture modules, and copies of them that tests damage.

// Readable failure messages for Qt strings.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

QString fixturePath(const QString &fileName);
QByteArray readFileBytes(const QString &path);

template <typename T>
T littleEndianAt(const QByteArray &bytes, qsizetype offset)
{
    return qFromLittleEndian<T>(bytes.constData() + offset);
}

template <typename T>
void putLittleEndian(QByteArray &bytes, qsizetype offset, T value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

// Sets a descriptor's declared size and checksum to match its bytes, so a
// test reaches the checks behind them.
void refreshFraming(QByteArray &descriptor);

// The descriptor section of a module image, found with the loader's reader.
loader::ElfSection descriptorSection(const QByteArray &image);
// The image with its descriptor's bytes changed in place by edit.
QByteArray withDescriptorEdited(QByteArray image, const std::function<void(QByteArray &descriptor)> &edit);

// A temporary folder that goes with the test.
class ScratchFolder
{
public:
    QString path() const;
    QString filePath(const QString &fileName) const;
    QString write(const QString &fileName, const QByteArray &bytes) const;
    QString copyFixture(const QString &fileName) const;

private:
    QTemporaryDir m_dir;
};
