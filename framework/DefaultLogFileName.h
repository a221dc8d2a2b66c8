#pragma once

#include <QString>

struct TLoggedIdentity;

// The one rule for the log file name a device has unless one is chosen: "Feeder 2 (Quorva K,COM-A,5)",
// its description, type name, connection (empty when not attached) and address.
QString BuildDefaultLogFileName(
    const QString& deviceMemo, const QString& deviceTypeName, const QString& connectionName, int deviceAddress);
QString DefaultLogFileNameOf(const TLoggedIdentity& device);
