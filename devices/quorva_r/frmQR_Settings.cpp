/*
 * Builds the device's five settings pages (general, digital I/O, demand, energy, other) and
 * handles their buttons. Every constructor keeps one order: groups and editors on the grid, an
 * update button, the register ranges that reload the page, the bindings, then FinishCreate, with
 * model or connection differences applied last. The bindings tie editors to the form's own
 * Settings fields, so an update passes no values: the page names a form write method and the form
 * has the data. One-shot commands on the energy page bypass the fields and send register requests
 * through Action.
 */
#include "frmQR_Settings.h"

#include "Prompts.h"
#include "cstQuorvaR.h"
#include "frmQR_ChangePassword.h"
#include "frmQuorvaRForm.h"
#include "glbQuorvaRWrites.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

using namespace DeviceSettingsLayout;

namespace {

// Takes Latin-1 text for object names and range hints, which stay untranslated; wording meant for
// translation goes through tr() instead.
QString S(const char* text)
{
    return QString::fromLatin1(text);
}

} // namespace

// ---- General ----

TFrameQR_BaseSettings::TFrameQR_BaseSettings(const TQuorvaRPageOwner& owner)
    : TFrameQRSettingsPage(owner, QStringLiteral("FrameQR_BaseSettings"))
{
    QGridLayout* grid = Grid();
    QGroupBox* security = AddGroup(grid, S("GroupBoxSecurity"), tr("Security"), 0, 0);
    EditPassword = AddEdit(security, tr("Password"), S("EditPassword"), {}, S("Range: 0~9999"));
    // The device password is a secret: shown as dots like every password edit.
    EditPassword->setEchoMode(QLineEdit::Password);
    // Four characters are enough for the largest value in the hint, 9999.
    EditPassword->setMaxLength(4);
    // The label is looked up by object name, so it depends on AddEdit naming it after the edit. A
    // miss gives null, which is why the constructor tests LabelPassword before using it.
    LabelPassword = security->findChild<QLabel*>(S("LabelPassword"));
    ButtonChangePassword = AddSendingButton(
        S("ButtonChangePassword"), tr("Change Password"), security, [this] { ButtonChangePasswordClick(); });
    // Row 1, across both columns, puts the button under the password row. The cast is unchecked
    // and relies on the group having a QGridLayout.
    static_cast<QGridLayout*>(security->layout())->addWidget(ButtonChangePassword, 1, 0, 1, 2);

    QGroupBox* comm = AddGroup(grid, S("GroupBoxCommunication"), tr("Communication"), 0, 1);
    QLineEdit* address = AddEdit(comm, tr("Address"), S("EditDevAddr"), {}, S("Range: 1~247"));
    // A starting text inside the 1 to 247 limits given to the up-down on the next line.
    address->setText(S("1"));
    AddUpDown(S("UpDownDevAddr"), address, 1, 247, TUpDownEnds::Wrap);
    // Bound by text further down, so these strings are the values themselves: the order may
    // change, but the spelling of an entry may not.
    QComboBox* baud = AddCombo(comm, tr("Baud Rate"), S("ComboDevBaud"),
        Texts({ "600", "1200", "2400", "4800", "9600", "19200", "38400" }), tr("bps"));

    QGroupBox* wiring = AddGroup(grid, S("GroupBoxWiring"), tr("Wiring"), 1, 0);
    // Bound by position, unlike the baud rate. Reordering or inserting an entry changes which
    // wiring a stored number stands for; the same holds for the current wiring and the direction
    // groups.
    QComboBox* vWire = AddCombo(wiring, tr("Voltage"), S("ComboVWire"), Texts({ "3LN", "2LN", "2LL" }));
    QComboBox* iWire = AddCombo(wiring, tr("Current"), S("ComboIWire"), Texts({ "3CT", "1CT", "2CT" }));

    QGroupBox* ratios = AddGroup(grid, S("GroupBoxRatios"), tr("PT and CT Ratios"), 1, 1);
    QLineEdit* pt1 = AddEdit(ratios, tr("PT1"), S("EditPT1"), tr("V"), S("Range: 50.0~500000.0"));
    QLineEdit* pt2 = AddEdit(ratios, tr("PT2"), S("EditPT2"), tr("V"), S("Range: 50.0~400.0"));
    QLineEdit* ct1 = AddEdit(ratios, tr("CT1"), S("EditCT1"), tr("A"), S("Range: 1~10000 or 5~50000"));

    const QStringList directions = { tr("Positive"), tr("Negative") };
    TDeviceRadioGroup* ia = AddRadio(grid, S("RadioGroupIaDirection"), tr("I A Direction"), directions, 2, 0, 1, 2);
    TDeviceRadioGroup* ib = AddRadio(grid, S("RadioGroupIbDirection"), tr("I B Direction"), directions, 2, 1, 1, 2);
    TDeviceRadioGroup* ic = AddRadio(grid, S("RadioGroupIcDirection"), tr("I C Direction"), directions, 3, 0, 1, 2);

    QGroupBox* other = AddGroup(grid, S("GroupBoxOther"), tr("Other"), 3, 1);
    QLineEdit* light = AddEdit(other, tr("Turn On the Backlight"), S("EditLightTime"), tr("min"), S("Range: 0~120"));
    light->setText(S("0"));
    AddUpDown(S("UpDownLightTime"), light, 0, 120, TUpDownEnds::Wrap);

    // ButtonSetBaseSettingsClick passes the same write method; change both together.
    ButtonSetBaseSettings = AddUpdateButton(S("ButtonSetBaseSettings"), &TFormQuorvaRForm::WriteGeneralSettings);

    // Start register and word count: 19 words from 0x1000 end at 0x1012, and 3 words from 0x101A
    // end at 0x101C. A new field outside these ranges needs its own ReloadOn.
    ReloadOn(0x1000, 19);
    ReloadOn(0x101A, 3);
    // Must stay a reference: a copy would bind the editors to a local that dies with the
    // constructor instead of to the form's settings.
    TQuorvaRGeneralFields& fields = Form().Settings.General;
    BindEdit(EditPassword, fields.Password);
    BindEdit(address, fields.Address);
    BindComboText(baud, fields.Baudrate);
    BindIndex(vWire, fields.VoltageWiring);
    BindIndex(iWire, fields.CurrentWiring);
    BindEdit(pt1, fields.PT1);
    BindEdit(pt2, fields.PT2);
    BindEdit(ct1, fields.CT1);
    BindIndex(ia, fields.IaDirection);
    BindIndex(ib, fields.IbDirection);
    BindIndex(ic, fields.IcDirection);
    BindEdit(light, fields.BacklightTime);
    FinishCreate();

    // Over the network the password is changed only through its dialog.
    const bool network = Form().Connection && Form().Connection->IsNetworkConnection();
    // Without a connection object the flag is false, so the page then shows the plain password
    // edit and hides the button. Exactly one of the two is visible, and this runs after
    // FinishCreate, when the widgets are complete.
    ButtonChangePassword->setVisible(network);
    EditPassword->setVisible(!network);
    if (LabelPassword)
        LabelPassword->setVisible(!network);
}

// Names the form method that writes this page's fields; the values come from Settings.General,
// filled through the bindings.
void TFrameQR_BaseSettings::ButtonSetBaseSettingsClick()
{
    UpdateDevice(&TFormQuorvaRForm::WriteGeneralSettings);
}

// The modal dialog lives on the stack and gets the form itself to work with, so nothing has to be
// copied back here and the result of ShowModal is not used.
void TFrameQR_BaseSettings::ButtonChangePasswordClick()
{
    TFormQRChangePassword dialog(this, Form());
    Prompts::ShowModal(dialog);
}

// ---- Digital I/O ----

TFrameQR_OutputSettings::TFrameQR_OutputSettings(const TQuorvaRPageOwner& owner)
    : TFrameQRSettingsPage(owner, QStringLiteral("FrameQR_OutputSettings"))
{
    QGridLayout* grid = Grid();
    // Bound by position: Energy Pulse is the first choice and Alarm the second, so the order of
    // the texts is part of the stored meaning.
    TDeviceRadioGroup* doType
        = AddRadio(grid, S("RadioGroupDOWorkings"), tr("DO Type"), { tr("Energy Pulse"), tr("Alarm") }, 0, 0);
    QGroupBox* pulses = AddGroup(grid, S("GroupBoxDOEnergyPulse"), tr("DO Energy Pulse Mode"), 1, 0);
    // One list serves both outputs, so DO1 and DO2 share the same numbering, with None in first
    // place.
    const QStringList outputs = Texts({ "None", "Ep_imp", "Ep_exp", "Eq_imp", "Eq_exp" });
    QComboBox* do1 = AddCombo(pulses, tr("DO1 Output"), S("ComboDO1Output"), outputs);
    QComboBox* do2 = AddCombo(pulses, tr("DO2 Output"), S("ComboDO2Output"), outputs);
    QLineEdit* width = AddEdit(pulses, tr("Pulse Width"), S("EditDOPulseWidth"), tr("ms"), S("Range: 20~1000"));
    // The edit holds a count of tenths: 10 means 1 kWh (or kvarh) per pulse, and the hinted range
    // 1 to 6000 covers 0.1 to 600.
    QLineEdit* constant
        = AddEdit(pulses, tr("1 Pulse ="), S("EditDOPulseConst"), tr("* 0.1kWh/kvarh"), S("Range: 1~6000"));

    TDeviceRadioGroup* roType
        = AddRadio(grid, S("RadioGroupROWorkings"), tr("RO Type"), { tr("Relay Control"), tr("Alarm") }, 0, 1);
    QGroupBox* ro1 = AddGroup(grid, S("GroupBoxRO1Output"), tr("RO1 Output Mode"), 1, 1);
    // The returned pair is kept because the binding below needs both buttons; Latch is the first
    // of the two and Momentary the second.
    const auto ro1Pair = AddRadioPair(ro1, S("RadioButtonRO1Output"), tr("Latch"), tr("Momentary"));
    QLineEdit* ro1Time = AddEdit(ro1, tr("On Time"), S("EditRO1PulseWidth"), tr("ms"), S("Range: 50~3000"));
    QGroupBox* ro2 = AddGroup(grid, S("GroupBoxRO2Output"), tr("RO2 Output Mode"), 2, 1);
    const auto ro2Pair = AddRadioPair(ro2, S("RadioButtonRO2Output"), tr("Latch"), tr("Momentary"));
    QLineEdit* ro2Time = AddEdit(ro2, tr("On Time"), S("EditRO2PulseWidth"), tr("ms"), S("Range: 50~3000"));

    ButtonSetOutputSettings = AddUpdateButton(S("ButtonSetOutputSettings"), &TFormQuorvaRForm::WriteDigitalIOSettings);

    // 22 words from 0x1009 end at 0x101E, a span that overlaps registers the general and demand
    // pages also reload on.
    ReloadOn(0x1009, 22);
    TQuorvaRDigitalIOFields& fields = Form().Settings.DigitalIO;
    BindIndex(doType, fields.DOType);
    BindIndex(do1, fields.DO1Output);
    BindIndex(do2, fields.DO2Output);
    BindEdit(width, fields.DOPulseWidth);
    BindEdit(constant, fields.DOPulseConst);
    BindIndex(roType, fields.ROType);
    BindRadioPair(ro1Pair, fields.RO1Output);
    BindEdit(ro1Time, fields.RO1MomentaryOnTime);
    BindRadioPair(ro2Pair, fields.RO2Output);
    BindEdit(ro2Time, fields.RO2MomentaryOnTime);
    FinishCreate();
}

void TFrameQR_OutputSettings::ButtonSetOutputSettingsClick()
{
    UpdateDevice(&TFormQuorvaRForm::WriteDigitalIOSettings);
}

// ---- Demand ----

TFrameQR_DemandSettings::TFrameQR_DemandSettings(const TQuorvaRPageOwner& owner)
    : TFrameQRSettingsPage(owner, QStringLiteral("FrameQR_DemandSettings"))
{
    QGridLayout* grid = Grid();
    QGroupBox* intervals = AddGroup(grid, S("GroupBoxDemandIntervals"), tr("Demand Intervals"), 0, 0);
    QLineEdit* period
        = AddEdit(intervals, tr("Averaging Interval Window"), S("EditDemandTime"), tr("min"), S("Range: 1~60"));
    // Both interval edits start at 1, the lower limit of their up-downs, so neither begins empty
    // or out of range.
    period->setText(S("1"));
    AddUpDown(S("UpDownDemandTime"), period, 1, 60, TUpDownEnds::Wrap);
    QLineEdit* subperiod = AddEdit(intervals, tr("Sub-Intervals"), S("EditDemandPeriod"), tr("min"), S("Range: 1~60"));
    subperiod->setText(S("1"));
    AddUpDown(S("UpDownDemandPeriod"), subperiod, 1, 60, TUpDownEnds::Wrap);
    // The position of a button is the value stored for it: 0 is sliding window, 2 is rolling
    // window, 3 is thermal. Keep the order.
    TDeviceRadioGroup* method = AddRadio(grid, S("RadioGroupDemandAlgorithmic"), tr("Demand Type"),
        { tr("Sliding Window Demand"), tr("Fixed Window Demand"), tr("Rolling Window Demand"), tr("Thermal Demand") },
        1, 0);
    QGroupBox* sync = AddGroup(grid, S("GroupBoxDISyncDemand"), tr("DI Triggering Demand Synchronization"), 2, 0);
    QComboBox* select = AddCombo(
        sync, tr("Selection:"), S("ComboDISyncDemandSelect"), Texts({ "Disabled", "DI 1", "DI 2", "DI 3", "DI 4" }));
    QComboBox* condition = AddCombo(sync, tr("Condition:"), S("ComboDISyncDemandCondition"),
        { tr("From OFF to ON"), tr("From ON to OFF"), tr("Any Change") });

    ButtonSetDemandSettings = AddUpdateButton(S("ButtonSetDemandSettings"), &TFormQuorvaRForm::WriteDemandSettings);

    // The ranges are 0x1013 to 0x1019 and 0x1040 to 0x1041.
    ReloadOn(0x1013, 7);
    ReloadOn(0x1040, 2);
    TQuorvaRDemandFields& fields = Form().Settings.Demand;
    BindEdit(period, fields.DemandPeriod);
    BindEdit(subperiod, fields.DemandSubperiod);
    // A word of more than one bit is held as its negative (see the decoder): no button, the word
    // in the title.
    int& methodField = fields.DemandCalculationMethod;
    // Bound by hand because a plain index binding has no way to show a held word. The first lambda
    // fills the group from the field, the second stores the choice back. Capturing methodField by
    // reference refers to the form's field itself, not to the local name, so it stays valid after
    // the constructor returns as long as the form's settings exist.
    Bind(
        [method, &methodField] {
            const int value = methodField;
            // Values from -1 up are used as the index directly, with -1 meaning no button.
            // Anything lower is a held word and must not reach the group as an index.
            method->SetItemIndex(value < -1 ? -1 : value);
            // A word with more than one bit set is at least 3, so held values start at -3 and
            // cannot be mistaken for -1. For example, -5 selects no button and shows 5.
            if (value < -1)
                ShowHeldValue(*method, QString::number(-value));
        },
        [method, &methodField] { StoreListIndex(method->ItemIndex(), methodField); });
    // Disabled takes position 0, so the position equals the input number: DI 3 is 3.
    BindIndex(select, fields.DISyncDemandSelect);
    // This list has no Disabled entry, and the extra 1 makes its numbering start at 1 rather than
    // 0.
    BindIndex(condition, fields.DISyncDemandCondition, 1);
    FinishCreate();
}

// Uses the same write method as the update button made in the constructor.
void TFrameQR_DemandSettings::ButtonSetDemandSettingsClick()
{
    UpdateDevice(&TFormQuorvaRForm::WriteDemandSettings);
}

// ---- Energy ----

TFrameQR_EnergySettings::TFrameQR_EnergySettings(const TQuorvaRPageOwner& owner)
    : TFrameQRSettingsPage(owner, QStringLiteral("FrameQR_EnergySettings"))
{
    QGridLayout* grid = Grid();
    TDeviceRadioGroup* mode = AddRadio(
        grid, S("RadioGroupEnergyMeasureMode"), tr("Energy Type"), { tr("Fundamental"), tr("Fund. + Harm.") }, 0, 0);
    TDeviceRadioGroup* vaMethod = AddRadio(grid, S("RadioGroupSPowerMode"), tr("VA Calculation Method"),
        { tr("Method 1 (Power)"), tr("Method 2 (Volts, I)") }, 1, 0);
    QGroupBox* realTime = AddGroup(grid, S("GroupBoxRTEnergy"), tr("Real-Time Energy"), 2, 0);
    // No row or column is given, so Qt picks the cell; the button is the group's sole content.
    static_cast<QGridLayout*>(realTime->layout())
        ->addWidget(AddSendingButton(
            S("ButtonRTEnergyClear"), tr("Reset Real-Time Energy"), realTime, [this] { ButtonRTEnergyClearClick(); }));

    GroupBoxEnergyFreezeMode = AddGroup(grid, S("GroupBoxEnergyFreezeMode"), tr("Energy Freeze Mode"), 3, 0);
    const auto freezeMode
        = AddRadioPair(GroupBoxEnergyFreezeMode, S("RadioButtonEnergyFreezeMode"), tr("At Once"), tr("Assign"));
    QTimeEdit* freezeTime = AddTime(GroupBoxEnergyFreezeMode, tr("Daily"), S("TimePickerEnergyFreezeMode1"));
    // Row 3 across both columns keeps the button below the mode buttons and the daily time.
    static_cast<QGridLayout*>(GroupBoxEnergyFreezeMode->layout())
        ->addWidget(AddSendingButton(S("ButtonEnergyFreeze"), tr("Start Freezing"), GroupBoxEnergyFreezeMode,
                        [this] { ButtonEnergyFreezeClick(); }),
            3, 0, 1, 2);

    // Spans rows 0 to 3 of the right column, beside the four groups on the left; the schedules
    // group then takes row 4 across both columns. Adding a row on the left means adjusting both.
    GroupBoxTimeEnergy = AddGroup(grid, S("GroupBoxTimeEnergy"), tr("Time-of-Use (TOU)"), 0, 1, 4, 1);
    auto* touGrid = static_cast<QGridLayout*>(GroupBoxTimeEnergy->layout());
    auto* enableTou = new QCheckBox(tr("Enable TOU"), GroupBoxTimeEnergy);
    enableTou->setObjectName(S("CheckEnabledTimeEnergy"));
    touGrid->addWidget(enableTou, 0, 0);
    auto* billing = new QGroupBox(tr("Monthly Billing Mode"), GroupBoxTimeEnergy);
    billing->setObjectName(S("GroupBoxTimeEnergySettlementMode"));
    // Nested groups are made by hand, so they need their own QGridLayout before the helpers add
    // editors to them.
    billing->setLayout(new QGridLayout);
    touGrid->addWidget(billing, 1, 0);
    const auto billingMode = AddRadioPair(
        billing, S("RadioButtonTimeEnergySettlementMode"), tr("End of Month"), tr("Assign"), tr("Monthly"));
    QLineEdit* billingDay = AddEdit(billing, tr("Day"), S("EditTimeEnergySettlementMode1_D"), {}, S("Range: 1~31"));
    billingDay->setText(S("1"));
    AddUpDown(S("UpDownTimeEnergySettlementMode1_D"), billingDay, 1, 31, TUpDownEnds::Wrap);
    QTimeEdit* billingTime = AddTime(billing, tr("Time"), S("TimePickerTimeEnergySettlementMode1"));

    auto* reset = new QGroupBox(tr("TOU Registers Reset Mode"), GroupBoxTimeEnergy);
    reset->setObjectName(S("GroupBoxTimeEnergyClearMode"));
    // Must be a QGridLayout and be set before the editors are added: the code for the reset button
    // casts this layout without a check.
    reset->setLayout(new QGridLayout);
    touGrid->addWidget(reset, 2, 0);
    const auto resetMode = AddRadioPair(reset, S("RadioButtonTimeEnergyClearMode"), tr("At Once"), tr("Assign"));
    QComboBox* resetMonth = AddCombo(reset, tr("Month"), S("ComboTimeEnergyClearMode1_M"),
        Texts({ "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" }));
    QLineEdit* resetDay = AddEdit(reset, tr("Day"), S("EditTimeEnergyClearMode1_D"), {}, S("Range: 1~31"));
    resetDay->setText(S("1"));
    AddUpDown(S("UpDownTimeEnergyClearMode1_D"), resetDay, 1, 31, TUpDownEnds::Wrap);
    QTimeEdit* resetTime = AddTime(reset, tr("Time"), S("TimePickerTimeEnergyClearMode1"));
    // rowCount() is the first row past those in use, so the button lands under the editors however
    // many rows they take. With rows 0 to 4 filled it returns 5.
    static_cast<QGridLayout*>(reset->layout())
        ->addWidget(AddSendingButton(S("ButtonTimeEnergyClear"), tr("Start Resetting TOU"), reset,
                        [this] { ButtonTimeEnergyClearClick(); }),
            static_cast<QGridLayout*>(reset->layout())->rowCount(), 0, 1, 2);

    GroupBoxTimeEnergyZone = AddGroup(grid, S("GroupBoxTimeEnergyZone"), tr("TOU Schedules Settings"), 4, 0, 1, 2);
    static_cast<QGridLayout*>(GroupBoxTimeEnergyZone->layout())
        ->addWidget(AddSendingButton(S("ButtonTimeEnergyZoneSettingsDefault"), tr("Restore TOU Schedules to Defaults"),
            GroupBoxTimeEnergyZone, [this] { ButtonTimeEnergyZoneSettingsDefaultClick(); }));

    ButtonSetEnergySettings = AddUpdateButton(S("ButtonSetEnergySettings"), &TFormQuorvaRForm::WriteEnergySettings);

    // The ranges are 0x1028 to 0x103B and 0x103E to 0x103F. The first is also what the freeze and
    // TOU reset commands read back, so keep those requests in step with it.
    ReloadOn(0x1028, 20);
    ReloadOn(0x103E, 2);
    TQuorvaREnergyFields& fields = Form().Settings.Energy;
    BindIndex(mode, fields.EnergyMode);
    BindIndex(vaMethod, fields.PowerSCalculationMethod);
    BindRadioPair(freezeMode, fields.EnergyFreezeMode);
    BindTime(freezeTime, fields.EnergyFreezeAssignedTime);
    BindCheck(enableTou, fields.EnabledTOU);
    BindRadioPair(billingMode, fields.TOUMonthlyBalanceMode);
    BindEdit(billingDay, fields.TOUMonthlyBalanceAssignedDay);
    BindTime(billingTime, fields.TOUMonthlyBalanceAssignedTime);
    BindRadioPair(resetMode, fields.TOUClearMode);
    // Months count from 1 while list positions count from 0, hence the extra 1: Jan is 1 and Dec
    // is 12.
    BindIndex(resetMonth, fields.TOUClearAssignedMonth, 1);
    BindEdit(resetDay, fields.TOUClearAssignedDay);
    BindTime(resetTime, fields.TOUClearAssignedTime);
    FinishCreate();

    // The Quorva-R5 and R6 have neither freezing nor TOU.
    const int model = Form().ModelIndex;
    // The groups are hidden rather than deleted, so the bindings made above still have live
    // widgets behind them.
    if (model == 2 || model == 3) {
        GroupBoxEnergyFreezeMode->hide();
        GroupBoxTimeEnergyZone->hide();
        GroupBoxTimeEnergy->hide();
        // The button beside the calculation method, where the TOU group stood, at any text size.
        Grid()->removeWidget(ButtonSetEnergySettings);
        // removeWidget took the button out of the layout without deleting it or changing its
        // parent, so the same button can be placed again in row 1, column 1.
        Grid()->addWidget(ButtonSetEnergySettings, 1, 1, Qt::AlignLeft | Qt::AlignTop);
    }
}

void TFrameQR_EnergySettings::ButtonSetEnergySettingsClick()
{
    UpdateDevice(&TFormQuorvaRForm::WriteEnergySettings);
}

// Writes two consecutive words, 0 to 0x1030 and 1 to 0x1031. The read must come after the write,
// and its span of 0x1028 to 0x103B includes both registers.
void TFrameQR_EnergySettings::ButtonEnergyFreezeClick()
{
    // The freeze mode goes to "At Once" with the freeze itself; the read-back shows it.
    Action(cstQuorvaR::StartFreezing, { QuorvaR::WriteRequest(0x1030, { 0, 1 }), QuorvaR::ReadRequest(0x1028, 20) });
}

// Sends a single word and no read, so this command does not itself bring fresh settings to the
// page.
void TFrameQR_EnergySettings::ButtonRTEnergyClearClick()
{
    Action(cstQuorvaR::ResetRealTimeEnergy, { QuorvaR::WriteRequest(0x102A, { 1 }) });
}

// Register 0x1029 sits right beside 0x102A, which resets the real-time energy, and both take a 1.
// A slip of one in either address runs the other command.
void TFrameQR_EnergySettings::ButtonTimeEnergyZoneSettingsDefaultClick()
{
    Action(cstQuorvaR::RestoreTouDefaults, { QuorvaR::WriteRequest(0x1029, { 1 }) });
}

// Same shape as the freeze: 0 goes to 0x1035 and 1 to 0x1036, then the block holding both is read
// back so the page shows the mode the device now has.
void TFrameQR_EnergySettings::ButtonTimeEnergyClearClick()
{
    Action(cstQuorvaR::ResetTou, { QuorvaR::WriteRequest(0x1035, { 0, 1 }), QuorvaR::ReadRequest(0x1028, 20) });
}

// ---- Other ----

TFrameQR_OtherSettings::TFrameQR_OtherSettings(const TQuorvaRPageOwner& owner)
    : TFrameQRSettingsPage(owner, QStringLiteral("FrameQR_OtherSettings"))
{
    QGridLayout* grid = Grid();
    // Bound by position, so Monthly must stay before Daily.
    TDeviceRadioGroup* maxMin = AddRadio(
        grid, S("RadioGroupMaxMinStat"), tr("Max and Min Recording Mode"), { tr("Monthly"), tr("Daily") }, 0, 0, 1, 2);
    GroupBoxTrend = AddGroup(grid, S("GroupBoxTrend"), tr("Trending Settings"), 1, 0);
    QLineEdit* interval
        = AddEdit(GroupBoxTrend, tr("Logging Data Interval"), S("EditRecordInterval"), tr("min"), S("Range: 1~60"));
    interval->setText(S("1"));
    AddUpDown(S("UpDownRecordInterval"), interval, 1, 60, TUpDownEnds::Wrap);
    ButtonSetOtherSettings = AddUpdateButton(S("ButtonSetOtherSettings"), &TFormQuorvaRForm::WriteOtherSettings);

    // The settings of this page are scattered: 0x1015 lies inside the demand page's block, and the
    // second range, 0x1027 to 0x1028, ends on the first word of the energy page's block.
    ReloadOn(0x1015, 1);
    ReloadOn(0x1027, 2);
    TQuorvaROtherFields& fields = Form().Settings.Other;
    BindIndex(maxMin, fields.MaxMinStatisticMode);
    BindEdit(interval, fields.TrendRecordTimeInterval);
    FinishCreate();

    // Only model index 2 loses trending here, while the energy page treats 2 and 3 alike, so the
    // two conditions are not interchangeable. The recording mode stays visible for every model.
    if (Form().ModelIndex == 2)
        GroupBoxTrend->hide();
}

// Hands the form the write method for Settings.Other, the same one given to the update button.
void TFrameQR_OtherSettings::ButtonSetOtherSettingsClick()
{
    UpdateDevice(&TFormQuorvaRForm::WriteOtherSettings);
}
