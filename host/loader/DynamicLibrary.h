#pragma once

#include <QString>

namespace loader {

// An open shared library, closed when the object goes.
class DynamicLibrary
{
public:
    // Opens with every symbol bound now and none made global; failure raises
    // Exception with the dynamic linker's text, which names a missing dependency.
    static DynamicLibrary open(const QString &path);
    // Whether a library of that name (file name or soname) is already in the process.
    static bool isLoaded(const QString &name);
    // The folder of the loaded library or program that holds `address`.
    static QString folderOf(const void *address);

    DynamicLibrary(DynamicLibrary &&other) noexcept;
    DynamicLibrary &operator=(DynamicLibrary &&other) noexcept;
    DynamicLibrary(const DynamicLibrary &) = delete;
    DynamicLibrary &operator=(const DynamicLibrary &) = delete;
    ~DynamicLibrary();

    // A symbol the library defines itself: one found only in a dependency
    // does not count, so a missing export is not masked by another library.
    void *ownSymbol(const char *name) const;
    // Forgets the handle without closing, so the library stays for the rest
    // of the process.
    void keepLoaded();

private:
    explicit DynamicLibrary(void *handle) : m_handle(handle) {}

    void *m_handle = nullptr;
};

} // namespace loader
