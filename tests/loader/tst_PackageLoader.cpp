/*
 * Loads fixture modules through PackageLoader and checks what happened by the journal that module
 * code and host callbacks both write to. A typical test loads a module, compares
 * FixtureJournal::entries() with the expected list, then asks DynamicLibrary, SysInit or the
 * loader whether the module is still there. The journal and the loaded libraries belong to the
 * process, not to one test, so PackageLoaderTest checks and clears them first. RefusedModule takes
 * a table of unfit modules, expects load to raise EPackageError, and then loads the good module
 * with the same loader.
 */
#include "DynamicLibrary.h"
#include "EPackageError.h"
#include "FixtureJournal.h"
#include "ModuleFixtureFiles.h"
#include "PackageLoader.h"
#include "SysInit.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <elf.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>

using loader::DynamicLibrary;
using loader::EPackageError;
using loader::LoadedModule;
using loader::PackageLoader;
using Journal = std::vector<std::string>;

namespace {

const QString fixtureDir = QStringLiteral(LOADER_FIXTURE_DIR);

// The full journal of one successful load. Tests compare the whole list, so a repeated or absent
// start shows up as well as a wrong order.
const Journal goodModuleStarted{"FIXGOOD attach", "FIXGOOD FixUnitA start", "FIXGOOD FixUnitB start"};

// Asks SysInit's module list, not the loader, so that the two can be checked against each other.
// The name goes without its extension: "FIXGOOD" for FIXGOOD.so.
bool isRegistered(const QString &moduleName)
{
    const auto modules = SysInit::Modules();
    return std::any_of(modules.begin(), modules.end(), [&](const SysInit::LibModule &m) { return m.name == moduleName; });
}

// Writes into the same journal as the module's own code, so one list comparison proves which of
// them ran first.
PackageLoader::BeforeUnload recordingCallback()
{
    return [](const LoadedModule &module) { FixtureJournal::record("host callback " + module.fileName().toStdString()); };
}

// Every test starts with no fixture module in the process.
class PackageLoaderTest : public ::testing::Test
{
protected:
    // A module still open from an earlier test could keep the next load from showing a whole
    // start. A fatal failure here makes googletest skip the test body.
    void SetUp() override
    {
        ASSERT_FALSE(DynamicLibrary::isLoaded(fixturePath("FIXGOOD.so")));
        ASSERT_FALSE(DynamicLibrary::isLoaded(QStringLiteral("_fixdep.so")));
        FixtureJournal::clear();
    }
};

} // namespace

TEST_F(PackageLoaderTest, LoadStartsTheUnitsInTableOrder)
{
    PackageLoader packages(fixtureDir);
    const LoadedModule &module = packages.load("FIXGOOD.so");

    EXPECT_EQ(FixtureJournal::entries(), goodModuleStarted);
    EXPECT_EQ(module.filePath(), fixturePath("FIXGOOD.so"));
    EXPECT_EQ(module.descriptor().requiredPackages, QStringList{"_rtl"});
    EXPECT_EQ(module.descriptor().units,
              (QList<PackageInfo::ContainedUnit>{{"FixGood", PackageInfo::PackageUnit}, {"FixUnitA", 0}, {"FixUnitB", 0}}));
    EXPECT_TRUE(module.descriptor().isRunTimeOnly());
    // Two, not three: the table counts FixUnitA and FixUnitB, while the descriptor above also
    // lists FixGood, the package's own unit.
    EXPECT_EQ(module.packageInfoTable()->UnitCount, 2);
    EXPECT_TRUE(isRegistered("FIXGOOD"));
    EXPECT_EQ(packages.find("FIXGOOD.so"), &module);
}

TEST_F(PackageLoaderTest, IniProcRunsTheModulesEntryPoint)
{
    PackageLoader packages(fixtureDir);
    packages.load("FIXGOOD.so").iniProc()();
    EXPECT_EQ(FixtureJournal::entries().back(), "FIXGOOD IniProc");
}

TEST_F(PackageLoaderTest, LoadingTwiceReturnsTheLoadedModule)
{
    PackageLoader packages(fixtureDir);
    const LoadedModule &first = packages.load("FIXGOOD.so");
    // The same file by full path and by a roundabout relative one: both must lead to the module
    // already loaded, and the unchanged journal shows that no unit started again.
    EXPECT_EQ(&packages.load(fixturePath("FIXGOOD.so")), &first);
    EXPECT_EQ(&packages.load("../loader-fixtures/./FIXGOOD.so"), &first);
    EXPECT_EQ(FixtureJournal::entries(), goodModuleStarted);
}

TEST_F(PackageLoaderTest, AnAddressIsPlacedInTheFolderOfItsLibrary)
{
    // The library stays open in this variable while the address is looked up. The folder has to
    // come with links resolved, as the expected value is a canonical path.
    const DynamicLibrary library = DynamicLibrary::open(fixturePath("FIXGOOD.so"));
    EXPECT_EQ(DynamicLibrary::folderOf(library.ownSymbol("IniProc")), QFileInfo(fixtureDir).canonicalFilePath());
    EXPECT_THROW(DynamicLibrary::folderOf(nullptr), Exception);
}

TEST_F(PackageLoaderTest, UnloadRunsTheHostCallbackThenFinalizeThenCloses)
{
    // Declared before the loader, because the callback refers to it and a loader being destroyed
    // also calls back for the modules it still holds.
    bool openDuringCallback = false;
    PackageLoader packages(fixtureDir, [&](const LoadedModule &module) {
        recordingCallback()(module);
        openDuringCallback = DynamicLibrary::isLoaded(module.filePath()) && isRegistered("FIXGOOD");
    });
    const LoadedModule &module = packages.load("FIXGOOD.so");
    FixtureJournal::clear();

    packages.unload(module);

    // Units stop in the reverse of their start order, B before A, and detach comes last, when the
    // library closes.
    EXPECT_EQ(FixtureJournal::entries(),
              (Journal{"host callback FIXGOOD.so", "FIXGOOD FixUnitB stop", "FIXGOOD FixUnitA stop", "FIXGOOD detach"}));
    EXPECT_TRUE(openDuringCallback);
    EXPECT_FALSE(DynamicLibrary::isLoaded(fixturePath("FIXGOOD.so")));
    EXPECT_FALSE(isRegistered("FIXGOOD"));
    EXPECT_EQ(packages.find("FIXGOOD.so"), nullptr);
}

TEST_F(PackageLoaderTest, DestructionUnloadsTheLastLoadedFirst)
{
    {
        // The inner block ends the loader's life before the journal is read. Its destructor takes
        // the same steps as unload, one module at a time: FIXDEP is wholly gone before FIXGOOD's
        // callback runs.
        PackageLoader packages(fixtureDir, recordingCallback());
        packages.load("FIXGOOD.so");
        packages.load("FIXDEP.so");
        // FIXDEP.so needs this library, so it comes in with the module and has to leave with it,
        // as the last check of the test demands.
        EXPECT_TRUE(DynamicLibrary::isLoaded("_fixdep.so"));
        FixtureJournal::clear();
    }
    EXPECT_EQ(FixtureJournal::entries(),
              (Journal{"host callback FIXDEP.so", "FIXDEP FixUnitB stop", "FIXDEP FixUnitA stop", "FIXDEP detach",
                       "host callback FIXGOOD.so", "FIXGOOD FixUnitB stop", "FIXGOOD FixUnitA stop", "FIXGOOD detach"}));
    EXPECT_FALSE(DynamicLibrary::isLoaded("_fixdep.so"));
}

TEST_F(PackageLoaderTest, FailedStartUpIsUndoneAndRefused)
{
    PackageLoader packages(fixtureDir);
    // Strikes once: the second load further down starts FixUnitB without trouble.
    FixtureJournal::failNextStartOf("FixUnitB");
    try {
        packages.load("FIXGOOD.so");
        FAIL() << "a module whose start-up failed was loaded";
    } catch (const EPackageError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Não foi possível carregar o módulo \"%1\": falha na inicialização: "
                                              "falha simulada na partida")
                                   .arg(fixturePath("FIXGOOD.so")));
    }
    // FixUnitB failed and so has neither a start nor a stop entry. FixUnitA had started and is
    // stopped before the library closes.
    EXPECT_EQ(FixtureJournal::entries(),
              (Journal{"FIXGOOD attach", "FIXGOOD FixUnitA start", "FIXGOOD FixUnitA stop", "FIXGOOD detach"}));
    EXPECT_FALSE(DynamicLibrary::isLoaded(fixturePath("FIXGOOD.so")));

    FixtureJournal::clear();
    packages.load("FIXGOOD.so");
    EXPECT_EQ(FixtureJournal::entries(), goodModuleStarted);
}

TEST_F(PackageLoaderTest, FailedHostCallbackKeepsTheModuleLoaded)
{
    // exchange returns the old value and stores false, so the first unload is refused and the
    // second goes through.
    bool refuse = true;
    PackageLoader packages(fixtureDir, [&](const LoadedModule &) {
        if (std::exchange(refuse, false))
            throw Exception(QStringLiteral("formulário ainda aberto"));
    });
    const LoadedModule &module = packages.load("FIXGOOD.so");
    FixtureJournal::clear();

    EXPECT_THROW(packages.unload(module), Exception);
    // The callback runs before a unit is stopped, so after a refusal the journal is still empty
    // and the module stays usable.
    EXPECT_TRUE(FixtureJournal::entries().empty());
    EXPECT_EQ(packages.find("FIXGOOD.so"), &module);
    EXPECT_TRUE(DynamicLibrary::isLoaded(module.filePath()));

    packages.unload(module);
    EXPECT_EQ(FixtureJournal::entries(), (Journal{"FIXGOOD FixUnitB stop", "FIXGOOD FixUnitA stop", "FIXGOOD detach"}));
}

// ---- refused modules -------------------------------------------------------

struct RefusedCase
{
    const char *name;
    // Puts the module to load in the folder and returns its path.
    std::function<QString(const ScratchFolder &)> prepare;
    QString problem;
    Journal journal; // what the module's own code did before it was refused

    // googletest finds this by argument lookup and prints the row's name instead of its raw bytes.
    friend void PrintTo(const RefusedCase &row, std::ostream *out) { *out << row.name; }
};

class RefusedModule : public PackageLoaderTest, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(RefusedModule, LeavesNothingLoadedAndTheHostGoesOn)
{
    const ScratchFolder scratch;
    const QString path = GetParam().prepare(scratch);
    PackageLoader packages(scratch.path());
    try {
        packages.load(path);
        FAIL() << "the module was loaded";
    } catch (const EPackageError &e) {
        const QString prefix = QStringLiteral("Não foi possível carregar o módulo \"%1\": ").arg(path);
        EXPECT_TRUE(e.Message().startsWith(prefix)) << e.what();
        EXPECT_TRUE(e.Message().contains(GetParam().problem)) << e.what();
        EXPECT_EQ(e.ClassName(), "EPackageError");
    }
    // Empty where the module was refused before its code ran. The last two rows are refused after
    // opening, so they show attach and detach but no unit start.
    EXPECT_EQ(FixtureJournal::entries(), GetParam().journal);
    EXPECT_EQ(packages.find(path), nullptr);
    EXPECT_FALSE(DynamicLibrary::isLoaded(path));
    EXPECT_FALSE(DynamicLibrary::isLoaded("_fixdep.so"));

    FixtureJournal::clear();
    packages.load(fixturePath("FIXGOOD.so"));
    EXPECT_EQ(FixtureJournal::entries(), goodModuleStarted);
}

namespace {

// Captures bytes by value, as the returned function runs long after this call, when its row is
// tested.
std::function<QString(const ScratchFolder &)> fileWith(const QByteArray &bytes)
{
    return [=](const ScratchFolder &scratch) { return scratch.write("PKG_TESTE.so", bytes); };
}

std::function<QString(const ScratchFolder &)> copyOf(const char *fixture)
{
    return [=](const ScratchFolder &scratch) { return scratch.copyFixture(fixture); };
}

// A copy of the good module, changed by damage.
std::function<QString(const ScratchFolder &)> damagedCopy(const std::function<void(QByteArray &image)> &damage)
{
    return [=](const ScratchFolder &scratch) {
        QByteArray image = readFileBytes(fixturePath("FIXGOOD.so"));
        damage(image);
        return scratch.write("FIXGOOD.so", image);
    };
}

// Leaves the checksum as it was, so a changed byte in the content is reported as a checksum
// mismatch.
std::function<QString(const ScratchFolder &)> descriptorDamaged(const std::function<void(QByteArray &descriptor)> &damage)
{
    return damagedCopy([=](QByteArray &image) { image = withDescriptorEdited(image, damage); });
}

// A structural change behind a correct checksum.
std::function<QString(const ScratchFolder &)> descriptorRewritten(const std::function<void(QByteArray &descriptor)> &change)
{
    // The order matters: framing refreshed before the change would no longer match, and the row
    // would end at the checksum instead of the rule it is meant to reach.
    return descriptorDamaged([=](QByteArray &descriptor) {
        change(descriptor);
        refreshFraming(descriptor);
    });
}

const QString damaged = QStringLiteral("descritor do módulo danificado: ");

} // namespace

// The rows go from the file inwards: ELF checks, the descriptor's framing, its fields, then what
// the module needs to run. Some edits lean on FIXGOOD's own layout. UnitCountPastEnd sets the
// count to 9 while the module lists three units, so reading fails at unit 4 of 9.
// PathInRequiredName overwrites the four bytes of "_rtl" with the four of "../x", so no later
// field moves. If that fixture's units or requirements change, these offsets have to be gone over
// again.
INSTANTIATE_TEST_SUITE_P(
    Rows, RefusedModule,
    ::testing::Values(
        RefusedCase{"MissingFile", [](const ScratchFolder &scratch) { return scratch.filePath("AUSENTE.so"); },
                    "arquivo não encontrado", {}},
        RefusedCase{"NotElf", fileWith("isto não é um módulo\n"), "não é um arquivo ELF", {}},
        RefusedCase{"EmptyFile", fileWith(QByteArray()), "não é um arquivo ELF", {}},
        RefusedCase{"ElfCutInsideHeader", damagedCopy([](QByteArray &image) { image.truncate(40); }), "arquivo ELF truncado", {}},
        RefusedCase{"ElfCutInHalf", damagedCopy([](QByteArray &image) { image.truncate(image.size() / 2); }),
                    "arquivo ELF truncado", {}},
        RefusedCase{"ThirtyTwoBitElf", damagedCopy([](QByteArray &image) { image[EI_CLASS] = ELFCLASS32; }),
                    "formato ELF não suportado", {}},
        RefusedCase{"NoDescriptor", copyOf("FIXNODESC.so"), "descritor ausente", {}},
        RefusedCase{"FlippedByteInSection", descriptorDamaged([](QByteArray &d) { d[18] = char(d[18] ^ 0x40); }),
                    damaged + "soma de verificação não confere", {}},
        RefusedCase{"TruncatedSection",
                    damagedCopy([](QByteArray &image) {
                        // headerOffset finds the section's header in the file and offsetof the
                        // size field inside it. Declaring the section 3 bytes shorter leaves the
                        // file's length alone, so the mismatch is found in the descriptor and not
                        // by the ELF checks.
                        const loader::ElfSection section = descriptorSection(image);
                        putLittleEndian<Elf64_Xword>(image, qsizetype(section.headerOffset + offsetof(Elf64_Shdr, sh_size)),
                                                     section.size - 3);
                    }),
                    damaged + "tamanho declarado", {}},
        RefusedCase{"BadMagic", descriptorDamaged([](QByteArray &d) { d.replace(0, 4, QByteArray("MZ\0\0", 4)); }),
                    damaged + "assinatura inválida", {}},
        RefusedCase{"WrongVersion", descriptorRewritten([](QByteArray &d) { d[4] = 9; }),
                    damaged + "versão 9 não suportada", {}},
        RefusedCase{"UnitCountPastEnd", descriptorRewritten([](QByteArray &d) { d[14] = 9; }),
                    damaged + "a unidade 4 de 9 ultrapassa o fim do descritor", {}},
        RefusedCase{"BadChecksum", descriptorDamaged([](QByteArray &d) { d[d.size() - 1] = char(~d[d.size() - 1]); }),
                    damaged + "soma de verificação não confere", {}},
        RefusedCase{"PathInRequiredName", descriptorRewritten([](QByteArray &d) { d.replace(17, 4, "../x"); }),
                    damaged + "nome de pacote requerido inválido: \"../x\"", {}},
        RefusedCase{"NotAPackageModule", descriptorRewritten([](QByteArray &d) { d[6] = PackageInfo::RunTimeOnly; }),
                    "não é um módulo de pacote", {}},
        RefusedCase{"DesignTimeOnly",
                    descriptorRewritten([](QByteArray &d) { d[6] = PackageInfo::PackageModule | PackageInfo::DesignTimeOnly; }),
                    "pacote exclusivo para tempo de projeto", {}},
        RefusedCase{"MissingLinkedPackage", copyOf("FIXDEP.so"), "_fixdep.so", {}},
        RefusedCase{"RequiredPackageNotLoaded", copyOf("FIXNOPKG.so"), "pacote requerido \"_ausente\" não está carregado",
                    {"FIXNOPKG attach", "FIXNOPKG detach"}},
        RefusedCase{"MissingExport", copyOf("FIXNOEXP.so"), "exportação \"IniProc\" ausente",
                    {"FIXNOEXP attach", "FIXNOEXP detach"}}),
    [](const auto &info) { return std::string(info.param.name); });
