/*
 * Builds one settings page for the digital outputs and inputs of three meter kinds, with PageKind
 * deciding which controls, captions and ranges appear. Control names hold it together: Build
 * assigns them, OutputBindings pairs them with fields of the form's OutputSettings, and the
 * loading and adapting steps look controls up by them. Values go from the form to the controls in
 * LoadSettings and back in StoreSettings, while the update button starts the form's write. The
 * relay mode and the device address are handled outside the bindings because they live in other
 * settings records of the form.
 */
#include "frmQP_OutputSettings.h"

#include "frmDeviceSettingsPage.h"
#include "frmDeviceUI.h"
#include "frmQuorvaP5Form.h"
#include "glbMain.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

using namespace DeviceSettingsLayout;

// The alarm channel is bound by list position, so the order here is part of the stored value: 0 is
// Frequency and 34 is Dmd VA Total. The per-phase VA channels therefore stay at 31 to 33, after
// the demands; sorting or inserting entries would make a stored number name another channel.
const QStringList ChannelsA = Texts({ "Frequency (Hz)", "Volts AN (V)", "Volts BN (V)", "Volts CN (V)", "Volts AB (V)",
    "Volts BC (V)", "Volts CA (V)", "I A (A)", "I B (A)", "I C (A)", "I N (A)", "Watt A (kW)", "Watt B (kW)",
    "Watt C (kW)", "Watt Total (kW)", "VAR A (kvar)", "VAR B (kvar)", "VAR C (kvar)", "VAR Total (kvar)",
    "VA Total (kVA)", "Pwr Factor A", "Pwr Factor B", "Pwr Factor C", "Pwr Factor Total", "Unbalance V (%)",
    "Unbalance I (%)", "Dmd Watt Total (kW)", "Dmd VAR Total (kvar)", "Dmd I A (A)", "Dmd I B (A)", "Dmd I C (A)",
    "VA A (kVA)", "VA B (kVA)", "VA C (kVA)", "Dmd VA Total (kVA)" });

// Numbered differently from ChannelsA: None takes 0, so Frequency is 1 here and 0 there. The "---"
// entry occupies position 13 and keeps I N at 14; removing it would shift each later channel down
// by one.
const QStringList ChannelsB = Texts({ "None", "Frequency (Hz)", "Volts AN (V)", "Volts BN (V)", "Volts CN (V)",
    "Volts LN Average (V)", "Volts AB (V)", "Volts BC (V)", "Volts CA (V)", "Volts LL Average (V)", "I A (A)",
    "I B (A)", "I C (A)", "---", "I N (A)", "I Total (A)", "I Average (A)", "Watt A (kW)", "Watt B (kW)", "Watt C (kW)",
    "Watt Total (kW)", "VAR A (kvar)", "VAR B (kvar)", "VAR C (kvar)", "VAR Total (kvar)", "VA A (kVA)", "VA B (kVA)",
    "VA C (kVA)", "VA Total (kVA)", "Pwr Factor A", "Pwr Factor B", "Pwr Factor C", "Pwr Factor Total",
    "Unbalance V (%)", "Unbalance I (%)", "Dmd Watt Total (kW)", "Dmd VAR Total (kvar)", "Dmd VA Total (kVA)",
    "Dmd I A (A)", "Dmd I B (A)", "Dmd I C (A)", "Dmd I N (A)", "THD Volts AN/AB (%)", "THD Volts BN/CA (%)",
    "THD Volts CN/BC (%)", "THD Volts Average (%)", "THD I A (%)", "THD I B (%)", "THD I C (%)", "THD I N (%)",
    "THD I Average (%)", "Reverse Phase Sequence" });

using O = TQuorvaPOutputSettings;

// One table serves all three kinds, although it names controls that some of them do not build: QP
// has no backlight, parity or DI controls, and QP9 has no baud rate or parity. A name here must
// match the object name given in Build exactly, since the compiler cannot check the pairing.
const TDeviceBindings<O>& OutputBindings()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid and every page shares the same table.
    static const TDeviceBindings<O> b = [] {
        TDeviceBindings<O> t;
        t.Index("RadioGroupDO1Type", &O::DO1Type)
            .Index("RadioGroupDO2Type", &O::DO2Type)
            .Index("ComboDO1Output", &O::DO1Output)
            .Index("ComboDO2Output", &O::DO2Output)
            .Edit("EditDOPulseWidth", &O::DOPulseWidth)
            .Edit("EditDOPulseConst", &O::DOPulseConst)
            .Index("ComboDO1AlarmVar", &O::DO1AlarmItems)
            .Index("ComboDO1AlarmOperator", &O::DO1AlarmOperator)
            .Edit("EditDO1AlarmSetpoint", &O::DO1AlarmSetpoint)
            .Index("ComboDO2AlarmVar", &O::DO2AlarmItems)
            .Index("ComboDO2AlarmOperator", &O::DO2AlarmOperator)
            .Edit("EditDO2AlarmSetpoint", &O::DO2AlarmSetpoint)
            .Edit("EditDOAlarmDelay", &O::DOAlarmDelay)
            .Index("RadioGroupAlarmBacklight", &O::AlarmBacklight)
            .ComboText("ComboDevBaud", &O::Baudrate2)
            .Index("RadioGroupParity", &O::Parity2)
            .Index("RadioGroupDI1Type", &O::DI1Type)
            .Index("RadioGroupDI2Type", &O::DI2Type)
            .Index("RadioGroupDI3Type", &O::DI3Type)
            .Index("RadioGroupDI4Type", &O::DI4Type)
            .Edit("EditDIPulseConst", &O::DIPulseConst);
        return t;
    }();
    return b;
}

} // namespace

// This constructor runs before the derived part of the object exists, so the differences between
// models come from the kind argument and not from virtual calls.
TFrameQuorvaPOutputPage::TFrameQuorvaPOutputPage(const TQuorvaPPageOwner& owner, TKind kind)
    : TFrameQuorvaPSettingsPage(owner)
    , PageKind(kind)
{
    // Build must come first, because the later steps find the controls by name and AdaptToMeter
    // uses the results without a null test.
    Build();
    ApplyTextSize(this);
    LoadSettings();
    AdaptToMeter();
    switch (kind) {
    case TKind::QP:
        ReloadOn(0x03C0, 14);
        break;
    case TKind::QP5:
        // Each pair is a start register and a length, and the three blocks follow one another:
        // 0x03C0 + 13 = 0x03CD, 0x03CD + 3 = 0x03D0, and the last one ends at 0x03D1.
        ReloadOn(0x03C0, 13);
        ReloadOn(0x03CD, 3);
        ReloadOn(0x03D0, 2);
        break;
    case TKind::QP9:
        // The first block covers 0x1900 to 0x1910; 0x1911 is left out, and 0x1912 is watched on
        // its own.
        ReloadOn(0x1900, 17);
        ReloadOn(0x1912, 1);
        break;
    }
}

// Lays the page out from top to bottom in a two-column grid. `row` is the next free grid row and
// must move on after each group, or two groups would share a cell.
void TFrameQuorvaPOutputPage::Build()
{
    const bool qp9 = PageKind == TKind::QP9;
    const bool qp = PageKind == TKind::QP;
    QGridLayout* grid = AddSettingsPanel();
    int row = 0;
    // "Remote Control" has to stay last, at position 4: AdaptToMeter drops it for older firmware
    // by cutting the list to its first four entries.
    const QStringList doTypes = qp9
        ? Texts({ "Energy Pulse Output", "Alarm 1 Output", "Alarm 2 Output", "Alarm 1 or 2 Output", "Remote Control" })
        : Texts({ "Energy Pulse", "Alarm" });
    AddRadio(grid, QStringLiteral("RadioGroupDO1Type"), QStringLiteral("DO1 Type"), doTypes, row, 0, 1, qp9 ? 3 : 2);
    AddRadio(grid, QStringLiteral("RadioGroupDO2Type"), QStringLiteral("DO2 Type"), doTypes, row, 1, 1, qp9 ? 3 : 2);
    ++row;

    QGroupBox* pulse = AddGroup(grid, QStringLiteral("GroupBox6"), QStringLiteral("DO Energy Pulse Mode"), row, 0);
    const QStringList outputs = Texts({ "None", "Ep_imp", "Ep_exp", "Eq_imp", "Eq_exp" });
    AddCombo(pulse, QStringLiteral("DO1 Output"), QStringLiteral("ComboDO1Output"), outputs);
    AddCombo(pulse, QStringLiteral("DO2 Output"), QStringLiteral("ComboDO2Output"), outputs);
    AddEdit(pulse, QStringLiteral("Pulse Width"), QStringLiteral("EditDOPulseWidth"), QStringLiteral("ms"),
        qp9 ? QStringLiteral("Range: 20~3000") : QStringLiteral("Range: 20~1000"));
    // The constant has opposite meanings by kind. On QP9 it is the number of pulses per kWh or
    // kvarh; on the others it is the energy of one pulse in tenths, so 5 means 0.5 kWh.
    // AdaptToMeter switches QP5 to the first meaning for newer firmware.
    QLineEdit* pulseConst = AddEdit(pulse, qp9 ? QStringLiteral("1 kWh/kvarh =") : QStringLiteral("1 Pulse ="),
        QStringLiteral("EditDOPulseConst"), qp9 ? QStringLiteral("Pulse") : QStringLiteral("* 0.1kWh/kvarh"),
        qp9 ? QStringLiteral("Range: 1~60000") : QStringLiteral("Range: 1~6000"));
    Q_UNUSED(pulseConst);
    if (qp9) {
        // Placed in column 1 beside the pulse group, which is why `row` advances only after this
        // block. LoadSettings and StoreSettings test RadioButtonROOutput0 to learn whether the
        // page has this choice.
        QGroupBox* relay = AddGroup(grid, QStringLiteral("GroupBox12"), QStringLiteral("DO Control Output"), row, 1);
        RadioButtonROOutput0 = new QRadioButton(QStringLiteral("Latch"), relay);
        RadioButtonROOutput0->setObjectName(QStringLiteral("RadioButtonROOutput0"));
        RadioButtonROOutput1 = new QRadioButton(QStringLiteral("Momentary"), relay);
        RadioButtonROOutput1->setObjectName(QStringLiteral("RadioButtonROOutput1"));
        // The cast is unchecked and depends on AddGroup giving the box a QGridLayout.
        auto* relayGrid = static_cast<QGridLayout*>(relay->layout());
        relayGrid->addWidget(RadioButtonROOutput0, 0, 0);
        relayGrid->addWidget(RadioButtonROOutput1, 0, 1);
    }
    ++row;

    QGroupBox* alarm = AddGroup(grid, QStringLiteral("GroupBox5"), QStringLiteral("DO Alarm Limit"), row++, 0, 1, 2);
    auto* alarmGrid = static_cast<QGridLayout*>(alarm->layout());
    // Headings over narrow lists ("Setting" over the operator) stand a blank or two apart.
    alarmGrid->setHorizontalSpacing(10);
    const QStringList heads = Texts({ "Alarm Channel", "Setting", "Setpoint" });
    // The headings start in column 1 because column 0 holds the row captions.
    for (int c = 0; c < 3; ++c)
        alarmGrid->addWidget(new QLabel(heads[c], alarm), 0, c + 1);
    // The texts differ only in leading blanks; on every kind position 0 is "<" and position 1 is
    // ">".
    const QStringList operators = qp ? Texts({ "  <", "  >" }) : Texts({ " <", " >" });
    // `k` is both the grid row below the headings and the number inside the object names, so k = 2
    // yields ComboDO2AlarmVar, as the bindings expect.
    for (int k = 1; k <= 2; ++k) {
        alarmGrid->addWidget(
            new QLabel(qp9 ? QStringLiteral("Limit %1").arg(k) : QStringLiteral("DO%1").arg(k), alarm), k, 0);
        auto* channel = new QComboBox(alarm);
        channel->setObjectName(QStringLiteral("ComboDO%1AlarmVar").arg(k));
        channel->addItems(qp9 ? ChannelsB : ChannelsA);
        channel->setToolTip(QStringLiteral("Channel name and unit"));
        auto* op = new QComboBox(alarm);
        op->setObjectName(QStringLiteral("ComboDO%1AlarmOperator").arg(k));
        op->addItems(operators);
        auto* setpoint = new QLineEdit(alarm);
        setpoint->setObjectName(QStringLiteral("EditDO%1AlarmSetpoint").arg(k));
        setpoint->setToolTip(QStringLiteral("Please input Setpoint value for the Alarm Channel!"));
        alarmGrid->addWidget(channel, k, 1);
        alarmGrid->addWidget(op, k, 2);
        alarmGrid->addWidget(setpoint, k, 3);
    }
    auto* delay = new QLineEdit(alarm);
    delay->setObjectName(QStringLiteral("EditDOAlarmDelay"));
    // The upper limit is 255 steps of 300 ms: 255 * 300 = 76500. The one delay field serves both
    // alarm rows.
    delay->setToolTip(QStringLiteral("Range: 0~76500 (should be 300 multiples)"));
    alarmGrid->addWidget(new QLabel(QStringLiteral("Delay (ms)"), alarm), 3, 0);
    alarmGrid->addWidget(delay, 3, 1);

    // Bound by position, so On is stored as 0 and Off as 1.
    if (!qp)
        AddRadio(grid, QStringLiteral("RadioGroupAlarmBacklight"), QStringLiteral("Alarm Backlight"),
            Texts({ "On", "Off" }), row++, 0, 1, 2);
    if (!qp9) {
        QGroupBox* module
            = AddGroup(grid, QStringLiteral("GroupBox1"), QStringLiteral("Module Communication"), row++, 0, 1, 2);
        QLineEdit* address = AddEdit(module, QStringLiteral("Address"), QStringLiteral("EditDevAddr"));
        // The address is the General page's; shown here, never changed.
        ShowReadOnly(address, true);
        // Bound by its text and not its position, so the lists may differ in length between kinds
        // and AdaptToMeter may remove an entry without changing what the others mean.
        AddCombo(module, QStringLiteral("Baud Rate"), QStringLiteral("ComboDevBaud"),
            qp ? Texts({ "1200", "2400", "4800", "9600", "19200", "38400" })
               : Texts({ "1200", "2400", "4800", "9600", "19200", "38400", "57600" }),
            QStringLiteral("bps"));
        // Inside the branch that already excludes QP9, this leaves parity to QP5 alone.
        if (!qp)
            AddRadio(static_cast<QGridLayout*>(module->layout()), QStringLiteral("RadioGroupParity"),
                QStringLiteral("Parity"), Texts({ "Even", "Odd", "None 2", "None 1" }), 3, 0, 3, 4);
    }
    if (!qp) {
        // Fills two rows of two: inputs 1 and 2 go to `row`, 3 and 4 to `row + 1`, with odd
        // numbers on the left. The step of 2 after the loop accounts for both rows.
        for (int k = 1; k <= 4; ++k)
            AddRadio(grid, QStringLiteral("RadioGroupDI%1Type").arg(k), QStringLiteral("DI %1 Type").arg(k),
                Texts({ "State", "Counter" }), row + (k - 1) / 2, (k - 1) % 2, 1, 2);
        row += 2;
        QGroupBox* diConst = AddGroup(grid, QStringLiteral("GroupBox8"), QStringLiteral("DI Pulse Const"), row++, 0);
        AddEdit(diConst, QString(), QStringLiteral("EditDIPulseConst"), QStringLiteral("Pulse = 1"),
            QStringLiteral("Range: 1~65535"));
    }
    ButtonSetOutputSettings = AddSendingButton(
        QStringLiteral("ButtonSetOutputSettings"), QStringLiteral("Update Device"), grid->parentWidget());
    grid->addWidget(ButtonSetOutputSettings, row, 1, Qt::AlignRight);
    connect(
        ButtonSetOutputSettings, &QPushButton::clicked, this, &TFrameQuorvaPOutputPage::ButtonSetOutputSettingsClick);
    AddWidthReference();
}

// Corrects the built page for the connected meter's firmware; QP pages are left as built. It runs
// once, from the constructor, so the form must already hold the firmware version when the page is
// created.
void TFrameQuorvaPOutputPage::AdaptToMeter()
{
    const QString& firmware = Form().FirmwareVersion;
    if (PageKind == TKind::QP5) {
        if (!FirmwareFrom(firmware, "2.01")) {
            auto* baud = findChild<QComboBox*>(QStringLiteral("ComboDevBaud"));
            baud->removeItem(baud->findText(QStringLiteral("57600")));
        } else {
            // From "2.01" the constant is pulses per kWh or kvarh.
            findChild<QLabel*>(QStringLiteral("LabelDOPulseConst"))->setText(QStringLiteral("1 kWh/kvarh ="));
            // The caption and unit labels carry names derived from the edit's own,
            // EditDOPulseConst, so renaming that edit would break these lookups.
            findChild<QLabel*>(QStringLiteral("LabelDOPulseConstUnit"))->setText(QStringLiteral("Pulse"));
            findChild<QLineEdit*>(QStringLiteral("EditDOPulseConst"))->setToolTip(QStringLiteral("Range: 1~60000"));
        }
    }
    if (PageKind == TKind::QP9 && !FirmwareFrom(firmware, "3.12")) {
        for (const char* group : { "RadioGroupDO1Type", "RadioGroupDO2Type" })
            findChild<TDeviceRadioGroup*>(QLatin1String(group))->SetItemCount(4);
        // The box is only hidden. Its buttons still exist, so LoadSettings and StoreSettings go on
        // handling the relay mode for this firmware too.
        findChild<QWidget*>(QStringLiteral("GroupBox12"))->hide();
    }
}

void TFrameQuorvaPOutputPage::LoadSettings()
{
    TFormQuorvaP5Form& form = Form();
    OutputBindings().Load(*this, form.OutputSettings);
    // QP9 builds no address box, hence the null test.
    if (auto* address = findChild<QLineEdit*>(QStringLiteral("EditDevAddr")))
        address->setText(form.GeneralSettings.Address);
    if (RadioButtonROOutput0) {
        // The meter's none (-1) selects neither; a mode past the buttons is the meter's own, held in
        // the box's title.
        const int mode = form.GeneralSettings3.ROOutput;
        for (QRadioButton* button : { RadioButtonROOutput0, RadioButtonROOutput1 }) {
            // Qt refuses to uncheck the checked button of an auto-exclusive group, so exclusivity
            // is lifted while clearing. Otherwise an earlier choice would stay selected when the
            // newly loaded mode matches neither button.
            button->setAutoExclusive(false);
            button->setChecked(false);
            button->setAutoExclusive(true);
        }
        // The meter counts its relay modes from 1.
        ShowRadioPair(mode, RadioButtonROOutput0, RadioButtonROOutput1, 1);
    }
}

// Copies the controls into the form's records and sends nothing. The address box has no binding,
// so its text never flows back.
void TFrameQuorvaPOutputPage::StoreSettings()
{
    TFormQuorvaP5Form& form = Form();
    OutputBindings().Store(*this, form.OutputSettings);
    // Neither checked: the field keeps what the meter holds.
    if (RadioButtonROOutput0)
        StoreListIndex(RadioIndex({ RadioButtonROOutput0, RadioButtonROOutput1 }), form.GeneralSettings3.ROOutput);
}

void TFrameQuorvaPOutputPage::ButtonSetOutputSettingsClick()
{
    // The write takes no arguments and works from the form's own state, so the edited values must
    // have reached the form through StoreSettings before this callback runs.
    ConfirmedWrite([this] { Form().WriteDigitalIOSettings(); });
}

// The base constructor has already built, loaded and adapted the page when the body runs; only the
// object name is left to set. The same holds for the two classes below.
TFrameQP_OutputSettings::TFrameQP_OutputSettings(const TQuorvaPPageOwner& owner)
    : TFrameQuorvaPOutputPage(owner, TKind::QP)
{
    setObjectName(QStringLiteral("FrameQP_OutputSettings"));
}

TFrameQP5_OutputSettings::TFrameQP5_OutputSettings(const TQuorvaPPageOwner& owner)
    : TFrameQuorvaPOutputPage(owner, TKind::QP5)
{
    setObjectName(QStringLiteral("FrameQP5_OutputSettings"));
}

TFrameQP9_OutputSettings::TFrameQP9_OutputSettings(const TQuorvaPPageOwner& owner)
    : TFrameQuorvaPOutputPage(owner, TKind::QP9)
{
    setObjectName(QStringLiteral("FrameQP9_OutputSettings"));
}
