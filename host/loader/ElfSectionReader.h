#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace loader {

// Where a section lies in an ELF file, in file offsets.
struct ElfSection
{
    quint64 headerOffset; // of its entry in the section header table
    quint64 offset;       // of its contents
    quint64 size;
};

// Finds named sections in the bytes of an ELF64 little-endian file, without
// loading it. Every offset taken from the file is checked against its size,
// so truncated or garbage files raise Exception instead of reading past the end.
class ElfSectionReader
{
public:
    // Checks the identification and the section header table.
    explicit ElfSectionReader(QByteArrayView file);

    std::optional<ElfSection> find(QByteArrayView name) const;
    QByteArrayView contents(const ElfSection &section) const;

private:
    struct SectionHeader
    {
        quint32 nameOffset;
        quint32 type;
        quint64 offset;
        quint64 size;
        quint32 link;
    };

    SectionHeader header(quint64 index) const;
    QByteArrayView sectionName(quint64 nameOffset) const;
    bool fits(quint64 offset, quint64 size) const;
    template <typename T>
    T read(quint64 offset) const;

    QByteArrayView m_file;
    quint64 m_tableOffset = 0;
    quint64 m_sectionCount = 0;
    SectionHeader m_names{};
};

} // namespace loader
