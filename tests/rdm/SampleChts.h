#pragma once

#include <QSqlDatabase>

// A dozen hand-written CHTs around the range 2024-03-10 .. 2024-03-20 with
// every status, ties in the sort keys, keys holding a quote and a comma, a
// row of NULLs and a registration number longer than the packet holds.
// Rows are told apart by their id: NRSEQUCHT as a number, plus 100 for the
// one row of proposal 2023/000009.
namespace SampleChts {
void load(QSqlDatabase &database);
} // namespace SampleChts
