#pragma once

// A moved device's settings pages wait for the meter now at its address.
//
// After the device's address (or connection) changes, the settings fields of its logic form still hold
// what the former meter there sent. A settings page that queues reads is then held: it shows no value
// (edits empty, no list or radio item chosen, boxes unchecked) and takes no input, so none of its
// buttons (Update Device) sends and nothing is stored from it, until the meter now at the address has
// answered every one of those reads; then it is loaded from the fields, which hold what they brought.
// A read answered once since the change is not waited for again. The fields themselves are kept: what
// only the device-settings file holds is not lost. One rule for every device form (the logic form base
// and the X-series form), kept with the form.

#include <QStringList>

class QString;
class QWidget;

namespace SettingsPageHold {
// The device `form`'s address or connection changed.
void AddressChanged(QWidget& form);
// The page on show queued its reads: `reads` as queued (an empty list when none were).
void PageReadsQueued(QWidget& form, const QStringList& reads);
// The meter answered `command` (as sent) with data that was taken without a failure.
void ReadAnswered(QWidget& form, const QString& command);
// The settings page on show is held: nothing may be stored from it.
bool PageHeld(QWidget& form);
} // namespace SettingsPageHold
