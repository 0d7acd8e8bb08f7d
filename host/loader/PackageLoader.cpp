/*
 * Owns the loaded modules and takes each through its life. Loading resolves the name to a path,
 * returns the module already held under it, or opens, checks and initializes a new one before
 * storing it. Unloading runs the host's callback, takes the module off the list, finalizes it and
 * lets its library close. The list holds pointers, so a reference handed out stays valid while the
 * list grows and ends when that module is unloaded.
 */
#include "PackageLoader.h"

#include "EPackageError.h"
#include "ModuleDescriptorFile.h"
#include "SysUtils.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace loader {

namespace {

void checkIsRunTimePackage(const PackageInfo::PackageDescriptor &descriptor)
{
    if (!descriptor.isPackageModule())
        throw Exception(QStringLiteral("não é um módulo de pacote"));
    if (descriptor.isDesignTimeOnly())
        throw Exception(QStringLiteral("pacote exclusivo para tempo de projeto"));
}

void checkRequiredPackagesLoaded(const PackageInfo::PackageDescriptor &descriptor)
{
    // A required package `_vcl`, for example, is looked for as _vcl.so.
    for (const QString &package : descriptor.requiredPackages)
        if (!DynamicLibrary::isLoaded(package + QStringLiteral(".so")))
            throw Exception(QStringLiteral("pacote requerido \"%1\" não está carregado").arg(package));
}

// Each step raises Exception; what was opened closes again on the way out.
std::unique_ptr<LoadedModule> openModule(const QString &path)
{
    PackageInfo::PackageDescriptor descriptor = readModuleDescriptor(path);
    // Has to come before the open, because dlopen already runs the library's constructors.
    checkIsRunTimePackage(descriptor);
    DynamicLibrary library = DynamicLibrary::open(path);
    // Checked after the open, since that may itself bring in the packages the library is linked
    // with.
    checkRequiredPackagesLoaded(descriptor);
    auto module = std::make_unique<LoadedModule>(path, std::move(descriptor), std::move(library));
    module->initialize();
    return module;
}

} // namespace

// The directory is made absolute now, so a later change of working directory does not move it.
PackageLoader::PackageLoader(QString moduleDirectory, BeforeUnload beforeUnload)
    : m_moduleDirectory(QDir(moduleDirectory).absolutePath()), m_beforeUnload(std::move(beforeUnload))
{
}

PackageLoader::~PackageLoader()
{
    while (!m_modules.empty()) {
        const LoadedModule *last = m_modules.back().get();
        try {
            unload(*last);
        } catch (const std::exception &e) {
            qCritical("%s", e.what());
        } catch (...) {
            qCritical("Falha desconhecida ao descarregar o módulo \"%s\"", qUtf8Printable(last->filePath()));
        }
        // A module whose forms the host could not destroy stays in memory.
        if (!m_modules.empty() && m_modules.back().get() == last) {
            // Still being at the back means the callback failed, and without this removal the loop
            // would not end. After a failed Finalize the module has already left the list.
            m_modules.back()->library().keepLoaded();
            m_modules.pop_back();
        }
    }
}

const LoadedModule &PackageLoader::load(const QString &fileName)
{
    const QString path = modulePath(fileName);
    if (const LoadedModule *loaded = find(path))
        return *loaded;
    try {
        // Stored only once openModule has succeeded, so a refused module does not enter the list.
        m_modules.push_back(openModule(path));
        return *m_modules.back();
    } catch (const Exception &e) {
        throw EPackageError(QStringLiteral("Não foi possível carregar o módulo \"%1\": %2").arg(path, e.Message()));
    }
}

void PackageLoader::unload(const LoadedModule &module)
{
    const auto isModule = [&module](const std::unique_ptr<LoadedModule> &m) { return m.get() == &module; };
    // Compares addresses, so a module that is not in the list is refused before the callback runs.
    if (std::none_of(m_modules.begin(), m_modules.end(), isModule))
        throw EPackageError(QStringLiteral("O módulo a descarregar não foi carregado por este carregador"));
    if (m_beforeUnload)
        m_beforeUnload(module);
    // The callback may have unloaded it already.
    const auto position = std::find_if(m_modules.begin(), m_modules.end(), isModule);
    if (position == m_modules.end())
        return;
    // Taken off the list before Finalize, so a failure there cannot leave a half-stopped module to
    // be found again. `closing` closes the library on return and on a throw alike.
    const std::unique_ptr<LoadedModule> closing = std::move(*position);
    m_modules.erase(position);
    try {
        closing->finalize();
    } catch (const Exception &e) {
        throw EPackageError(QStringLiteral("Falha ao descarregar o módulo \"%1\": %2").arg(closing->filePath(), e.Message()));
    }
}

const LoadedModule *PackageLoader::find(const QString &fileName) const
{
    const QString path = modulePath(fileName);
    const auto position = std::find_if(m_modules.begin(), m_modules.end(),
                                       [&path](const std::unique_ptr<LoadedModule> &m) { return m->filePath() == path; });
    return position == m_modules.end() ? nullptr : position->get();
}

QString PackageLoader::modulePath(const QString &fileName) const
{
    const QFileInfo file(QDir(m_moduleDirectory).absoluteFilePath(fileName));
    // Resolving symbolic links makes two names of one file match the same entry. The result is
    // empty for a file that does not exist; the cleaned absolute path then serves, so the error
    // can still name it.
    const QString canonical = file.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(file.absoluteFilePath()) : canonical;
}

} // namespace loader
