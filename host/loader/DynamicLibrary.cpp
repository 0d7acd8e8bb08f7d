/*
 * Wraps one dlopen handle in a move-only owner that closes it in the destructor. A moved-from
 * object, or one told to keep its library loaded, holds null and closes nothing. The static
 * functions ask the dynamic linker about the process and leave no handle behind.
 */
#include "DynamicLibrary.h"

#include "SysUtils.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#include <link.h>

#include <utility>

namespace loader {

DynamicLibrary DynamicLibrary::open(const QString &path)
{
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw Exception(QString::fromLocal8Bit(dlerror()));
    return DynamicLibrary(handle);
}

bool DynamicLibrary::isLoaded(const QString &name)
{
    // RTLD_NOLOAD loads nothing, but a hit still adds a reference, which the dlclose gives back.
    void *handle = dlopen(QFile::encodeName(name).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

QString DynamicLibrary::folderOf(const void *address)
{
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname)
        throw Exception(QStringLiteral("Endereço fora de qualquer biblioteca carregada."));
    return QFileInfo(QFile::decodeName(info.dli_fname)).canonicalPath();
}

DynamicLibrary::DynamicLibrary(DynamicLibrary &&other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}

DynamicLibrary &DynamicLibrary::operator=(DynamicLibrary &&other) noexcept
{
    // The swap leaves the old library with `other`, whose destructor closes it; self-assignment
    // changes nothing.
    std::swap(m_handle, other.m_handle);
    return *this;
}

DynamicLibrary::~DynamicLibrary()
{
    if (m_handle)
        dlclose(m_handle);
}

void *DynamicLibrary::ownSymbol(const char *name) const
{
    void *symbol = dlsym(m_handle, name);
    if (!symbol)
        return nullptr;
    // dlsym also searches the library's dependencies, so the link map owning the address is
    // compared with the handle's own.
    Dl_info info;
    link_map *owner = nullptr;
    link_map *self = nullptr;
    if (!dladdr1(symbol, &info, reinterpret_cast<void **>(&owner), RTLD_DL_LINKMAP)
        || dlinfo(m_handle, RTLD_DI_LINKMAP, &self) != 0)
        return nullptr;
    return owner == self ? symbol : nullptr;
}

void DynamicLibrary::keepLoaded()
{
    m_handle = nullptr;
}

} // namespace loader
