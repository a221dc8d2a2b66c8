#pragma once

// A moved device's settings pages wait for the meter now at its address.
//
// After the device's address (or connection) changes, the settings fields of its logic form still hold
// what the former meter there sent. A settings page that queues reads is then held: it shows no value
// (edits empty, no list or radio item chosen, boxes unchecked) and takes no input, so none of its
// buttons (Update Device) sends and nothing is stored from it, until the meter now at the address has
// answered every one of those reads; then it is loaded from the fields, which hold what they brought.
// A read answered once since the change is not waited for again. The fields themselves are kept: what
// only the device-settings file holds is not lost; an export leaves out what the pages not yet read hold. One rule for
// every device form (the logic form base and the X-series form), kept with the form.

#include "glbSettingsFileKeys.h"

#include <QStringList>

#include <optional>

class QString;
class QWidget;

namespace SettingsPageHold {
// Set true on a widget that shows what the meter holds other than through an edit, list box or
// button (a list of the meter's entries, a figure counted from them): a held page empties it as
// well; the page fills it again from the fields when it is released.
inline constexpr char MeterShownProperty[] = "SettingsPageHoldMeterShown";
// The device `form`'s address or connection changed.
void AddressChanged(QWidget& form);
// The page on show queued its reads: `reads` as queued (an empty list when none were).
void PageReadsQueued(QWidget& form, const QStringList& reads);
// The meter answered `command` (as sent) with data that was taken without a failure.
void ReadAnswered(QWidget& form, const QString& command);
// The settings page on show is held: nothing may be stored from it.
bool PageHeld(QWidget& form);
// An export of the device's settings file: while it lives, the file keeps nothing of a settings page
// not read from the meter now at the address since the move (such a key keeps what the file held,
// or stays out). A page is read once it was on show and the meter answered each of its reads; a key
// of no named page waits for every page; the program's own keys always go. Nothing is held back for
// a device never moved.
class TExportHold {
public:
    explicit TExportHold(QWidget& form);
    // The text that names the pages left out of `fileName`; empty when nothing was.
    QString Note(const QString& fileName) const;

private:
    bool Known = false;
    QStringList Unread;
    std::optional<TSettingsFileKeysLeftOut> LeftOut;
};
// Shows that note (nothing for an empty one).
void TellLeftOut(const QString& note);
} // namespace SettingsPageHold
