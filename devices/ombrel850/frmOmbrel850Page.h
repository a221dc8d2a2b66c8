#pragma once

#include "frmDevicePage.h"

#include <QList>

#include <functional>

#include <cstdint>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QRadioButton;
class TFormOmbrel850Form;

// What an Ombrel 850 page is built with: the window's page host and the logic form.
using TOmbrel850PageOwner = TPageOwner<TFormOmbrel850Form>;

// The base of every page frame of the Ombrel 850 device window. The window calls the hooks below
// for the page on show; each does nothing unless the page has something to show or enable. A
// page's register-reply cases are its own (a table walked by Dispatch).
class TFrameOmbrel850Page : public TFrameDevicePage {
    Q_OBJECT

public:
    explicit TFrameOmbrel850Page(const TOmbrel850PageOwner& owner);

    TFormOmbrel850Form& Form() const { return Logic; }
    // The word counts the family's reply table decodes the block at `start` with (TableCase).
    static std::vector<int> ReplyTableCounts(std::uint16_t start);

    // A register reply (function 03) while the page is on show.
    virtual void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words);
    virtual void ShowCoilStatus(const QList<bool>& values) { Q_UNUSED(values); }
    virtual void ShowInputStatus(const QList<bool>& values) { Q_UNUSED(values); }
    // The meter acknowledged a write starting at `start`.
    virtual void ShowWriteReply(std::uint16_t start) { Q_UNUSED(start); }
    // Command controls follow the connection's polling state.
    virtual void UpdatePageEnabling(bool running) { Q_UNUSED(running); }
    // After creation, when the device has a connection.
    virtual void ConnectionKnown(bool network) { Q_UNUSED(network); }
    // A log read runs on the page: it cannot be left.
    virtual bool IsReadingLog() const { return false; }
    // Settings pages: the logic form's fields to the controls and back.
    virtual void LoadSettings() { }
    virtual void StoreSettings() { }

    // Update Device of a settings page: the password gate, "Confirm", StoreSettings, then the
    // form's builder; a field the builder cannot write is told in an error box. True when the
    // write was queued.
    bool ConfirmedWrite(const std::function<void()>& write);

    // The index of the checked one of two radio buttons (0, 1, or -1 for neither), and the reverse:
    // 0 checks the first, 1 the second, a value past them neither (held, see ShowRadioPair), a
    // negative index changes nothing.
    static int CheckedRadioIndex(const QRadioButton* first, const QRadioButton* second);
    static void CheckRadioByIndex(int index, QRadioButton* first, QRadioButton* second);

private:
    TFormOmbrel850Form& Logic;
};

// A user entry's group (1 channel, 2 or 3 three-phase user) and number (channel 1-18 or user 1-6),
// read from its trailing " (CH" and three digits ")", so a name holding "(" cannot change them.
// False (group and number 0) for an entry that does not end so.
bool Ombrel850UserOfItem(const QString& item, int& group, int& number);

// A page with the User combo (metering, demand, energy, harmonics): the combo's items are the logic
// form's UserList, its choice is the form's user selection, and the user list block 083F refills
// it whenever it arrives. Replies then go to ShowPageReply.
class TFrameOmbrel850UserPage : public TFrameOmbrel850Page {
    Q_OBJECT

public:
    explicit TFrameOmbrel850UserPage(const TOmbrel850PageOwner& owner);

    QComboBox* ComboUser = nullptr;

    // The choice becomes the form's selection: item index, group and number (1 and 1 for none).
    void ComboUserChange();
    // Enables the rows of the selected user.
    virtual void UpdateUserRows() { }
    // The items from UserList, the item at SelectedUserIndex (none beyond the list), then
    // ComboUserChange.
    void RefillUsers();

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) final;
    virtual void ShowPageReply(std::uint16_t start, const QList<std::uint16_t>& words);
    void UpdatePageEnabling(bool running) override;

protected:
    // "User" and the combo in the next cell of a panel.
    void AddUserCombo(QFrame* panel, int columns = 2);
    // A value whose caption label is named too (captions of user rows are enabled with their values).
    QLabel* AddNamedValue(
        QFrame* panel, const QString& caption, const QString& captionName, const QString& name, int columns = 2);
    // Enables the labels of the given names.
    void EnableLabels(const QStringList& names, bool enabled);
    QLabel* Label(const QString& name) const;
};
