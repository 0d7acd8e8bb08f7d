/*
 * Supplies the loader tests with built module files and with damaged copies of them. A test reads
 * a module into memory, edits the bytes, often through withDescriptorEdited and refreshFraming,
 * and may write the result to a ScratchFolder. File and lookup failures throw standard exceptions,
 * so a broken setup stops the test at once.
 */
#include "ModuleFixtureFiles.h"

#include "PackageInfo.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

QString fixturePath(const QString &fileName)
{
    return QDir(QDir(QStringLiteral(LOADER_FIXTURE_DIR)).canonicalPath()).filePath(fileName);
}

QByteArray readFileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

void refreshFraming(QByteArray &descriptor)
{
    // The size must be written first because it lies inside the checksummed bytes. For a 43-byte
    // descriptor the checksum covers bytes 0 to 38 and is stored at 39.
    putLittleEndian<quint32>(descriptor, 8, quint32(descriptor.size()));
    const qsizetype checked = descriptor.size() - qsizetype(PackageInfo::ChecksumSize);
    putLittleEndian<quint32>(descriptor, checked,
                             PackageInfo::crc32(reinterpret_cast<const std::uint8_t *>(descriptor.constData()), checked));
}

loader::ElfSection descriptorSection(const QByteArray &image)
{
    const auto section = loader::ElfSectionReader(image).find(".pkginfo");
    if (!section)
        throw std::runtime_error("the fixture has no descriptor section");
    return *section;
}

// Works on its own copy of the image. The edit must keep the length, because other sections and
// the header table are found by offsets that a shift would falsify.
QByteArray withDescriptorEdited(QByteArray image, const std::function<void(QByteArray &descriptor)> &edit)
{
    const loader::ElfSection section = descriptorSection(image);
    QByteArray descriptor = image.sliced(qsizetype(section.offset), qsizetype(section.size));
    edit(descriptor);
    if (descriptor.size() != qsizetype(section.size))
        throw std::logic_error("an edit in place must keep the descriptor's size");
    image.replace(qsizetype(section.offset), descriptor.size(), descriptor);
    return image;
}

QString ScratchFolder::path() const
{
    return QDir(m_dir.path()).canonicalPath();
}

QString ScratchFolder::filePath(const QString &fileName) const
{
    return QDir(path()).filePath(fileName);
}

QString ScratchFolder::write(const QString &fileName, const QByteArray &bytes) const
{
    QFile file(filePath(fileName));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + file.fileName().toStdString());
    return file.fileName();
}

QString ScratchFolder::copyFixture(const QString &fileName) const
{
    return write(fileName, readFileBytes(fixturePath(fileName)));
}
