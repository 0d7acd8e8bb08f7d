/*
 * Locates sections in an ELF file through a view of its bytes, which must outlive the reader. The
 * constructor checks the identification and settles the table offset, the section count and the
 * names table, on which the later calls rely. A search then walks the section headers comparing
 * names, and the section it returns can be passed on to get its bytes. Header fields go through
 * one bounds-checked read.
 */
#include "ElfSectionReader.h"

#include "SysUtils.h"

#include <QtEndian>

#include <elf.h>

#include <cstddef>
#include <cstring>

namespace loader {

namespace {

[[noreturn]] void truncated()
{
    throw Exception(QStringLiteral("arquivo ELF truncado"));
}

[[noreturn]] void invalid(const QString &problem)
{
    throw Exception(QStringLiteral("arquivo ELF inválido: ") + problem);
}

} // namespace

ElfSectionReader::ElfSectionReader(QByteArrayView file) : m_file(file)
{
    if (file.size() < SELFMAG || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0)
        throw Exception(QStringLiteral("não é um arquivo ELF"));
    // A file may end right after the magic bytes, so the class and data bytes need a length check
    // of their own.
    if (file.size() < EI_NIDENT)
        truncated();
    if (file[EI_CLASS] != ELFCLASS64 || file[EI_DATA] != ELFDATA2LSB)
        throw Exception(QStringLiteral("formato ELF não suportado: apenas 64 bits little-endian"));

    m_tableOffset = read<Elf64_Off>(offsetof(Elf64_Ehdr, e_shoff));
    m_sectionCount = read<Elf64_Half>(offsetof(Elf64_Ehdr, e_shnum));
    quint64 namesIndex = read<Elf64_Half>(offsetof(Elf64_Ehdr, e_shstrndx));
    if (m_tableOffset == 0)
        invalid(QStringLiteral("sem tabela de seções"));
    if (read<Elf64_Half>(offsetof(Elf64_Ehdr, e_shentsize)) != sizeof(Elf64_Shdr))
        invalid(QStringLiteral("tamanho de entrada da tabela de seções"));

    if (!fits(m_tableOffset, sizeof(Elf64_Shdr)))
        truncated();
    // Counts too large for the file header are kept in section 0.
    const SectionHeader first = header(0);
    if (m_sectionCount == 0)
        m_sectionCount = first.size;
    if (namesIndex == SHN_XINDEX)
        namesIndex = first.link;
    // Dividing the room left avoids the overflow that count times entry size could have. With the
    // table at 1000 in a file of 1200 bytes, 200 / 64 gives 3 entries, so a count of 4 is refused.
    if (m_sectionCount > (quint64(file.size()) - m_tableOffset) / sizeof(Elf64_Shdr))
        truncated();
    if (namesIndex == 0 || namesIndex >= m_sectionCount)
        invalid(QStringLiteral("índice da tabela de nomes de seções"));
    m_names = header(namesIndex);
    if (m_names.type != SHT_STRTAB)
        invalid(QStringLiteral("tabela de nomes de seções"));
    // sectionName slices the file on the strength of this check.
    if (!fits(m_names.offset, m_names.size))
        truncated();
}

std::optional<ElfSection> ElfSectionReader::find(QByteArrayView name) const
{
    // Entry 0 is the reserved null section, so the search starts at 1; of several sections with
    // one name, the first is returned.
    for (quint64 index = 1; index < m_sectionCount; ++index) {
        const SectionHeader section = header(index);
        if (sectionName(section.nameOffset) != name)
            continue;
        // A section without file contents has nothing to read.
        const quint64 size = section.type == SHT_NOBITS ? 0 : section.size;
        return ElfSection{m_tableOffset + index * sizeof(Elf64_Shdr), section.offset, size};
    }
    return std::nullopt;
}

QByteArrayView ElfSectionReader::contents(const ElfSection &section) const
{
    // The range is checked here and not in the search, so a section can be found whose contents
    // then raise Exception.
    if (!fits(section.offset, section.size))
        truncated();
    return m_file.sliced(qsizetype(section.offset), qsizetype(section.size));
}

ElfSectionReader::SectionHeader ElfSectionReader::header(quint64 index) const
{
    const quint64 at = m_tableOffset + index * sizeof(Elf64_Shdr);
    return {read<Elf64_Word>(at + offsetof(Elf64_Shdr, sh_name)), read<Elf64_Word>(at + offsetof(Elf64_Shdr, sh_type)),
            read<Elf64_Off>(at + offsetof(Elf64_Shdr, sh_offset)), read<Elf64_Xword>(at + offsetof(Elf64_Shdr, sh_size)),
            read<Elf64_Word>(at + offsetof(Elf64_Shdr, sh_link))};
}

QByteArrayView ElfSectionReader::sectionName(quint64 nameOffset) const
{
    if (nameOffset >= m_names.size)
        invalid(QStringLiteral("nome de seção fora da tabela de nomes"));
    const QByteArrayView rest = m_file.sliced(qsizetype(m_names.offset + nameOffset), qsizetype(m_names.size - nameOffset));
    // The terminator must lie inside the names table, or the name would run on into other data.
    const qsizetype end = rest.indexOf('\0');
    if (end < 0)
        invalid(QStringLiteral("nome de seção sem terminação"));
    return rest.first(end);
}

bool ElfSectionReader::fits(quint64 offset, quint64 size) const
{
    const auto fileSize = quint64(m_file.size());
    // Written without offset + size, which could wrap round. In a file of 100 bytes, offset 90
    // with size 20 fails because 20 is more than the 10 left.
    return offset <= fileSize && size <= fileSize - offset;
}

template <typename T>
T ElfSectionReader::read(quint64 offset) const
{
    if (!fits(offset, sizeof(T)))
        truncated();
    // The offset may have any alignment, which qFromLittleEndian accepts.
    return qFromLittleEndian<T>(m_file.data() + offset);
}

} // namespace loader
