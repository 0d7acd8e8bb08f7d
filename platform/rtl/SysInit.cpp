#include "SysInit.h"

#include <algorithm>
#include <mutex>

namespace SysInit {

void InitializePackage(const PackageInfoTable &table)
{
    int started = 0;
    try {
        for (; started < table.UnitCount; ++started)
            if (auto init = table.UnitInfo[started].Init)
                init();
    } catch (...) {
        while (started-- > 0)
            if (auto finit = table.UnitInfo[started].FInit)
                finit();
        throw;
    }
}

void FinalizePackage(const PackageInfoTable &table)
{
    for (int i = table.UnitCount; i-- > 0;)
        if (auto finit = table.UnitInfo[i].FInit)
            finit();
}

namespace {
std::mutex modulesMutex;
// Never destroyed: a module's entry point may unregister after this
// library's own statics are gone, at the end of the process.
std::vector<LibModule> &moduleList()
{
    static auto *list = new std::vector<LibModule>;
    return *list;
}
} // namespace

void RegisterModule(const LibModule &module)
{
    std::lock_guard lock(modulesMutex);
    moduleList().push_back(module);
}

void UnregisterModule(void *instance)
{
    std::lock_guard lock(modulesMutex);
    std::erase_if(moduleList(), [instance](const LibModule &m) { return m.instance == instance; });
}

std::vector<LibModule> Modules()
{
    std::lock_guard lock(modulesMutex);
    return moduleList();
}

} // namespace SysInit
