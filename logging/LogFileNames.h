#pragma once

#include <QString>

// Log file names and folders of a logged device, kept the way the logging settings dialog keeps them,
// so that every way in (the dialog, the configuration file) ends with the same safe values.

// "Feeder 2 (Quorva K,COM-A,5)": description, type, connection (empty when not attached), address.
QString BuildDefaultLogFileName(
    const QString& deviceMemo, const QString& deviceTypeName, const QString& connectionName, int deviceAddress);

// The name cleaned of the characters a file name may not hold (a path separator among them, so the
// name cannot leave its folder). A result that starts with "." counts as no name and is empty: it would
// make a hidden file, as "../../x" cleaned to "....x" would.
QString CleanedLogFileName(const QString& name);
// CleanedLogFileName, where no name gives the default name.
QString CleanLogFileName(const QString& name, const QString& defaultName);

// The folder trimmed and without trailing "/"; when that is empty, not absolute or not an existing
// folder, the program's own "MonData" folder (programFolder ends with "/").
QString CleanLogFolder(const QString& folder, const QString& programFolder);
