#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The descriptor of a run-time package module: what the host's loader reads
// from the module file before any of the module's code runs.
//
// A module embeds exactly one descriptor, as constant bytes in an ELF section
// of its own named ".pkginfo" (see COT_PACKAGE_DESCRIPTOR). Layout, every
// integer little-endian:
//
//   offset  size  field
//   0       4     magic "PKGI"
//   4       2     format version, currently 1
//   6       2     package flags (PackageFlag)
//   8       4     total size in bytes, checksum included
//   12      2     number of required packages
//   14      2     number of contained units
//   16      ...   required packages, in load order: u8 name length, name bytes
//   ...     ...   contained units, in order: u8 unit flags (UnitFlag),
//                 u8 name length, name bytes
//   size-4  4     CRC-32 (IEEE 802.3, reflected, as zlib computes it) of every
//                 byte before it
//
// A name is 1 to 255 ASCII characters: a letter or '_' first, then letters,
// digits or '_'. Names are unique within their list; at most one unit carries
// PackageUnit. A descriptor that breaks any of these rules is damaged.

#define COT_PACKAGE_DESCRIPTOR_SECTION ".pkginfo"

namespace PackageInfo {

inline constexpr std::string_view SectionName = COT_PACKAGE_DESCRIPTOR_SECTION;
inline constexpr std::array<std::uint8_t, 4> Magic{'P', 'K', 'G', 'I'};
inline constexpr std::uint16_t FormatVersion = 1;
inline constexpr std::size_t HeaderSize = 16;
inline constexpr std::size_t ChecksumSize = 4;

enum PackageFlag : std::uint16_t {
    PackageModule = 0x0001,  // a package, not a plain library
    RunTimeOnly = 0x0002,    // for hosts at run time only
    DesignTimeOnly = 0x0004, // for design tools only; a host refuses it
};
inline constexpr std::uint16_t KnownPackageFlags = PackageModule | RunTimeOnly | DesignTimeOnly;

enum UnitFlag : std::uint8_t {
    PackageUnit = 0x01, // the package's own unit, whose work is the library's entry point
};
inline constexpr std::uint8_t KnownUnitFlags = PackageUnit;

constexpr std::uint32_t crc32(const std::uint8_t *data, std::size_t size)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

constexpr bool isValidName(std::string_view name)
{
    const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (name.empty() || name.size() > 255 || !isLetter(name.front()))
        return false;
    for (char c : name)
        if (!isLetter(c) && !isDigit(c))
            return false;
    return true;
}

// Returns the Portuguese description of what is wrong with the flags, or
// nullptr when they are consistent.
constexpr const char *packageFlagsProblem(std::uint16_t flags)
{
    if (flags & ~KnownPackageFlags)
        return "sinalizadores de pacote desconhecidos";
    if ((flags & RunTimeOnly) && (flags & DesignTimeOnly))
        return "sinalizadores de pacote contraditórios (tempo de execução e de projeto)";
    return nullptr;
}

template <typename Names>
constexpr bool hasDuplicateName(const Names &names)
{
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size(); ++j)
            if (names[i] == names[j])
                return true;
    return false;
}

// ---- the compile-time builder --------------------------------------------

struct UnitDefinition
{
    std::string_view name;
    std::uint8_t flags = 0;

    consteval UnitDefinition(const char *unitName, std::uint8_t unitFlags = 0) : name(unitName), flags(unitFlags) {}
};

consteval UnitDefinition packageUnit(const char *name) { return UnitDefinition(name, PackageUnit); }

template <typename... Names>
consteval std::array<std::string_view, sizeof...(Names)> requiredPackages(Names... names)
{
    return {std::string_view(names)...};
}

template <typename... Units>
consteval std::array<UnitDefinition, sizeof...(Units)> containedUnits(Units... units)
{
    return {UnitDefinition(units)...};
}

template <std::size_t RequiredCount, std::size_t UnitCount>
struct DescriptorDefinition
{
    std::uint16_t flags;
    std::array<std::string_view, RequiredCount> requiredPackages;
    std::array<UnitDefinition, UnitCount> units;
};

// Spelled out for compilers without deduction for aggregates (clang before 17).
template <std::size_t R, std::size_t U>
DescriptorDefinition(std::uint16_t, std::array<std::string_view, R>, std::array<UnitDefinition, U>)
    -> DescriptorDefinition<R, U>;

// A throw reached while building a descriptor at compile time stops the
// build, the offending line naming the reason.
template <std::size_t R, std::size_t U>
consteval std::size_t encodedSize(const DescriptorDefinition<R, U> &definition)
{
    if (const char *problem = packageFlagsProblem(definition.flags))
        throw problem;
    if (R > 0xFFFF || U > 0xFFFF)
        throw "too many names";
    std::array<std::string_view, U> unitNames{};
    std::size_t size = HeaderSize + ChecksumSize;
    int packageUnits = 0;
    for (std::string_view name : definition.requiredPackages) {
        if (!isValidName(name))
            throw "invalid required package name";
        size += 1 + name.size();
    }
    for (std::size_t i = 0; i < U; ++i) {
        const UnitDefinition &unit = definition.units[i];
        if (!isValidName(unit.name))
            throw "invalid unit name";
        if (unit.flags & ~KnownUnitFlags)
            throw "unknown unit flags";
        packageUnits += (unit.flags & PackageUnit) ? 1 : 0;
        unitNames[i] = unit.name;
        size += 2 + unit.name.size();
    }
    if (packageUnits > 1)
        throw "more than one package unit";
    if (hasDuplicateName(definition.requiredPackages) || hasDuplicateName(unitNames))
        throw "duplicate name";
    return size;
}

template <std::size_t Size, std::size_t R, std::size_t U>
consteval std::array<std::uint8_t, Size> encodeDescriptor(const DescriptorDefinition<R, U> &definition)
{
    std::array<std::uint8_t, Size> bytes{};
    std::size_t at = 0;
    const auto put = [&](std::uint64_t value, int width) {
        for (int i = 0; i < width; ++i)
            bytes[at++] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    const auto putName = [&](std::string_view name) {
        put(name.size(), 1);
        for (char c : name)
            put(static_cast<unsigned char>(c), 1);
    };
    for (std::uint8_t m : Magic)
        put(m, 1);
    put(FormatVersion, 2);
    put(definition.flags, 2);
    put(Size, 4);
    put(R, 2);
    put(U, 2);
    for (std::string_view name : definition.requiredPackages)
        putName(name);
    for (const UnitDefinition &unit : definition.units) {
        put(unit.flags, 1);
        putName(unit.name);
    }
    put(crc32(bytes.data(), at), 4);
    return bytes;
}

// ---- the parsed form -----------------------------------------------------

struct ContainedUnit
{
    QString name;
    std::uint8_t flags = 0;

    friend bool operator==(const ContainedUnit &, const ContainedUnit &) = default;
};

struct PackageDescriptor
{
    std::uint16_t flags = 0;
    QStringList requiredPackages;
    QList<ContainedUnit> units;

    bool isPackageModule() const { return flags & PackageModule; }
    bool isRunTimeOnly() const { return flags & RunTimeOnly; }
    bool isDesignTimeOnly() const { return flags & DesignTimeOnly; }
};

// Validates every field and throws Exception ("descritor do módulo danificado: ...")
// naming the first problem found.
PackageDescriptor parsePackageDescriptor(QByteArrayView bytes);

} // namespace PackageInfo

// The descriptor's section holds exactly its bytes: clang's AddressSanitizer
// would otherwise pad the variable with a redzone inside the section (GCC's
// leaves variables in named sections alone).
#if defined(__clang__)
#define COT_PACKAGE_DESCRIPTOR_UNPADDED __attribute__((no_sanitize("address")))
#else
#define COT_PACKAGE_DESCRIPTOR_UNPADDED
#endif

// Embeds the module's descriptor in its ".pkginfo" section, kept by compiler
// and linker though nothing refers to it; the arguments
// initialise a PackageInfo::DescriptorDefinition. Use once per module, at file scope:
//   COT_PACKAGE_DESCRIPTOR(PackageInfo::PackageModule | PackageInfo::RunTimeOnly,
//                          PackageInfo::requiredPackages("_rtl"),
//                          PackageInfo::containedUnits(PackageInfo::packageUnit("Pkg_X"), "SysInit"))
#define COT_PACKAGE_DESCRIPTOR(...)                                                                                     \
    namespace {                                                                                                         \
    constexpr ::PackageInfo::DescriptorDefinition cotPackageDescriptorDefinition{__VA_ARGS__};                          \
    [[gnu::used, gnu::retain, gnu::section(COT_PACKAGE_DESCRIPTOR_SECTION)]] COT_PACKAGE_DESCRIPTOR_UNPADDED           \
    constexpr auto cotPackageDescriptorBytes =                                                                          \
        ::PackageInfo::encodeDescriptor<::PackageInfo::encodedSize(cotPackageDescriptorDefinition)>(                    \
            cotPackageDescriptorDefinition);                                                                            \
    }
