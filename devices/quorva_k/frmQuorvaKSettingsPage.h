#pragma once

#include "frmDeviceSettingsPage.h"
#include "frmQuorvaKPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <functional>
#include <vector>

class QGridLayout;
class QPushButton;
class QToolButton;

// The shared bindings, arrows and layout helpers of the settings pages (framework/).
template <class Group> using TQuorvaKBindings = TDeviceBindings<Group>;
using TQKUpDown = TDeviceUpDown;

// The base of the Quorva K settings pages. A settings page keeps no state: its controls mirror
// the logic form's settings fields (LoadSettings, StoreSettings). It reloads when a reply to
// one of its blocks arrives, enables its sending buttons only while the connection polls, and
// sends through ConfirmedWrite: password gate, "Confirm", StoreSettings, the form's builder.
class TFrameQuorvaKSettingsPage : public TFrameQuorvaKPage {
    Q_OBJECT

public:
    explicit TFrameQuorvaKSettingsPage(TFormQuorvaK& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;

    // The confirmed write of a sending button: false when the password gate or the question
    // stopped it; else the page's fields are stored and `write` (the form's builder) runs.
    bool ConfirmedWrite(const std::function<void()>& write);

    // The caption label of a control added by AddEdit or AddCombo: "EditPT1" -> "LabelPT1"
    // (its unit label adds "Unit": "LabelPT1Unit").
    static QString CaptionName(const QString& controlName);

protected:
    // A block whose reply (with exactly this word count) reloads the page.
    void ReloadOn(std::uint16_t start, int count);
    // A button that sends to the meter: enabled only while the connection polls.
    QPushButton* AddSendingButton(const QString& name, const QString& caption, QWidget* parent);

    // Layout helpers: a titled group with a grid, and a caption, control and unit in the next
    // row of a group's grid.
    QGroupBox* AddGroup(QGridLayout* grid, const QString& name, const QString& caption, int row, int column,
        int rowSpan = 1, int columnSpan = 1);
    QLineEdit* AddEdit(QGroupBox* group, const QString& caption, const QString& name, const QString& unit = {},
        const QString& hint = {});
    QComboBox* AddCombo(QGroupBox* group, const QString& caption, const QString& name, const QStringList& items,
        const QString& unit = {});
    // Up and down arrows after an edit added by AddEdit, in its row.
    TQKUpDown* AddUpDown(const QString& name, QLineEdit* edit, int min, int max);
    TQKRadioGroup* AddRadio(QGridLayout* grid, const QString& name, const QString& caption, const QStringList& items,
        int row, int column, int columnSpan = 1, int itemColumns = 1);

private:
    struct TBlock {
        std::uint16_t Start;
        int Count;
    };
    QList<TBlock> ReloadBlocks;
    QList<QPushButton*> SendingButtons;
};
