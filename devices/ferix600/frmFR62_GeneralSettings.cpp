/*
 * Builds the settings page of the 620 group and ties its controls to the fields of the settings
 * record. The constructor gives each control an object name, and the binding table pairs such
 * names with fields, so a control renamed in one place must be renamed in the other. The relay
 * modes are spread over radio buttons and therefore travel through their own load and store
 * methods. Register replies are not decoded here: they make the page load again from the form,
 * which also carries out the write.
 */
#include "frmFR62_GeneralSettings.h"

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

// Controls come first, then LoadSettings, then the connection state. Loading needs the controls to
// exist, and RO1 and RO2 hold no usable pointers until the relay loop has run. Virtual calls made
// from this body reach this class's overrides, which they would not do from the base constructor.
TFrameFR62_GeneralSettings::TFrameFR62_GeneralSettings(const TFerix600PageOwner& owner)
    : TFrameFR6GeneralBase(owner)
{
    setObjectName(QStringLiteral("FrameFR62_GeneralSettings"));
    QGridLayout* grid = AddSettingsPanel();
    QGridLayout* left = AddSettingsColumn(grid, 0);
    QGridLayout* right = AddSettingsColumn(grid, 1);
    AddSecurityAndCommunication(left, Texts({ "1200", "2400", "4800", "9600", "19200" }));

    QGroupBox* divider = AddGroup(left, QStringLiteral("GroupDivider"), QStringLiteral("Current Divider"), 2, 0);
    AddEdit(divider, QStringLiteral("Input I-max"), QStringLiteral("EditImax"), QStringLiteral("A"),
        QStringLiteral("Range: 1~9999"));
    AddEdit(divider, QStringLiteral("Output U-max"), QStringLiteral("EditUmax"), QString(),
        QStringLiteral("Range: 1~100, 0:None"));
    QGroupBox* sensor = AddGroup(left, QStringLiteral("GroupVSensor"), QStringLiteral("Voltage Sensor"), 3, 0);
    AddEdit(sensor, QStringLiteral("Input"), QStringLiteral("EditVSensorInput"), QStringLiteral("V"),
        QStringLiteral("Range: 5~1500"));
    AddEdit(sensor, QStringLiteral("Output"), QStringLiteral("EditVSensorOutput"), QStringLiteral("V"),
        QStringLiteral("Range: 5"));
    QGroupBox* other = AddGroup(left, QStringLiteral("GroupOther"), QStringLiteral("Other"), 4, 0);
    EditLightTime = AddEdit(other, QStringLiteral("Turn On the Backlight"), QStringLiteral("EditLightTime"),
        QStringLiteral("min"), QStringLiteral("Range: 0~120"));
    // The limits repeat the range in the hint above, 0 to 120 minutes; change both together.
    UpDownLightTime = AddUpDown(QStringLiteral("UpDownLightTime"), EditLightTime, 0, 120);

    // The relay number goes into the object names and the row. Relay 2, for instance, lands in row
    // 1, fills RO2 and names its edit EditRO2PulseWidth, which is the name the binding table
    // expects.
    for (int relay = 1; relay <= 2; ++relay) {
        QGroupBox* group = AddGroup(
            right, QStringLiteral("GroupRO%1").arg(relay), QStringLiteral("RO%1 Output Mode").arg(relay), relay - 1, 0);
        AddRadioRow(group, relay == 1 ? RO1 : RO2, Texts({ "Latch", "Momentary", "Alarm" }),
            QStringLiteral("RadioRO%1").arg(relay));
        AddEdit(group, QStringLiteral("On Time"), QStringLiteral("EditRO%1PulseWidth").arg(relay), QStringLiteral("ms"),
            QStringLiteral("Range: 30~5000"));
    }

    QGroupBox* ao = AddGroup(right, QStringLiteral("GroupAO"), QStringLiteral("Raw Channel of AO"), 2, 0);
    // Bound by position: Voltage is 0, Current 1 and Watt 2. Reordering the entries would change
    // the meaning of stored settings.
    AddCombo(ao, QString(), QStringLiteral("ComboAO"), Texts({ "Voltage", "Current", "Watt" }));
    AddEdit(ao, QStringLiteral("Hight Limit"), QStringLiteral("EditHighLimit"), QString(),
        QStringLiteral("Range: The same as reading data"));
    AddEdit(ao, QStringLiteral("Low Limit"), QStringLiteral("EditLowLimit"), QString(),
        QStringLiteral("Range: The same as reading data"));

    QGroupBox* alarm = AddGroup(right, QStringLiteral("GroupAlarm"), QStringLiteral("Alarm Limit"), 3, 0);
    // "None" takes position 0 here, so Voltage is 1, Current 2 and Watt 3, one higher than in
    // ComboAO. The two lists can't share an index.
    AddCombo(alarm, QStringLiteral("Alarm Channel"), QStringLiteral("ComboAlarmVar"),
        Texts({ "None", "Voltage (V)", "Current (A)", "Watt    (W)" }))
        ->setToolTip(QStringLiteral("Channel name and unit"));
    AddCombo(alarm, QStringLiteral("Setting"), QStringLiteral("ComboAlarmOperator"), Texts({ "  <", "  >" }));
    AddEdit(alarm, QStringLiteral("Setpoint"), QStringLiteral("EditAlarmSetpoint"), QString(),
        QStringLiteral("Range: The same as reading data"));
    AddEdit(alarm, QStringLiteral("Delay (sec)"), QStringLiteral("EditAlarmDelay"), QString(),
        QStringLiteral("Range: 0~255"));
    AddCombo(alarm, QStringLiteral("==>>"), QStringLiteral("ComboAlarmOutput"), Texts({ "RO1", "RO2", "RO1 & RO2" }));

    AddButtons(grid, 1);
    LoadSettings();
    ConnectionKnown(Form().OnNetworkConnection());
}

// The table is built on the first call and then shared by all pages of this class. That works
// because it holds names and member pointers, nothing that belongs to a single page.
const TDeviceBindings<TFerix600Fields>& TFrameFR62_GeneralSettings::Bindings() const
{
    using F = TFerix600Fields;
    static const TDeviceBindings<F> bindings = TDeviceBindings<F>()
                                                   .Edit("EditPassword", &F::Password)
                                                   .Edit("EditDevAddr", &F::Address)
                                                   .ComboText("ComboDevBaud", &F::Baudrate)
                                                   .Edit("EditImax", &F::Imax)
                                                   .Edit("EditUmax", &F::Umax)
                                                   .Edit("EditVSensorInput", &F::VSensorInput)
                                                   .Edit("EditVSensorOutput", &F::VSensorOutput)
                                                   .Edit("EditRO1PulseWidth", &F::RO1MomentaryOnTime)
                                                   .Edit("EditRO2PulseWidth", &F::RO2MomentaryOnTime)
                                                   .Index("ComboAO", &F::AOObject)
                                                   .Edit("EditHighLimit", &F::HighLimit)
                                                   .Edit("EditLowLimit", &F::LowLimit)
                                                   .Edit("EditLightTime", &F::BacklightTime)
                                                   .Index("ComboAlarmVar", &F::AlarmItems)
                                                   .Index("ComboAlarmOperator", &F::AlarmOperator)
                                                   .Edit("EditAlarmSetpoint", &F::AlarmSetpoint)
                                                   .Edit("EditAlarmDelay", &F::AlarmDelay)
                                                   .Index("ComboAlarmOutput", &F::AlarmOutput);
    return bindings;
}

void TFrameFR62_GeneralSettings::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& w)
{
    // The first block covers 0x0100 to 0x0114 and the second 0x0117 to 0x0118; the two registers
    // between them are the energy value shown on the metering page. The words serve here just for
    // their count, since the values are loaded from the form, which must have taken them before
    // this call.
    if ((start == 0x0100 && w.size() == 21) || (start == 0x0117 && w.size() == 2))
        LoadSettings();
}

void TFrameFR62_GeneralSettings::LoadRelays()
{
    // The radios are passed in the order they were created: Latch, Momentary, Alarm. StoreRelays
    // passes them in the same order, and both must change together or a mode would come back as
    // another one.
    RelayModeToRadios620(Form().RO1Output, RO1[0], RO1[1], RO1[2]);
    RelayModeToRadios620(Form().RO2Output, RO2[0], RO2[1], RO2[2]);
}

void TFrameFR62_GeneralSettings::StoreRelays()
{
    // The reverse of LoadRelays: the checked radio becomes a mode number, which is put into the
    // form's setting for that relay.
    StoreListIndex(RelayModeFromRadios620(RO1[0], RO1[1], RO1[2]), Form().RO1Output);
    StoreListIndex(RelayModeFromRadios620(RO2[0], RO2[1], RO2[2]), Form().RO2Output);
}

void TFrameFR62_GeneralSettings::Write()
{
    // The page only starts the write; which registers are sent, and from which values, is decided
    // in the form.
    Form().WriteDcGeneralSettings();
}
