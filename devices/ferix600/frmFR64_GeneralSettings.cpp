/*
 * Builds the general settings page of the 640 group, fills it from the form's fields and stores it
 * back. The constructor makes the controls under object names, Bindings ties such names to fields
 * of TFerix600Fields, and the base class loads and stores through that table. The relay output
 * modes go by LoadRelays and StoreRelays instead, since each is spread over four radio buttons. A
 * register reply of a fitting shape makes the page reload, and Update Device in the base class
 * leads to Write.
 */
#include "frmFR64_GeneralSettings.h"

#include "Prompts.h"
#include "cstFerix600.h"
#include "frmDevice.h"
#include "frmDeviceSettingsPage.h"
#include "frmFerix600Form.h"
#include "glbMain.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <exception>

using namespace cstFerix600;

using namespace DeviceSettingsLayout;

using Ferix600::GridOf;

namespace {

// A limit of an analog output: its sign choice and its percentage in one row of the group.
void AddLimitRow(QGroupBox* group, const QString& caption, const QString& comboName, const QString& editName)
{
    // The row number is taken once, before anything is added, so caption, control pair and unit
    // all land in one new row below those already there.
    QGridLayout* grid = GridOf(group);
    const int row = grid->rowCount();
    auto* combo = new QComboBox(group);
    combo->setObjectName(comboName);
    combo->addItems(Texts({ " +", " -", " +-" }));
    // Adding items to an empty combo selects the first of them; -1 undoes that, so no sign looks
    // chosen before a load sets one.
    combo->setCurrentIndex(-1);
    auto* edit = new QLineEdit(group);
    edit->setObjectName(editName);
    edit->setToolTip(QStringLiteral("Range: 0~100"));
    auto* label = new QLabel(caption, group);
    // The caption is named after the edit and the unit after the caption, the same scheme by which
    // HideRowOf finds the parts of a row.
    label->setObjectName(CaptionName(editName));
    label->setBuddy(edit);
    auto* unit = new QLabel(QStringLiteral("%"), group);
    unit->setObjectName(label->objectName() + QStringLiteral("Unit"));
    auto* pair = new QWidget(group);
    pair->setObjectName(editName + QStringLiteral("Row"));
    auto* across = new QHBoxLayout(pair);
    across->setContentsMargins(0, 0, 0, 0);
    // Both controls move one level down, into pair. findChild searches all levels by default, so a
    // lookup by name from the page still reaches them.
    combo->setParent(pair);
    edit->setParent(pair);
    across->addWidget(combo);
    across->addWidget(edit, 1);
    grid->addWidget(label, row, 0);
    grid->addWidget(pair, row, 1);
    grid->addWidget(unit, row, 2);
}

// Hides a control together with its caption and unit, deriving the two other names from the
// control's own. A name without a widget gives null from findChild and is passed over, so a row
// lacking a caption or a unit needs no special case.
void HideRowOf(QWidget* page, const QString& controlName)
{
    for (const QString& name :
        { controlName, CaptionName(controlName), CaptionName(controlName) + QStringLiteral("Unit") })
        if (QWidget* w = page->findChild<QWidget*>(name))
            w->hide();
}

} // namespace

// Builds the left column from security down to the AI type and the right one from the relays down
// to the analog outputs, then loads the values. RO1, RO2 and ComboAIType must be set before
// LoadSettings, which uses them all. Virtual calls made in here resolve to this class's own
// overrides.
TFrameFR64_GeneralSettings::TFrameFR64_GeneralSettings(const TFerix600PageOwner& owner)
    : TFrameFR6GeneralBase(owner)
{
    setObjectName(QStringLiteral("FrameFR64_GeneralSettings"));
    const QString firmware = Form().FirmwareVersion;
    QGridLayout* grid = AddSettingsPanel();
    QGridLayout* left = AddSettingsColumn(grid, 0);
    QGridLayout* right = AddSettingsColumn(grid, 1);
    AddSecurityAndCommunication(left, Texts({ "1200", "2400", "4800", "9600", "19200", "38400" }));
    // The box is fetched by name because the base method that builds it returns nothing. The
    // lookup can succeed only after that call.
    QGroupBox* comm = findChild<QGroupBox*>(QStringLiteral("GroupCommunication"));
    AddRadio(GridOf(comm), QStringLiteral("RadioGroupParity"), QStringLiteral("Parity"),
        Texts({ "Even", "Odd", "None 2", "None 1" }), GridOf(comm)->rowCount(), 0, 4, 4);

    // The security and communication boxes already hold rows 0 and 1 of the left column, so this
    // page's own boxes count from 2.
    QGroupBox* voltage = AddGroup(left, QStringLiteral("GroupVoltage"), QStringLiteral("Voltage"), 2, 0);
    AddEdit(voltage, QStringLiteral("Rated Input"), QStringLiteral("EditVMaxInput"), QStringLiteral("V"),
        QStringLiteral("Range: 5~1200"));
    AddRadio(GridOf(voltage), QStringLiteral("RadioGroupVSensorType"), QStringLiteral("Sensor Type"),
        Texts({ "0~5V", "0~4V" }), GridOf(voltage)->rowCount(), 0, 4, 2);
    QGroupBox* current = AddGroup(left, QStringLiteral("GroupCurrent"), QStringLiteral("Current"), 3, 0);
    AddEdit(current, QStringLiteral("Rated Input"), QStringLiteral("EditIMaxInput"), QStringLiteral("A"),
        QStringLiteral("Range: 20~50000"));
    AddEdit(current, QStringLiteral("Divider Output"), QStringLiteral("EditIDividerOutput"), QStringLiteral("mV"),
        QStringLiteral("Range: 50~100"));
    AddRadio(GridOf(current), QStringLiteral("RadioGroupISensorType"), QStringLiteral("Sensor Type"),
        Texts({ "0~5V/4~20mA", "0~4V/4~12~20mA" }), GridOf(current)->rowCount(), 0, 4, 2);
    QGroupBox* other = AddGroup(left, QStringLiteral("GroupOther"), QStringLiteral("Other"), 4, 0);
    EditLightTime = AddEdit(other, QStringLiteral("Backlight Adjustment"), QStringLiteral("EditLightTime"), QString(),
        QStringLiteral("Range: 1~5"));
    UpDownLightTime = AddUpDown(QStringLiteral("UpDownLightTime"), EditLightTime, 1, 5);
    QGroupBox* ai = AddGroup(left, QStringLiteral("GroupAIType"), QString(), 5, 0);
    // Left without items here because they depend on the analog input hardware; LoadSettings fills
    // them in.
    ComboAIType = AddCombo(ai, QStringLiteral("AI Type:"), QStringLiteral("ComboAIType"), {});
    ai->setVisible(Ferix600FirmwareFrom(firmware, "2.20"));

    const bool from211 = Ferix600FirmwareFrom(firmware, "2.11");
    for (int relay = 1; relay <= 2; ++relay) {
        QGroupBox* group = AddGroup(
            right, QStringLiteral("GroupRO%1").arg(relay), QStringLiteral("RO%1 Output Mode").arg(relay), relay - 1, 0);
        // AddRadioRow writes one pointer per caption into this array. Four captions fill RO1 or
        // RO2 exactly, so a fifth would write past the end.
        QRadioButton** radios = relay == 1 ? RO1 : RO2;
        AddRadioRow(group, radios, Texts({ "Latch", "Momentary", "Alarm", "Energy Pulse" }),
            QStringLiteral("RadioRO%1").arg(relay));
        AddEdit(group, QStringLiteral("On Time"), QStringLiteral("EditRO%1PulseWidth").arg(relay), QStringLiteral("ms"),
            QStringLiteral("Range: 300~5000"));
        const QString object = QStringLiteral("ComboRO%1OutputObject").arg(relay);
        const QString width = QStringLiteral("EditRO%1DOPulseWidth").arg(relay);
        const QString constant = QStringLiteral("EditRO%1DOPulseConst").arg(relay);
        AddCombo(group, QString(), object, Texts({ "None", "E_imp", "E_exp", "E_total" }));
        AddEdit(group, QStringLiteral("Pulse Width"), width, QStringLiteral("ms"), QStringLiteral("Range: 20~1000"));
        AddEdit(group, QStringLiteral("Pulse Constant"), constant, QStringLiteral("/kWh"),
            QStringLiteral("Range: 1~60000"));
        // Firmware that fails the 2.11 check gets the energy pulse mode and its three rows hidden,
        // not left out. radios[3] thus stays valid for LoadRelays and StoreRelays, and the names
        // listed in Bindings still have their widgets.
        if (!from211) {
            radios[3]->hide();
            for (const QString& name : { object, width, constant })
                HideRowOf(this, name);
        }
    }

    QGroupBox* alarm = AddGroup(right, QStringLiteral("GroupROAlarm"), QStringLiteral("RO Alarm Limit"), 2, 0);
    for (int relay = 1; relay <= 2; ++relay) {
        AddCombo(alarm, QStringLiteral("RO%1 Alarm Channel").arg(relay), QStringLiteral("ComboRO%1AlarmVar").arg(relay),
            Texts({ "None", "Voltage (V)", "Current (A)", "Watt   (kW)" }))
            ->setToolTip(QStringLiteral("Channel name and unit"));
        AddCombo(alarm, QStringLiteral("Setting"), QStringLiteral("ComboRO%1AlarmOperator").arg(relay),
            Texts({ "  <", "  >" }));
        AddEdit(alarm, QStringLiteral("Setpoint"), QStringLiteral("EditRO%1AlarmSetpoint").arg(relay), QString(),
            QStringLiteral("Range: The same as reading data"));
        AddEdit(alarm, QStringLiteral("Delay (sec)"), QStringLiteral("EditRO%1AlarmDelay").arg(relay), QString(),
            QStringLiteral("Range: 0~255"));
    }
    const bool from201 = Ferix600FirmwareFrom(firmware, "2.01");
    for (int input = 1; input <= 2; ++input)
        AddRadio(GridOf(alarm), QStringLiteral("RadioGroupDI%1Type").arg(input),
            QStringLiteral("DI %1 Type").arg(input), Texts({ "State", "Counter" }), GridOf(alarm)->rowCount(), 0, 4, 2)
            ->setVisible(from201);

    for (int n = 1; n <= 2; ++n) {
        // 3 + n gives rows 4 and 5 of the right column: the relay boxes take 0 and 1, the alarm
        // box takes 2, and row 3 gets no box.
        QGroupBox* ao = AddGroup(
            right, QStringLiteral("GroupAO%1").arg(n), QStringLiteral("Raw Channel of AO%1").arg(n), 3 + n, 0);
        AddCombo(ao, QString(), QStringLiteral("ComboAO%1Channel").arg(n), Texts({ "Voltage", "Current", "Watt" }));
        AddLimitRow(ao, QStringLiteral("Hight Limit"), QStringLiteral("ComboAO%1HLOpt").arg(n),
            QStringLiteral("EditAO%1HighLimit").arg(n));
        AddLimitRow(ao, QStringLiteral("Low Limit"), QStringLiteral("ComboAO%1LLOpt").arg(n),
            QStringLiteral("EditAO%1LowLimit").arg(n));
    }

    AddButtons(grid, 1);
    // LoadSettings needs the controls in place, and ConnectionKnown needs ButtonChangePassword,
    // which AddButtons creates, so these two calls come last.
    LoadSettings();
    ConnectionKnown(Form().OnNetworkConnection());
}

// Pairs control names with the form fields they show and change. The names are plain strings that
// the compiler can't check against the constructor, so renaming a control means changing both
// places. RO1Output and RO2Output are absent because no single control holds them.
const TDeviceBindings<TFerix600Fields>& TFrameFR64_GeneralSettings::Bindings() const
{
    using F = TFerix600Fields;
    // Built on the first call and then shared by all pages of this class. That works because the
    // table holds only names and member pointers, nothing belonging to one page.
    static const TDeviceBindings<F> bindings = TDeviceBindings<F>()
                                                   .Edit("EditPassword", &F::Password)
                                                   .Edit("EditDevAddr", &F::Address)
                                                   .ComboText("ComboDevBaud", &F::Baudrate)
                                                   .Index("RadioGroupParity", &F::Parity)
                                                   .Edit("EditVMaxInput", &F::VMaxInput)
                                                   .Index("RadioGroupVSensorType", &F::VSensorType)
                                                   .Edit("EditIMaxInput", &F::IMaxInput)
                                                   .Edit("EditIDividerOutput", &F::IDividerOutput)
                                                   .Index("RadioGroupISensorType", &F::ISensorType)
                                                   .Edit("EditRO1PulseWidth", &F::RO1MomentaryOnTime)
                                                   .Index("ComboRO1OutputObject", &F::RO1OutputObject)
                                                   .Edit("EditRO1DOPulseWidth", &F::RO1DOPulseWidth)
                                                   .Edit("EditRO1DOPulseConst", &F::RO1DOPulseConst)
                                                   .Edit("EditRO2PulseWidth", &F::RO2MomentaryOnTime)
                                                   .Index("ComboRO2OutputObject", &F::RO2OutputObject)
                                                   .Edit("EditRO2DOPulseWidth", &F::RO2DOPulseWidth)
                                                   .Edit("EditRO2DOPulseConst", &F::RO2DOPulseConst)
                                                   .Index("ComboRO1AlarmVar", &F::RO1AlarmVar)
                                                   .Index("ComboRO1AlarmOperator", &F::RO1AlarmOperator)
                                                   .Edit("EditRO1AlarmSetpoint", &F::RO1AlarmSetpoint)
                                                   .Edit("EditRO1AlarmDelay", &F::RO1AlarmDelay)
                                                   .Index("ComboRO2AlarmVar", &F::RO2AlarmVar)
                                                   .Index("ComboRO2AlarmOperator", &F::RO2AlarmOperator)
                                                   .Edit("EditRO2AlarmSetpoint", &F::RO2AlarmSetpoint)
                                                   .Edit("EditRO2AlarmDelay", &F::RO2AlarmDelay)
                                                   .Index("RadioGroupDI1Type", &F::DI1Type)
                                                   .Index("RadioGroupDI2Type", &F::DI2Type)
                                                   .Index("ComboAO1Channel", &F::AO1Channel)
                                                   .Index("ComboAO1HLOpt", &F::AO1HLOpt)
                                                   .Edit("EditAO1HighLimit", &F::AO1HighLimit)
                                                   .Index("ComboAO1LLOpt", &F::AO1LLOpt)
                                                   .Edit("EditAO1LowLimit", &F::AO1LowLimit)
                                                   .Index("ComboAO2Channel", &F::AO2Channel)
                                                   .Index("ComboAO2HLOpt", &F::AO2HLOpt)
                                                   .Edit("EditAO2HighLimit", &F::AO2HighLimit)
                                                   .Index("ComboAO2LLOpt", &F::AO2LLOpt)
                                                   .Edit("EditAO2LowLimit", &F::AO2LowLimit)
                                                   .Edit("EditLightTime", &F::BacklightTime)
                                                   .Index("ComboAIType", &F::AIType);
    return bindings;
}

// Rebuilds the AI type choices before the base loads the fields. In the other order, clearing the
// combo would throw away the selection just loaded. The field is an index, so its meaning follows
// the list: 1 stands for 0~20mA when AiHardwareType is 1, and for 1~5V with any other hardware
// type.
void TFrameFR64_GeneralSettings::LoadSettings()
{
    const bool milliamps = Form().AiHardwareType == 1;
    ComboAIType->clear();
    ComboAIType->addItems(milliamps ? Texts({ "4~20mA", "0~20mA" }) : Texts({ "0~5V", "1~5V" }));
    TFrameFR6GeneralBase::LoadSettings();
}

// Reloads the page when the reply covers registers shown on it. The words are counted but not
// read: the values come from the form's fields, which must already hold the reply when this is
// called.
void TFrameFR64_GeneralSettings::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& w)
{
    const int n = static_cast<int>(w.size());
    // Start and length must both fit. 34 words from 0x0100 end at 0x0121, so the registers at
    // 0x0125, 0x012A to 0x012F and 0x0130 come in replies of their own. A block of 21 words from
    // 0x0100 is ignored here.
    if ((start == 0x0100 && n == 34) || ((start == 0x0125 || start == 0x0130) && n == 1) || (start == 0x012A && n == 6))
        LoadSettings();
}

// The radios are passed in caption order: latch, momentary, alarm, energy pulse. The position is
// the mode number, so captions and arguments must be reordered together or not at all.
void TFrameFR64_GeneralSettings::LoadRelays()
{
    RelayModeToRadios640(Form().RO1Output, RO1[0], RO1[1], RO1[2], RO1[3]);
    RelayModeToRadios640(Form().RO2Output, RO2[0], RO2[1], RO2[2], RO2[3]);
}

// With no radio checked the helper returns -1, and that is what StoreListIndex is given as the
// index.
void TFrameFR64_GeneralSettings::StoreRelays()
{
    StoreListIndex(RelayModeFromRadios640(RO1[0], RO1[1], RO1[2], RO1[3]), Form().RO1Output);
    StoreListIndex(RelayModeFromRadios640(RO2[0], RO2[1], RO2[2], RO2[3]), Form().RO2Output);
}

// The write step of the base class's ButtonUpdateClick. It takes no values from the page, so the
// controls must have been stored in the form before it runs.
void TFrameFR64_GeneralSettings::Write()
{
    Form().WriteDcGeneralSettings640();
}
