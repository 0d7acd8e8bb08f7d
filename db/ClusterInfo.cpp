/*
 * Reads the connection details of a test cluster from key=value lines, and the reason for its
 * absence from a file in the same folder. The two functions are independent; only read throws.
 */
#include "ClusterInfo.h"

#include "SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ClusterInfo {

DatabaseSettings read(const QString &infoPath)
{
    QFile info(infoPath);
    if (!info.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Não foi possível ler %1: %2").arg(infoPath, info.errorString()));
    DatabaseSettings settings;
    settings.driver = QStringLiteral("postgres");
    // Replaces the default of 5432, so that a missing port, or one toInt turns into 0, is caught
    // after the loop.
    settings.port = 0;
    for (const QByteArray &line : info.readAll().split('\n')) {
        // Split at the first equals sign, so a value may itself contain one. Unknown keys are
        // ignored.
        const qsizetype equals = line.indexOf('=');
        const QByteArray key = line.left(equals);
        const QString value = QString::fromUtf8(line.mid(equals + 1));
        if (key == "host")
            settings.host = value;
        else if (key == "port")
            settings.port = value.toInt();
        else if (key == "user")
            settings.user = value;
        else if (key == "dbname")
            settings.name = value;
    }
    if (settings.port <= 0)
        throw Exception(QStringLiteral("%1 não informa a porta do PostgreSQL.").arg(infoPath));
    return settings;
}

QString unavailableReason(const QString &infoPath)
{
    QFile unavailable(QFileInfo(infoPath).dir().filePath(QStringLiteral("unavailable")));
    // A file that cannot be opened gives the empty text.
    return unavailable.open(QIODevice::ReadOnly) ? QString::fromUtf8(unavailable.readAll()).trimmed() : QString();
}

} // namespace ClusterInfo
