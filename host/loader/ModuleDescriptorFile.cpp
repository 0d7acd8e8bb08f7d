/*
 * Maps a module file, finds the descriptor's section by name and passes its bytes to the parser.
 */
#include "ModuleDescriptorFile.h"

#include "ElfSectionReader.h"
#include "SysUtils.h"

#include <QFile>

namespace loader {

PackageInfo::PackageDescriptor readModuleDescriptor(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        throw Exception(QStringLiteral("arquivo não encontrado"));
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("não foi possível ler o arquivo"));
    // An empty file cannot be mapped; it is read (as nothing) instead.
    QByteArray readBytes;
    // Only a view: it points into the mapping, which ends with `file`, or into readBytes, so both
    // must outlive the reader.
    QByteArrayView bytes;
    // A failed mapping also falls back to reading. An empty file is then refused by the reader as
    // not ELF.
    if (const uchar *mapped = file.size() > 0 ? file.map(0, file.size()) : nullptr)
        bytes = QByteArrayView(mapped, file.size());
    else
        bytes = readBytes = file.readAll();

    const ElfSectionReader reader(bytes);
    const auto section = reader.find(QByteArrayView(PackageInfo::SectionName.data(), qsizetype(PackageInfo::SectionName.size())));
    if (!section)
        throw Exception(QStringLiteral("descritor ausente"));
    return PackageInfo::parsePackageDescriptor(reader.contents(*section));
}

} // namespace loader
