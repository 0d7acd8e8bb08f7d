/*
 * Brackets a callback with begin and commit on the caller's connection, putting the driver's error
 * text into the exception when either fails.
 */
#include "SqlTransaction.h"

#include "SysUtils.h"

#include <QSqlError>

namespace SqlTransaction {

void run(QSqlDatabase &database, const std::function<void()> &work)
{
    if (!database.transaction())
        throw Exception(QStringLiteral("Não foi possível iniciar a transação: %1").arg(database.lastError().text()));
    try {
        work();
    } catch (...) {
        // The rollback's result is ignored, so the caller sees the work's own exception.
        database.rollback();
        throw;
    }
    if (!database.commit())
        throw Exception(QStringLiteral("Não foi possível gravar a transação: %1").arg(database.lastError().text()));
}

} // namespace SqlTransaction
