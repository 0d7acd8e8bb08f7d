/*
 * Turns the bytes of a package descriptor into its flags, required packages and units, or raises
 * an Exception naming the first problem found. The header is checked first, then one reader walks
 * the entries between header and checksum, packages before units. Both lists share that reader's
 * position, so their order is part of the format. Numbers of more than one byte are little-endian.
 */
#include "PackageInfo.h"

#include "SysUtils.h"

#include <QtEndian>

#include <optional>
#include <vector>

namespace PackageInfo {

namespace {

// Being noreturn, it lets callers use an optional right after the check that calls this.
[[noreturn]] void damaged(const QString &problem)
{
    throw Exception(QStringLiteral("descritor do módulo danificado: ") + problem);
}

// Reads the entries between the header and the checksum; every read is
// bounds-checked against that region.
class EntryReader
{
public:
    explicit EntryReader(QByteArrayView entries) : m_entries(entries) {}

    bool atEnd() const { return m_at == m_entries.size(); }
    qsizetype remaining() const { return m_entries.size() - m_at; }

    std::optional<std::uint8_t> readByte()
    {
        if (remaining() < 1)
            return std::nullopt;
        return static_cast<std::uint8_t>(m_entries[m_at++]);
    }

    // A length byte, then that many bytes of name.
    std::optional<std::string_view> readName()
    {
        const std::optional<std::uint8_t> length = readByte();
        // A length of 3 with 2 bytes left gives nothing. The length byte is already consumed by
        // then, so the reader is not fit for a retry.
        if (!length || remaining() < *length)
            return std::nullopt;
        // The view points into the descriptor's bytes and does not copy them, so they must outlive
        // it.
        const std::string_view name(m_entries.data() + m_at, *length);
        m_at += *length;
        return name;
    }

private:
    QByteArrayView m_entries;
    qsizetype m_at = 0;
};

QString nameText(std::string_view name) { return QString::fromLatin1(name.data(), qsizetype(name.size())); }

void checkName(std::string_view name, const char *kind)
{
    if (!isValidName(name))
        damaged(QStringLiteral("nome de %1 inválido: \"%2\"").arg(QLatin1String(kind), nameText(name)));
}

void checkHeader(QByteArrayView bytes)
{
    // Size comes first because the checks below read at fixed offsets.
    const qsizetype minimum = HeaderSize + ChecksumSize;
    if (bytes.size() < minimum)
        damaged(QStringLiteral("%1 bytes, menos que o mínimo de %2").arg(bytes.size()).arg(minimum));
    if (!std::equal(Magic.begin(), Magic.end(), reinterpret_cast<const std::uint8_t *>(bytes.data())))
        damaged(QStringLiteral("assinatura inválida"));
    const auto version = qFromLittleEndian<quint16>(bytes.data() + 4);
    if (version != FormatVersion)
        damaged(QStringLiteral("versão %1 não suportada").arg(version));
    const auto declaredSize = qFromLittleEndian<quint32>(bytes.data() + 8);
    // A cut or extended descriptor is caught here, before its last bytes are taken for the
    // checksum.
    if (declaredSize != quint64(bytes.size()))
        damaged(QStringLiteral("tamanho declarado de %1 bytes, mas o descritor tem %2").arg(declaredSize).arg(bytes.size()));
    // The checksum covers the header and the entries, all but its own bytes at the end.
    const qsizetype checked = bytes.size() - ChecksumSize;
    const auto stored = qFromLittleEndian<quint32>(bytes.data() + checked);
    if (stored != crc32(reinterpret_cast<const std::uint8_t *>(bytes.data()), std::size_t(checked)))
        damaged(QStringLiteral("soma de verificação não confere"));
    // Flags are judged after the checksum, so corrupted bytes are reported as corruption rather
    // than as a bad combination of flags.
    if (const char *problem = packageFlagsProblem(qFromLittleEndian<quint16>(bytes.data() + 6)))
        damaged(QString::fromUtf8(problem));
}

QStringList readRequiredPackages(EntryReader &reader, int count)
{
    // Views are enough while the names are compared; the text is made once the whole list has
    // passed.
    std::vector<std::string_view> names;
    for (int i = 0; i < count; ++i) {
        const std::optional<std::string_view> name = reader.readName();
        if (!name)
            damaged(QStringLiteral("o pacote requerido %1 de %2 ultrapassa o fim do descritor").arg(i + 1).arg(count));
        checkName(*name, "pacote requerido");
        names.push_back(*name);
    }
    if (hasDuplicateName(names))
        damaged(QStringLiteral("pacote requerido repetido"));
    QStringList packages;
    for (std::string_view name : names)
        packages << nameText(name);
    return packages;
}

QList<ContainedUnit> readUnits(EntryReader &reader, int count)
{
    std::vector<std::string_view> names;
    QList<ContainedUnit> units;
    int packageUnits = 0;
    for (int i = 0; i < count; ++i) {
        const std::optional<std::uint8_t> flags = reader.readByte();
        // An entry is a flags byte, a length byte and the name, so "abc" takes 5 bytes. Without
        // flags the name is not read, and one check covers both shortages.
        const std::optional<std::string_view> name = flags ? reader.readName() : std::nullopt;
        if (!name)
            damaged(QStringLiteral("a unidade %1 de %2 ultrapassa o fim do descritor").arg(i + 1).arg(count));
        checkName(*name, "unidade");
        // Any bit outside the known flags is refused, so a new flag must be added to
        // KnownUnitFlags before descriptors can carry it.
        if (*flags & ~KnownUnitFlags)
            damaged(QStringLiteral("sinalizadores desconhecidos na unidade \"%1\"").arg(nameText(*name)));
        packageUnits += (*flags & PackageUnit) ? 1 : 0;
        names.push_back(*name);
        units.append({nameText(*name), *flags});
    }
    // One package unit at most; a descriptor with none is accepted.
    if (packageUnits > 1)
        damaged(QStringLiteral("mais de uma unidade de pacote"));
    if (hasDuplicateName(names))
        damaged(QStringLiteral("unidade repetida"));
    return units;
}

} // namespace

PackageDescriptor parsePackageDescriptor(QByteArrayView bytes)
{
    checkHeader(bytes);
    PackageDescriptor descriptor;
    descriptor.flags = qFromLittleEndian<quint16>(bytes.data() + 6);
    // Leaves out the header and checksum, so an entry whose length runs too far cannot read the
    // checksum as a name.
    EntryReader reader(bytes.sliced(HeaderSize, bytes.size() - HeaderSize - ChecksumSize));
    // The header holds the package count at offset 12 and the unit count at 14; a count of 0 gives
    // an empty list.
    descriptor.requiredPackages = readRequiredPackages(reader, qFromLittleEndian<quint16>(bytes.data() + 12));
    descriptor.units = readUnits(reader, qFromLittleEndian<quint16>(bytes.data() + 14));
    // Counts that are too low would leave entries unread, so leftover bytes are an error.
    if (!reader.atEnd())
        damaged(QStringLiteral("%1 bytes sobrando após as unidades").arg(reader.remaining()));
    return descriptor;
}

} // namespace PackageInfo
