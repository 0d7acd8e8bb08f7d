#pragma once

#include <QString>

#include <vector>

// The unit table of a package: one start-up/shut-down pair per unit, in
// dependency order. Initialize runs them forwards, Finalize backwards.
struct PackageUnitEntry
{
    void (*Init)();
    void (*FInit)();
};

struct PackageInfoTable
{
    int UnitCount;
    const PackageUnitEntry *UnitInfo;
};

namespace SysInit {

// A unit's start-up counter starts at 0. Start-up counts down and acts only on
// the first call; shut-down counts up and acts only when it is back at 0, so a
// unit listed in several packages' tables starts and stops once.
inline bool UnitStarting(int &counter) { return counter-- == 0; }
inline bool UnitStopping(int &counter) { return ++counter == 0; }

// A unit whose start-up work is just to be in force: it starts with the
// first start-up and ends with the last matching shut-down.
class UnitLifetime
{
public:
    void Start()
    {
        if (UnitStarting(m_counter))
            m_started = true;
    }
    void Stop()
    {
        if (UnitStopping(m_counter))
            m_started = false;
    }
    bool Started() const { return m_started; }

private:
    int m_counter = 0;
    bool m_started = false;
};

// Runs the start-ups in table order. If one throws, the units already started
// are shut down again in reverse order and the exception goes on.
void InitializePackage(const PackageInfoTable &table);
// Runs the shut-downs in reverse table order.
void FinalizePackage(const PackageInfoTable &table);

// The process-wide list of loaded modules, kept by each library's entry point.
struct LibModule
{
    QString name;
    void *instance; // the module's own address, to tell modules apart
};

void RegisterModule(const LibModule &module);
void UnregisterModule(void *instance);
std::vector<LibModule> Modules();

} // namespace SysInit
