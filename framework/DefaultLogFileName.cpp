/*
 * Composes a device's default log file name, with the identity overload passing its fields to the
 * text builder.
 */
#include "DefaultLogFileName.h"

#include "DeviceConnection.h"
#include "DeviceLogging.h"

QString BuildDefaultLogFileName(
    const QString& deviceMemo, const QString& deviceTypeName, const QString& connectionName, int deviceAddress)
{
    return deviceMemo + QStringLiteral(" (") + deviceTypeName + QLatin1Char(',') + connectionName + QLatin1Char(',')
        + QString::number(deviceAddress) + QLatin1Char(')');
}

QString DefaultLogFileNameOf(const TLoggedIdentity& device)
{
    // Unattached, the connection part is empty but both commas stay, as in "Feeder 2 (Quorva
    // K,,5)".
    return BuildDefaultLogFileName(
        device.Memo, device.TypeName, device.Connection ? device.Connection->Name() : QString(), device.Address);
}
