#pragma once

#include "DynamicLibrary.h"
#include "PackageInfo.h"
#include "SysInit.h"

#include <QString>

namespace loader {

// A package module the loader has loaded and started: its descriptor and the
// exports every package module provides under plain names.
class LoadedModule
{
public:
    using Procedure = void (*)();
    using GetPackageInfoTableFunction = const PackageInfoTable *(*)();

    // Resolves the exports; a missing one raises Exception naming it.
    LoadedModule(QString filePath, PackageInfo::PackageDescriptor descriptor, DynamicLibrary library);

    const QString &filePath() const { return m_filePath; }
    QString fileName() const;
    const PackageInfo::PackageDescriptor &descriptor() const { return m_descriptor; }
    // The screen's entry point; the host calls it inside its own error guard.
    Procedure iniProc() const { return m_iniProc; }
    const PackageInfoTable *packageInfoTable() const { return m_getPackageInfoTable(); }

    // Run the unit start-ups or shut-downs. A failure raises Exception with a
    // copy of the module's message, so nothing of it outlives the library.
    void initialize() const;
    void finalize() const;

    DynamicLibrary &library() { return m_library; }

private:
    template <typename Function>
    Function resolve(const char *name) const;

    QString m_filePath;
    PackageInfo::PackageDescriptor m_descriptor;
    DynamicLibrary m_library;
    Procedure m_initialize;
    Procedure m_finalize;
    GetPackageInfoTableFunction m_getPackageInfoTable;
    Procedure m_iniProc;
};

} // namespace loader
