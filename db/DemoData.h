#pragma once

#include <QSqlDatabase>

// How many rows of each table the demo generator writes.
struct DemoDataSizes
{
    int clients = 200;
    int employees = 50;
    int serviceTypes = 12;
    int chts = 5000;

    // The benchmark size: 100,000 CHTs.
    static DemoDataSizes large() { return {2000, 400, 40, 100000}; }
};

// Fills an empty schema with made-up but realistic rows: accented Portuguese
// names, formatted registration numbers, some long change notes. The seed is
// fixed, so the same sizes give the same rows on every run and machine.
namespace DemoData {
void generate(QSqlDatabase &database, const DemoDataSizes &sizes);
} // namespace DemoData
