/*
 * Builds a settings page whose controls are bound to the voltage eligibility fields of the logic
 * form. The constructor lays out the limit edits, then makes the reset and freeze groups in one
 * loop over a two-row table. The update button goes through the form's writer, while each action
 * button sends a fixed write of its own and then reads the settings block. That read uses the same
 * address and count as ReloadOn.
 */
#include "frmQR_VEligibilitySettings.h"

#include "cstQuorvaR.h"
#include "frmQuorvaRForm.h"
#include "glbQuorvaRWrites.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

using namespace DeviceSettingsLayout;

TFrameQR_VEligibilitySettings::TFrameQR_VEligibilitySettings(const TQuorvaRPageOwner& owner)
    : TFrameQRSettingsPage(owner, QStringLiteral("FrameQR_VEligibilitySettings"))
{
    QGridLayout* grid = Grid();
    QGroupBox* range
        = AddGroup(grid, QStringLiteral("GroupBoxVEligibilityRange"), tr("Voltage Eligibility Range"), 0, 0, 2, 1);
    const QString hint = tr("Please input primary voltage value!");
    // A reference, so that the bindings below get the logic form's own fields and not a local
    // copy.
    TQuorvaRVoltageEligibilityFields& fields = Form().Settings.VoltageEligibility;
    // Each phase's high limit, then its low one, as the fields hold them.
    const char* const phases[] = { "a", "b", "c" };
    for (std::size_t k = 0; k < std::size(phases); ++k) {
        const QString phase = QLatin1String(phases[k]);
        const QString upperPhase = phase.toUpper();
        QLineEdit* above = AddEdit(range, tr("High Limit V %1").arg(upperPhase),
            QStringLiteral("EditV%1LimitAbove").arg(phase), tr("V"), hint);
        QLineEdit* below = AddEdit(
            range, tr("Low Limit V %1").arg(upperPhase), QStringLiteral("EditV%1LimitBelow").arg(phase), tr("V"), hint);
        // Limits holds high and low in turn: phase b, k = 1, takes entries 2 and 3.
        BindEdit(above, fields.Limits.at(2 * k));
        BindEdit(below, fields.Limits.at(2 * k + 1));
    }

    // The reset and the freeze groups have the same shape.
    struct TMode {
        const char* Group;
        const char* Caption;
        const char* Stem;
        const char* Button;
        const char* ButtonCaption;
        // These three refer to the settings themselves; the table is gone after the constructor,
        // the fields are not.
        int& Mode;
        double& Date;
        double& Time;
        void (TFrameQR_VEligibilitySettings::*Click)();
    };
    const TMode modes[] = {
        { "GroupBoxVEligibilityClearMode", "Voltage Eligibility Ratio Reset Mode", "VEligibilityClearMode",
            "ButtonVEligibilityClear", "Start Resetting TPVER", fields.VoltageEligibilityClearMode,
            fields.VoltageEligibilityClearAssignedDate, fields.VoltageEligibilityClearAssignedTime,
            &TFrameQR_VEligibilitySettings::ButtonVEligibilityClearClick },
        { "GroupBoxVEligibilityFreezeMode", "Voltage Eligibility Ratio Freeze Mode", "VEligibilityFreezeMode",
            "ButtonVEligibilityFreeze", "Start Freezing TPVER", fields.VoltageEligibilityFreezeMode,
            fields.VoltageEligibilityFreezeAssignedDate, fields.VoltageEligibilityFreezeAssignedTime,
            &TFrameQR_VEligibilitySettings::ButtonVEligibilityFreezeClick },
    };
    int row = 0;
    for (const TMode& m : modes) {
        const QString stem = QLatin1String(m.Stem);
        QGroupBox* group = AddGroup(grid, QLatin1String(m.Group), tr(m.Caption), row++, 1);
        const auto pair = AddRadioPair(group, QStringLiteral("RadioButton") + stem, tr("At Once"), tr("Assign"));
        QDateEdit* date = AddDate(group, tr("Date"), QStringLiteral("DatePicker") + stem + QStringLiteral("1"));
        QTimeEdit* time = AddTime(group, tr("Time"), QStringLiteral("TimePicker") + stem + QStringLiteral("1"));
        // The cast is unchecked, so AddGroup has to give the group a QGridLayout.
        auto* groupGrid = static_cast<QGridLayout*>(group->layout());
        // The button's lambda needs its own copy of the member pointer, since m refers to a table
        // local to the constructor.
        const auto click = m.Click;
        // rowCount() is one past the last row, which puts the button below the date and time,
        // across two columns.
        groupGrid->addWidget(
            AddSendingButton(QLatin1String(m.Button), tr(m.ButtonCaption), group, [this, click] { (this->*click)(); }),
            groupGrid->rowCount(), 0, 1, 2);
        BindRadioPair(pair, m.Mode);
        BindDate(date, m.Date);
        BindTime(time, m.Time);
    }

    ButtonSetVEligibilitySettings = AddUpdateButton(
        QStringLiteral("ButtonSetVEligibilitySettings"), &TFormQuorvaRForm::WriteVoltageEligibilitySettings);
    // Covers 0x32A8 to 0x32BD, and with it the registers both actions write, from 0x32AE and from
    // 0x32B6.
    ReloadOn(0x32A8, 22);
    FinishCreate();
}

void TFrameQR_VEligibilitySettings::ButtonSetVEligibilitySettingsClick()
{
    UpdateDevice(&TFormQuorvaRForm::WriteVoltageEligibilitySettings);
}

// Writes 0 to 0x32AE and 1 to 0x32AF in one request. The read stands second in the list, because a
// read before the write would return the old mode.
void TFrameQR_VEligibilitySettings::ButtonVEligibilityClearClick()
{
    // The reset mode goes to "At Once" with the reset itself; the read-back shows it.
    Action(cstQuorvaR::ResetEligibility, { QuorvaR::WriteRequest(0x32AE, { 0, 1 }), QuorvaR::ReadRequest(0x32A8, 22) });
}

// Works like the reset, eight registers further on: 0 goes to 0x32B6 and 1 to 0x32B7. The values
// are fixed, so nothing entered on the page takes part.
void TFrameQR_VEligibilitySettings::ButtonVEligibilityFreezeClick()
{
    Action(
        cstQuorvaR::FreezeEligibility, { QuorvaR::WriteRequest(0x32B6, { 0, 1 }), QuorvaR::ReadRequest(0x32A8, 22) });
}
