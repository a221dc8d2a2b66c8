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

// The base of the Quorva K settings pages: the framework's settings page (reload, sending buttons,
// staged Update Device) with the family's question and the layout helpers its pages use.
class TFrameQuorvaKSettingsPage : public TDeviceSettingsPage<TFrameQuorvaKPage> {
    Q_OBJECT

public:
    explicit TFrameQuorvaKSettingsPage(const TQuorvaKPageOwner& owner);

    // The confirmed write of a sending button: false when the password gate or the question
    // stopped it; else the page's fields are stored and `write` (the form's builder) runs.
    bool ConfirmedWrite(const std::function<void()>& write);

    // The caption label of a control added by AddEdit or AddCombo: "EditPT1" -> "LabelPT1"
    // (its unit label adds "Unit": "LabelPT1Unit").
    static QString CaptionName(const QString& controlName);

protected:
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
};
