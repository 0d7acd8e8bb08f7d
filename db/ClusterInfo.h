#pragma once

#include "CompanyDatabase.h"

#include <QString>

// The connection file that scripts/pg-cluster writes for a throw-away test
// cluster: lines host=, port=, user=, dbname= (and root=, its folder). When
// PostgreSQL is not installed, the script writes a file "unavailable" with
// the reason beside it instead.
namespace ClusterInfo {
// The settings of the cluster; throws Exception when the file cannot be read
// or lacks a port.
DatabaseSettings read(const QString &infoPath);
// The reason why there is no cluster, or an empty text when there is one.
QString unavailableReason(const QString &infoPath);
} // namespace ClusterInfo
