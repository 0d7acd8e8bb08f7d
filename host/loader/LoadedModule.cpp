/*
 * Ties an open library to its descriptor and its exports, which are resolved once in the
 * constructor. If one is missing, construction fails and the library member closes its handle
 * again. Start-up and shut-down go through one wrapper that turns whatever the module throws into
 * the host's own Exception.
 */
#include "LoadedModule.h"

#include "SysUtils.h"

#include <QFileInfo>

namespace loader {

namespace {

void runInModule(LoadedModule::Procedure procedure, const QString &stage)
{
    // Held outside the try so that the new throw comes after the handlers, when the module's
    // exception object is already gone.
    QString failure;
    try {
        procedure();
        return;
    } catch (const Exception &e) {
        failure = e.Message();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("erro desconhecido");
    }
    // The module's text may be a literal in its own data; joining it here,
    // while the module is still loaded, copies it before the library can go.
    throw Exception(stage + failure);
}

} // namespace

// m_library is declared ahead of the function pointers, so it is ready when resolve reads it; the
// member order must stay so.
LoadedModule::LoadedModule(QString filePath, PackageInfo::PackageDescriptor descriptor, DynamicLibrary library)
    : m_filePath(std::move(filePath))
    , m_descriptor(std::move(descriptor))
    , m_library(std::move(library))
    , m_initialize(resolve<Procedure>("Initialize"))
    , m_finalize(resolve<Procedure>("Finalize"))
    , m_getPackageInfoTable(resolve<GetPackageInfoTableFunction>("GetPackageInfoTable"))
    , m_iniProc(resolve<Procedure>("IniProc"))
{
}

QString LoadedModule::fileName() const
{
    return QFileInfo(m_filePath).fileName();
}

void LoadedModule::initialize() const
{
    runInModule(m_initialize, QStringLiteral("falha na inicialização: "));
}

void LoadedModule::finalize() const
{
    runInModule(m_finalize, QStringLiteral("falha na finalização: "));
}

template <typename Function>
Function LoadedModule::resolve(const char *name) const
{
    void *symbol = m_library.ownSymbol(name);
    if (!symbol)
        throw Exception(QStringLiteral("exportação \"%1\" ausente").arg(QLatin1String(name)));
    return reinterpret_cast<Function>(symbol);
}

} // namespace loader
