#pragma once

#include "LoadedModule.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace loader {

// Loads run-time package modules from one directory and unloads them again.
// Errors are EPackageError; a refused module leaves nothing loaded.
class PackageLoader
{
public:
    // Called first when a module is unloaded, before its Finalize: the host
    // destroys the module's forms there, so none outlives the code behind it.
    using BeforeUnload = std::function<void(const LoadedModule &)>;

    explicit PackageLoader(QString moduleDirectory, BeforeUnload beforeUnload = {});
    // Unloads every module still loaded, the last loaded first.
    ~PackageLoader();
    PackageLoader(const PackageLoader &) = delete;
    PackageLoader &operator=(const PackageLoader &) = delete;

    // Reads and checks the descriptor, loads the library, checks that the
    // required packages are in the process, resolves the exports and runs
    // Initialize. A module already loaded is returned as it is.
    const LoadedModule &load(const QString &fileName);
    // The host's callback, then Finalize, then the library is closed. When the
    // callback fails the module stays loaded and the error goes on.
    void unload(const LoadedModule &module);
    const LoadedModule *find(const QString &fileName) const;

    const QString &moduleDirectory() const { return m_moduleDirectory; }

private:
    QString modulePath(const QString &fileName) const;

    QString m_moduleDirectory;
    BeforeUnload m_beforeUnload;
    std::vector<std::unique_ptr<LoadedModule>> m_modules; // in load order
};

} // namespace loader
