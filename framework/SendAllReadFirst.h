#pragma once

// Send All after an import that lacked some of the meter's keys.
//
// A key the file does not hold leaves its field as it was; but a field no settings page has read
// from the meter (a window just opened, a device moved to another meter) holds its starting value
// or the former meter's, and block writes cannot leave one register out. So such a Send All first
// reads from the meter the settings pages that hold the keys the file lacked (every settings page
// where a key names none), takes the same file again over what the meter answered, and only then
// sends: each word the file lacks goes back as the meter holds it, the file's keys as the file
// holds them. Where the pages cannot be read (no polling connection, no device window, a read
// given up, the device moved or the file changed meanwhile) nothing is sent and the user is told
// which keys stood in the way. One rule for every device form, kept with the form.

#include <QStringList>

class QWidget;
class TSettingsFileKeysMissing;

namespace SendAllReadFirst {
// `form` took the device-settings file `fileName`; `missing` noted the keys it lacked.
void Imported(QWidget& form, const QString& fileName, const TSettingsFileKeysMissing& missing);
// Send All of `form` was asked for. False: it may go now. True: it was taken over, either waiting
// for the reads (Send All follows by itself once they are answered) or refused with a word.
bool TakeOver(QWidget& form);
// The meter answered `command` (as sent) with data taken without a failure.
void ReadAnswered(QWidget& form, const QString& command);
// `command` (as sent) was given up after its last attempt.
void ReadGivenUp(QWidget& form, const QString& command);
} // namespace SendAllReadFirst
