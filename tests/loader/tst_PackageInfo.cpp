/*
 * Checks the binary package descriptor from both sides: the compile-time encoder must produce a
 * hand-written byte sequence, and the parser must read it back. Further descriptors are assembled
 * or edited from raw bytes, independently of the encoder, and fed to the parser as accepted or
 * refused cases. Damage behind the checksum needs the framing refreshed afterwards, or the parser
 * stops at the checksum and never reaches the check under test.
 */
#include "ModuleFixtureFiles.h"
#include "PackageInfo.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace PackageInfo;

namespace {

// Flags 3 (package module, run-time only); requires _rtl, _db; contains the
// package unit Pkg and SysInit. Written out byte by byte after the layout.
QByteArray handMade()
{
    // The header takes 16 bytes, the required names 9, the units 14 and the checksum 4, which
    // makes 43. Edits below address these offsets directly: 16 and 21 are the lengths of the
    // required names, 31 that of SysInit. A hex escape swallows all following hex digits, so a
    // name starting with a digit or A to F would need a split literal.
    const char bytes[] = "PKGI"
                         "\x01\x00"         // version
                         "\x03\x00"         // flags
                         "\x2b\x00\x00\x00" // total size: 43
                         "\x02\x00"         // required packages
                         "\x02\x00"         // units
                         "\x04_rtl"
                         "\x03_db"
                         "\x01\x03Pkg"
                         "\x00\x07SysInit"
                         "\x7a\x35\xb4\xbe"; // CRC-32 of the 39 bytes before
    // The length is given because the bytes contain zeros; the subtraction leaves out the
    // literal's own terminator.
    return QByteArray(bytes, sizeof bytes - 1);
}

// The same contents as handMade, stated through the builder. Change both together.
constexpr DescriptorDefinition handMadeDefinition{PackageModule | RunTimeOnly, requiredPackages("_rtl", "_db"),
                                      containedUnits(packageUnit("Pkg"), "SysInit")};

// The length is a single byte, so a name may have at most 255 bytes.
QByteArray entry(const QByteArray &name)
{
    return char(name.size()) + name;
}

// A descriptor with the given contents and correct framing.
QByteArray assembled(quint16 flags, const QList<QByteArray> &required, const QList<std::pair<char, QByteArray>> &units)
{
    QByteArray bytes("PKGI\x01\x00", 6);
    // Flags go low byte first; the four zeros hold the place of the total size until
    // refreshFraming fills it in.
    bytes.append(char(flags & 0xFF)).append(char(flags >> 8)).append(4, '\0');
    // Only the low byte of each count is set, which limits a test descriptor to 255 packages and
    // 255 units.
    bytes.append(char(required.size())).append('\0').append(char(units.size())).append('\0');
    for (const QByteArray &name : required)
        bytes += entry(name);
    for (const auto &[unitFlags, name] : units)
        bytes += unitFlags + entry(name);
    // Room for the checksum must exist before refreshFraming runs, since that overwrites the last
    // four bytes, whatever they hold.
    bytes.append(4, '\0');
    refreshFraming(bytes);
    return bytes;
}

// Pass reframe as false to test the framing itself, and as true to get a well-framed descriptor
// whose contents are wrong.
QByteArray edited(QByteArray bytes, const std::function<void(QByteArray &)> &edit, bool reframe)
{
    edit(bytes);
    if (reframe)
        refreshFraming(bytes);
    return bytes;
}

std::function<void(QByteArray &)> setByte(qsizetype offset, char value)
{
    return [=](QByteArray &bytes) { bytes[offset] = value; };
}

} // namespace

TEST(PackageInfoChecksum, MatchesTheStandardCheckValue)
{
    const char text[] = "123456789";
    EXPECT_EQ(crc32(reinterpret_cast<const std::uint8_t *>(text), 9), 0xCBF43926u);
    // Empty input gives 0, and with a length of 0 the null pointer must not be read.
    EXPECT_EQ(crc32(nullptr, 0), 0u);
}

TEST(PackageInfoBuilder, EncodesTheDocumentedLayout)
{
    // Being constexpr, this also proves that the encoder runs at compile time.
    constexpr auto built = encodeDescriptor<encodedSize(handMadeDefinition)>(handMadeDefinition);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(built.data()), built.size()), handMade());
}

TEST(PackageInfoParser, ReadsEveryFieldInOrder)
{
    const PackageDescriptor descriptor = parsePackageDescriptor(handMade());
    EXPECT_TRUE(descriptor.isPackageModule());
    EXPECT_TRUE(descriptor.isRunTimeOnly());
    EXPECT_FALSE(descriptor.isDesignTimeOnly());
    EXPECT_EQ(descriptor.requiredPackages, (QStringList{"_rtl", "_db"}));
    EXPECT_EQ(descriptor.units, (QList<ContainedUnit>{{"Pkg", PackageUnit}, {"SysInit", 0}}));
}

struct AcceptedCase
{
    const char *name;
    QByteArray bytes;
    qsizetype requiredCount;
    qsizetype unitCount;

    friend void PrintTo(const AcceptedCase &row, std::ostream *out) { *out << row.name; }
};

class PackageInfoParserAccepts : public ::testing::TestWithParam<AcceptedCase>
{
};

TEST_P(PackageInfoParserAccepts, Boundaries)
{
    // Catching the exception turns a refusal into a failure that shows the parser's own message.
    try {
        const PackageDescriptor descriptor = parsePackageDescriptor(GetParam().bytes);
        EXPECT_EQ(descriptor.requiredPackages.size(), GetParam().requiredCount);
        EXPECT_EQ(descriptor.units.size(), GetParam().unitCount);
    } catch (const Exception &e) {
        FAIL() << e.what();
    }
}

// The first row is the smallest valid descriptor, a 16-byte header and a 4-byte checksum, exactly
// the minimum of 20. A name of 255 bytes is the most its length byte can state. Flags of 0 must
// parse too, so being a package module is not required.
INSTANTIATE_TEST_SUITE_P(
    Rows, PackageInfoParserAccepts,
    ::testing::Values(AcceptedCase{"NothingRequiredNoUnits", assembled(PackageModule, {}, {}), 0, 0},
                      AcceptedCase{"LongestName", assembled(PackageModule, {QByteArray(255, 'a')}, {{0, "U"}}), 1, 1},
                      AcceptedCase{"DigitsAndUnderscores", assembled(PackageModule, {"_1", "a_2b"}, {{1, "_"}, {0, "Z9"}}), 2, 2},
                      AcceptedCase{"FlagsOfALibrary", assembled(0, {}, {{0, "Lib"}}), 0, 1}),
    [](const auto &info) { return std::string(info.param.name); });

// The problem leaves out the prefix common to all messages, which the test adds before comparing.
struct DamagedCase
{
    const char *name;
    QByteArray bytes;
    QString problem;

    friend void PrintTo(const DamagedCase &row, std::ostream *out) { *out << row.name; }
};

class PackageInfoParserRefuses : public ::testing::TestWithParam<DamagedCase>
{
};

TEST_P(PackageInfoParserRefuses, NamingTheProblem)
{
    try {
        parsePackageDescriptor(GetParam().bytes);
        FAIL() << "accepted a damaged descriptor";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("descritor do módulo danificado: ") + GetParam().problem);
    }
}

// Rows with a bad signature, version or size leave the checksum stale on purpose: their messages
// show that these checks come before it. RequiredCountPastEnd starts from a descriptor without
// units, because in handMade the extra names would be read from the unit entries. UnitNamePastEnd
// claims 9 bytes from offset 32, ending at 41, beyond the 39 that precede the checksum.
// NonAsciiName expects its raw bytes shown as Latin-1. BytesAfterTheUnits inserts before the old
// checksum, and refreshing then overwrites the last four bytes of the longer array.
INSTANTIATE_TEST_SUITE_P(
    Rows, PackageInfoParserRefuses,
    ::testing::Values(
        DamagedCase{"Empty", QByteArray(), "0 bytes, menos que o mínimo de 20"},
        DamagedCase{"ShorterThanHeaderAndChecksum", handMade().first(19), "19 bytes, menos que o mínimo de 20"},
        DamagedCase{"BadMagic", edited(handMade(), setByte(0, 'X'), false), "assinatura inválida"},
        DamagedCase{"VersionZero", edited(handMade(), setByte(4, 0), false), "versão 0 não suportada"},
        DamagedCase{"VersionTwo", edited(handMade(), setByte(4, 2), false), "versão 2 não suportada"},
        DamagedCase{"DeclaredSizeTooLarge", edited(handMade(), setByte(8, 44), false),
                    "tamanho declarado de 44 bytes, mas o descritor tem 43"},
        DamagedCase{"CutByOneByte", handMade().chopped(1), "tamanho declarado de 43 bytes, mas o descritor tem 42"},
        DamagedCase{"ChecksumWrong", edited(handMade(), [](QByteArray &b) { b[42] = char(b[42] ^ 1); }, false),
                    "soma de verificação não confere"},
        DamagedCase{"FlippedNameByte", edited(handMade(), setByte(17, '^'), false), "soma de verificação não confere"},
        DamagedCase{"FlippedFlagsByte", edited(handMade(), setByte(6, 1), false), "soma de verificação não confere"},
        DamagedCase{"UnknownPackageFlag", edited(handMade(), setByte(7, 1), true), "sinalizadores de pacote desconhecidos"},
        DamagedCase{"RunTimeAndDesignTime", edited(handMade(), setByte(6, 7), true),
                    "sinalizadores de pacote contraditórios (tempo de execução e de projeto)"},
        DamagedCase{"RequiredNamePastEnd", edited(handMade(), setByte(21, char(200)), true),
                    "o pacote requerido 2 de 2 ultrapassa o fim do descritor"},
        DamagedCase{"UnitCountPastEnd", edited(handMade(), setByte(14, 3), true),
                    "a unidade 3 de 3 ultrapassa o fim do descritor"},
        DamagedCase{"UnitNamePastEnd", edited(handMade(), setByte(31, 9), true),
                    "a unidade 2 de 2 ultrapassa o fim do descritor"},
        DamagedCase{"RequiredCountPastEnd", edited(assembled(PackageModule, {"_rtl"}, {}), setByte(12, 5), true),
                    "o pacote requerido 2 de 5 ultrapassa o fim do descritor"},
        DamagedCase{"EmptyRequiredName", assembled(PackageModule, {"_rtl", ""}, {}), "nome de pacote requerido inválido: \"\""},
        DamagedCase{"NameStartsWithDigit", assembled(PackageModule, {"1rtl"}, {}), "nome de pacote requerido inválido: \"1rtl\""},
        DamagedCase{"NameWithSlash", assembled(PackageModule, {"../lib"}, {}), "nome de pacote requerido inválido: \"../lib\""},
        DamagedCase{"NameWithSpace", assembled(PackageModule, {}, {{0, "Cli Cot"}}), "nome de unidade inválido: \"Cli Cot\""},
        DamagedCase{"NonAsciiName", assembled(PackageModule, {}, {{0, "Fun\xe7\xe3o"}}), "nome de unidade inválido: \"Função\""},
        DamagedCase{"UnknownUnitFlag", assembled(PackageModule, {}, {{2, "SysInit"}}),
                    "sinalizadores desconhecidos na unidade \"SysInit\""},
        DamagedCase{"TwoPackageUnits", assembled(PackageModule, {}, {{1, "A"}, {1, "B"}}), "mais de uma unidade de pacote"},
        DamagedCase{"RepeatedRequiredPackage", assembled(PackageModule, {"_rtl", "_db", "_rtl"}, {}), "pacote requerido repetido"},
        DamagedCase{"RepeatedUnit", assembled(PackageModule, {}, {{0, "SysInit"}, {0, "SysInit"}}), "unidade repetida"},
        DamagedCase{"BytesAfterTheUnits", edited(handMade(), [](QByteArray &b) { b.insert(39, "\0\0\0", 3); }, true),
                    "3 bytes sobrando após as unidades"}),
    [](const auto &info) { return std::string(info.param.name); });
