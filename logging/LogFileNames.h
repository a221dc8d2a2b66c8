#pragma once

#include "DefaultLogFileName.h"

#include <QString>

// Log file names and folders of a logged device, kept the way the logging settings dialog keeps them,
// so that every way in (the dialog, the configuration file) ends with the same safe values.

// The name cleaned of the characters a file name may not hold (a path separator among them, so the
// name cannot leave its folder). A result that starts with "." counts as no name and is empty: it would
// make a hidden file, as "../../x" cleaned to "....x" would.
QString CleanedLogFileName(const QString& name);
// CleanedLogFileName, where no name gives the default name.
QString CleanLogFileName(const QString& name, const QString& defaultName);

// The one rule for a device's log folder, in the settings dialog, the configuration and at logging
// start: the folder trimmed and without trailing "/"; a relative one counts from the program folder
// (programFolder ends with "/"), none gives the program's own "MonData". A folder that does not exist
// (yet) stays the user's: it is offered to be created when the dialog closes and is created when
// logging starts.
QString CleanLogFolder(const QString& folder, const QString& programFolder);

// Creates a missing log folder; false with the reason in words for the user when it cannot be made.
bool MakeLogFolder(const QString& folder, QString& error);
