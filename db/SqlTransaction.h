#pragma once

#include <QSqlDatabase>

#include <functional>

namespace SqlTransaction {
// Runs `work` in one transaction: commits when it returns, rolls back and
// rethrows when it throws. Failures to begin or commit throw Exception.
void run(QSqlDatabase &database, const std::function<void()> &work);
} // namespace SqlTransaction
