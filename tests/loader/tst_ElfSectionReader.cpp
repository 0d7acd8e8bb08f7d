/*
 * Checks the reading of ELF sections by name, first on an intact built module and then on copies
 * damaged in one place each. The helpers compute where a header field lies in the raw bytes, so
 * that a table row can overwrite just that field. Each row carries a damage function and the exact
 * message expected, and one parameterised test applies the damage to a fresh image and runs the
 * reader over it.
 */
#include "ElfSectionReader.h"
#include "GoodFixtureDescriptor.h"
#include "ModuleFixtureFiles.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <cstddef>
#include <functional>

using loader::ElfSectionReader;

namespace {

QByteArray goodImage()
{
    return readFileBytes(fixturePath("FIXGOOD.so"));
}

// Gives the position of a section's header, not of its contents: the table's start plus 64 bytes
// for each index. It trusts the image's e_shoff, so call it before damaging that field.
qsizetype sectionHeaderAt(const QByteArray &image, quint64 index)
{
    return qsizetype(littleEndianAt<Elf64_Off>(image, offsetof(Elf64_Ehdr, e_shoff)) + index * sizeof(Elf64_Shdr));
}

// Index of the section that holds the section names, for use with sectionHeaderAt.
quint64 namesIndex(const QByteArray &image)
{
    return littleEndianAt<Elf64_Half>(image, offsetof(Elf64_Ehdr, e_shstrndx));
}

} // namespace

TEST(ElfSectionReader, FindsSectionsOfABuiltModule)
{
    const QByteArray image = goodImage();
    const ElfSectionReader reader(image);
    // The size is a template argument, so the definition is evaluated twice at compile time: once
    // to measure it and once to encode it.
    constexpr auto expected = PackageInfo::encodeDescriptor<PackageInfo::encodedSize(goodFixtureDescriptor)>(goodFixtureDescriptor);

    const auto descriptor = reader.find(".pkginfo");
    ASSERT_TRUE(descriptor);
    EXPECT_EQ(reader.contents(*descriptor), QByteArrayView(expected.data(), qsizetype(expected.size())));
    // Reads the offset back through headerOffset, which putSectionField relies on to hit the right
    // header.
    EXPECT_EQ(littleEndianAt<Elf64_Off>(image, qsizetype(descriptor->headerOffset + offsetof(Elf64_Shdr, sh_offset))),
              descriptor->offset);
    EXPECT_TRUE(reader.find(".text"));
    // One character fewer and one more than the real name: a prefix match in either direction
    // would wrongly succeed here.
    EXPECT_FALSE(reader.find(".pkginf"));
    EXPECT_FALSE(reader.find(".pkginfo2"));
    EXPECT_FALSE(reader.find(""));
}

TEST(ElfSectionReader, SectionWithoutFileContentsIsEmpty)
{
    const QByteArray image = goodImage();
    const ElfSectionReader reader(image);
    // A .bss section states a size in memory but occupies no bytes in the file, so its contents
    // must come back empty and not as whatever follows its offset.
    const auto bss = reader.find(".bss");
    ASSERT_TRUE(bss);
    EXPECT_TRUE(reader.contents(*bss).isEmpty());
}

// The problem is compared as a whole message, not as a prefix. PrintTo makes a failing row show
// its name instead of a dump of the struct's bytes.
struct HostileImage
{
    const char *name;
    std::function<void(QByteArray &image)> damage;
    QString problem;

    friend void PrintTo(const HostileImage &row, std::ostream *out) { *out << row.name; }
};

class ElfSectionReaderRefuses : public ::testing::TestWithParam<HostileImage>
{
};

TEST_P(ElfSectionReaderRefuses, NamingTheProblem)
{
    QByteArray image = goodImage();
    GetParam().damage(image);
    // Construction, lookup and reading share one try block because the damage may surface at any
    // of the three steps. A section that is silently not found also ends in FAIL, so losing the
    // descriptor does not count as a refusal.
    try {
        const ElfSectionReader reader(image);
        if (const auto section = reader.find(".pkginfo"))
            reader.contents(*section);
        FAIL() << "read a damaged file";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), GetParam().problem);
    }
}

// T fixes how many bytes are overwritten, so it must be the field's own ELF type; a wider one
// would spill into the next field. Values are captured by copy because the function runs long
// after the table is built.
template <typename T>
std::function<void(QByteArray &)> putHeaderField(std::size_t offset, T value)
{
    return [=](QByteArray &image) { putLittleEndian<T>(image, qsizetype(offset), value); };
}

// Changes a field of the section header that describes the named section.
template <typename T>
std::function<void(QByteArray &)> putSectionField(const char *section, std::size_t field, T value)
{
    return [=](QByteArray &image) {
        // The section is looked up when the damage runs, while the image is still intact. The
        // result is used unchecked, so the name must exist in the fixture, and as only its pointer
        // is captured it should be a string literal.
        const auto found = ElfSectionReader(image).find(section);
        putLittleEndian<T>(image, qsizetype(found->headerOffset + field), value);
    };
}

// Cuts at 8 and 40 bytes fall inside the 16-byte identification and the 64-byte file header. The
// wrap-around rows target sums: a table offset of 2^64 - 9 plus one 64-byte header overflows to
// 55, which a plain comparison with the file size would accept. The entry size of 40 is that of a
// 32-bit section header.
INSTANTIATE_TEST_SUITE_P(
    Rows, ElfSectionReaderRefuses,
    ::testing::Values(
        HostileImage{"Empty", [](QByteArray &image) { image.clear(); }, "não é um arquivo ELF"},
        HostileImage{"Text", [](QByteArray &image) { image = "#!/bin/sh\necho módulo\n"; }, "não é um arquivo ELF"},
        HostileImage{"CutInsideIdentification", [](QByteArray &image) { image.truncate(8); }, "arquivo ELF truncado"},
        HostileImage{"CutInsideHeader", [](QByteArray &image) { image.truncate(40); }, "arquivo ELF truncado"},
        HostileImage{"CutBeforeSectionTable",
                     [](QByteArray &image) { image.truncate(sectionHeaderAt(image, 2) + 10); }, "arquivo ELF truncado"},
        HostileImage{"ThirtyTwoBit", [](QByteArray &image) { image[EI_CLASS] = ELFCLASS32; },
                     "formato ELF não suportado: apenas 64 bits little-endian"},
        HostileImage{"BigEndian", [](QByteArray &image) { image[EI_DATA] = ELFDATA2MSB; },
                     "formato ELF não suportado: apenas 64 bits little-endian"},
        HostileImage{"NoSectionTable", putHeaderField<Elf64_Off>(offsetof(Elf64_Ehdr, e_shoff), 0),
                     "arquivo ELF inválido: sem tabela de seções"},
        HostileImage{"SectionTableBeyondEnd", putHeaderField<Elf64_Off>(offsetof(Elf64_Ehdr, e_shoff), 1u << 30),
                     "arquivo ELF truncado"},
        HostileImage{"SectionTableOffsetWrapsAround",
                     putHeaderField<Elf64_Off>(offsetof(Elf64_Ehdr, e_shoff), ~Elf64_Off(0) - 8), "arquivo ELF truncado"},
        HostileImage{"SectionCountPastEnd", putHeaderField<Elf64_Half>(offsetof(Elf64_Ehdr, e_shnum), 0xFFFE),
                     "arquivo ELF truncado"},
        HostileImage{"OddEntrySize", putHeaderField<Elf64_Half>(offsetof(Elf64_Ehdr, e_shentsize), 40),
                     "arquivo ELF inválido: tamanho de entrada da tabela de seções"},
        HostileImage{"NamesIndexOutOfRange", putHeaderField<Elf64_Half>(offsetof(Elf64_Ehdr, e_shstrndx), 0xFF00),
                     "arquivo ELF inválido: índice da tabela de nomes de seções"},
        HostileImage{"NamesIndexZero", putHeaderField<Elf64_Half>(offsetof(Elf64_Ehdr, e_shstrndx), 0),
                     "arquivo ELF inválido: índice da tabela de nomes de seções"},
        HostileImage{"NamesNotAStringTable", putHeaderField<Elf64_Half>(offsetof(Elf64_Ehdr, e_shstrndx), 1),
                     "arquivo ELF inválido: tabela de nomes de seções"},
        HostileImage{"NamesTableBeyondEnd",
                     [](QByteArray &image) {
                         // The offset becomes 2^64 - 3, so adding the table's size wraps around.
                         putLittleEndian<Elf64_Off>(image, sectionHeaderAt(image, namesIndex(image)) + offsetof(Elf64_Shdr, sh_offset),
                                                    ~Elf64_Off(0) - 2);
                     },
                     "arquivo ELF truncado"},
        HostileImage{"NamesNotTerminated",
                     [](QByteArray &image) {
                         // The table ends two bytes into the first section's name.
                         const auto firstName = littleEndianAt<Elf64_Word>(image, sectionHeaderAt(image, 1) + offsetof(Elf64_Shdr, sh_name));
                         const qsizetype names = sectionHeaderAt(image, namesIndex(image));
                         // For a name at offset 27 the size becomes 29: bytes 27 and 28 stay
                         // inside the table and the terminating zero falls outside.
                         putLittleEndian<Elf64_Xword>(image, names + offsetof(Elf64_Shdr, sh_size), firstName + 2);
                     },
                     "arquivo ELF inválido: nome de seção sem terminação"},
        HostileImage{"NameOutsideTable", putSectionField<Elf64_Word>(".text", offsetof(Elf64_Shdr, sh_name), 0xFFFFFF),
                     "arquivo ELF inválido: nome de seção fora da tabela de nomes"},
        HostileImage{"DescriptorBeyondEnd", putSectionField<Elf64_Off>(".pkginfo", offsetof(Elf64_Shdr, sh_offset), 1u << 30),
                     "arquivo ELF truncado"},
        HostileImage{"DescriptorSizeWrapsAround",
                     putSectionField<Elf64_Xword>(".pkginfo", offsetof(Elf64_Shdr, sh_size), ~Elf64_Xword(0)),
                     "arquivo ELF truncado"}),
    [](const auto &info) { return std::string(info.param.name); });
