/*
 * Holds what the general settings pages of both groups share, the pages themselves and the dialog
 * that changes the password. The base class builds the security and communication boxes and the
 * buttons, and it loads, stores and sends through hooks the group pages override: Bindings,
 * LoadRelays, StoreRelays and Write. A page constructor adds its controls first, then the buttons,
 * then loads the values and sets what depends on the connection. The form's fields stand between
 * page and device: replies lead to a reload from them, and an update stores the controls into them
 * before writing. The free functions at the top turn a relay mode number into radio buttons and
 * back.
 */
#include "Prompts.h"
#include "cstFerix600.h"
#include "frmDevice.h"
#include "frmDeviceSettingsPage.h"
#include "frmFR6Pages.h"
#include "frmFerix600.h"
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

namespace {

// A relay mode radio set: all unchecked for a mode none of them stands for.
void CheckOnly(QRadioButton* const* radios, int count, int index)
{
    // The radios must belong to a button group, as those made by AddRadioRow do. It is taken from
    // the first one and stands for the whole set.
    QButtonGroup* group = radios[0]->group();
    // An exclusive group refuses to uncheck its checked button, so without this step an index of
    // -1 could not clear the set.
    group->setExclusive(false);
    // With count 4 and index 2 the third radio is checked and the other three are cleared; with -1
    // all four are cleared.
    for (int k = 0; k < count; ++k)
        radios[k]->setChecked(k == index);
    group->setExclusive(true);
}

// The box a relay's mode radios sit in (in a row of their own).
QGroupBox* RelayBox(QRadioButton* radio)
{
    // AddRadioRow puts the radios in a row widget inside the box, so the box is two levels up.
    // Radios laid out in another way give null, and the callers then fall back to CheckOnly.
    QWidget* row = radio->parentWidget();
    return row ? qobject_cast<QGroupBox*>(row->parentWidget()) : nullptr;
}

// Gives the position of the first checked radio, or -1 when none is checked, which is the state
// left by a mode that has no radio.
int CheckedIndex(QRadioButton* const* radios, int count)
{
    for (int k = 0; k < count; ++k)
        if (radios[k]->isChecked())
            return k;
    return -1;
}

} // namespace

// The position in this array is the mode number: 0 latch, 1 momentary, 2 alarm. The order must
// stay the same as in RelayModeToRadios620.
int RelayModeFromRadios620(QRadioButton* latch, QRadioButton* momentary, QRadioButton* alarm)
{
    QRadioButton* radios[3] = { latch, momentary, alarm };
    return CheckedIndex(radios, 3);
}

// Shows a mode on the three radios. Inside a group box ShowRadioIndex does the work; otherwise the
// number is first brought into the radios' range.
void RelayModeToRadios620(int mode, QRadioButton* latch, QRadioButton* momentary, QRadioButton* alarm)
{
    // A mode past the radios is the meter's own: none is checked and the box's title shows it.
    if (auto* box = RelayBox(latch)) {
        ShowRadioIndex(*box, { latch, momentary, alarm }, mode);
        return;
    }
    QRadioButton* radios[3] = { latch, momentary, alarm };
    // Negative modes check nothing, 0 and 1 check their own radio, and anything from 2 up checks
    // alarm, so 5 becomes 2.
    CheckOnly(radios, 3, mode < 0 ? -1 : (mode > 1 ? 2 : mode));
}

// The same rule as for the 620 group with a fourth radio: energy pulse is mode 3. A hidden radio
// counts too, since only its checked state is looked at.
int RelayModeFromRadios640(QRadioButton* latch, QRadioButton* momentary, QRadioButton* alarm, QRadioButton* pulse)
{
    QRadioButton* radios[4] = { latch, momentary, alarm, pulse };
    return CheckedIndex(radios, 4);
}

void RelayModeToRadios640(
    int mode, QRadioButton* latch, QRadioButton* momentary, QRadioButton* alarm, QRadioButton* pulse)
{
    if (auto* box = RelayBox(latch)) {
        ShowRadioIndex(*box, { latch, momentary, alarm, pulse }, mode);
        return;
    }
    QRadioButton* radios[4] = { latch, momentary, alarm, pulse };
    // Negative modes check nothing, 0 to 2 keep their number and anything from 3 up checks energy
    // pulse, so 7 becomes 3.
    CheckOnly(radios, 4, mode < 0 ? -1 : (mode > 2 ? 3 : mode));
}

// ---- Shared part of the General pages ----

using namespace DeviceSettingsLayout;

namespace {

// The cast is not checked at run time, so the group must have been given a QGridLayout; a
// different layout type would be misread.
QGridLayout* GridOf(QGroupBox* group)
{
    return static_cast<QGridLayout*>(group->layout());
}

// A limit of an analog output: its sign choice and its percentage in one row of the group.
void AddLimitRow(QGroupBox* group, const QString& caption, const QString& comboName, const QString& editName)
{
    QGridLayout* grid = GridOf(group);
    // For a grid already in use, rowCount is the first row below its content. It is read before
    // the widgets go in so that all three share that row.
    const int row = grid->rowCount();
    auto* combo = new QComboBox(group);
    combo->setObjectName(comboName);
    combo->addItems(Texts({ " +", " -", " +-" }));
    // Clears the first item that the combo selected by itself when it was filled.
    combo->setCurrentIndex(-1);
    auto* edit = new QLineEdit(group);
    edit->setObjectName(editName);
    edit->setToolTip(QStringLiteral("Range: 0~100"));
    auto* label = new QLabel(caption, group);
    label->setObjectName(CaptionName(editName));
    label->setBuddy(edit);
    auto* unit = new QLabel(QStringLiteral("%"), group);
    // Ends up as the caption's name plus "Unit", which is the third name HideRowOf looks for.
    unit->setObjectName(label->objectName() + QStringLiteral("Unit"));
    auto* pair = new QWidget(group);
    pair->setObjectName(editName + QStringLiteral("Row"));
    auto* across = new QHBoxLayout(pair);
    across->setContentsMargins(0, 0, 0, 0);
    combo->setParent(pair);
    edit->setParent(pair);
    // The combo keeps its natural width while the edit, with stretch 1, takes the rest of the row.
    across->addWidget(combo);
    across->addWidget(edit, 1);
    grid->addWidget(label, row, 0);
    grid->addWidget(pair, row, 1);
    grid->addWidget(unit, row, 2);
}

// Takes only the control's name and works out the other two from it. Parts that don't exist are
// skipped.
void HideRowOf(QWidget* page, const QString& controlName)
{
    for (const QString& name :
        { controlName, CaptionName(controlName), CaptionName(controlName) + QStringLiteral("Unit") })
        if (QWidget* w = page->findChild<QWidget*>(name))
            w->hide();
}

} // namespace

// Creates no controls. ButtonUpdate, EditPassword and the other members used below get their
// widgets only when the derived constructor calls the Add methods.
TFrameFR6GeneralBase::TFrameFR6GeneralBase(TFormFerix600& owner)
    : TFrameFR6Page(owner)
{
}

// Takes rows 0 and 1 of the column, so a page puts its own boxes from row 2 on. The baud rates are
// passed in because the groups differ: the 620 list ends at 19200, the 640 list at 38400.
void TFrameFR6GeneralBase::AddSecurityAndCommunication(QGridLayout* grid, const QStringList& baudRates)
{
    QGroupBox* security = AddGroup(grid, QStringLiteral("GroupSecurity"), QStringLiteral("Security"), 0, 0);
    EditPassword = AddEdit(security, QStringLiteral("Password"), QStringLiteral("EditPassword"), QString(),
        QStringLiteral("Range: 0~9999"));
    // The typed characters are masked on screen; the text itself is unchanged, so it loads and
    // stores like that of any other edit.
    EditPassword->setEchoMode(QLineEdit::Password);
    // AddEdit returns just the edit, so its caption is looked up by the derived name.
    // ConnectionKnown needs it to hide both together.
    LabelPassword = findChild<QLabel*>(CaptionName(EditPassword->objectName()));

    QGroupBox* comm = AddGroup(grid, QStringLiteral("GroupCommunication"), QStringLiteral("Communication"), 1, 0);
    EditDevAddr = AddEdit(
        comm, QStringLiteral("Address"), QStringLiteral("EditDevAddr"), QString(), QStringLiteral("Range: 1~247"));
    // 1 to 247 is the range of single device addresses in Modbus; 0 is its broadcast address.
    UpDownAddr = AddUpDown(QStringLiteral("UpDownAddr"), EditDevAddr, 1, 247);
    ComboDevBaud
        = AddCombo(comm, QStringLiteral("Baud Rate"), QStringLiteral("ComboDevBaud"), baudRates, QStringLiteral("bps"));
}

// Puts both buttons in a bar of their own that spans the two setting columns. The clicks go to
// base class methods, which reach the group's own behaviour through the virtual hooks, so a page
// needs no connections of its own for them.
void TFrameFR6GeneralBase::AddButtons(QGridLayout* grid, int row)
{
    auto* bar = new QFrame(grid->parentWidget());
    bar->setObjectName(QStringLiteral("PanelButtons"));
    bar->setLayout(new QGridLayout);
    bar->layout()->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(bar, row, 0, 1, 2, Qt::AlignLeft);
    ButtonUpdate = AddButton(bar, 0, 0, QStringLiteral("Update Device"), QStringLiteral("ButtonUpdate"));
    ButtonChangePassword
        = AddButton(bar, 0, 1, QStringLiteral("Change Password"), QStringLiteral("ButtonChangePassword"));
    connect(ButtonUpdate, &QPushButton::clicked, this, &TFrameFR6GeneralBase::ButtonUpdateClick);
    connect(ButtonChangePassword, &QPushButton::clicked, this, &TFrameFR6GeneralBase::ButtonChangePasswordClick);
}

// Makes one radio per caption in a single row and hands the pointers back through radios. The
// array must have room for all captions: the 620 page passes three, the 640 page four. The row
// widget owns both the radios and their button group.
void TFrameFR6GeneralBase::AddRadioRow(
    QGroupBox* group, QRadioButton** radios, const QStringList& captions, const QString& prefix)
{
    QGridLayout* grid = GridOf(group);
    auto* row = new QWidget(group);
    row->setObjectName(prefix + QStringLiteral("Modes"));
    auto* across = new QHBoxLayout(row);
    across->setContentsMargins(0, 0, 0, 0);
    // Makes the radios exclude each other and gives CheckOnly the group it asks for.
    auto* buttons = new QButtonGroup(row);
    for (int k = 0; k < captions.size(); ++k) {
        radios[k] = new QRadioButton(captions[k], row);
        // Spaces are dropped from the caption, so prefix RadioRO1 with "Energy Pulse" gives
        // RadioRO1EnergyPulse. The removal works on a copy, and the visible text keeps its space.
        radios[k]->setObjectName(prefix + QString(captions[k]).remove(' '));
        buttons->addButton(radios[k]);
        across->addWidget(radios[k]);
    }
    across->addStretch(1);
    grid->addWidget(row, grid->rowCount(), 0, 1, 4);
}

// Switches between two ways to handle the password: a button on a network, a setting in the
// security box otherwise. Both AddSecurityAndCommunication and AddButtons must have run, since it
// uses widgets from each.
void TFrameFR6GeneralBase::ConnectionKnown(bool network)
{
    // The password is asked for on a network, so it is not a setting there.
    ButtonChangePassword->setVisible(network);
    LabelPassword->setVisible(!network);
    EditPassword->setVisible(!network);
    // The password is the only thing in this box, so the whole box goes as well; otherwise an
    // empty frame would remain.
    if (QWidget* security = findChild<QWidget*>(QStringLiteral("GroupSecurity")))
        security->setVisible(!network);
}

// Copies the form's fields into the controls, first the ones in the table and then the relay
// modes. Bindings and LoadRelays are virtual, so the page's widgets must exist before the first
// call.
void TFrameFR6GeneralBase::LoadSettings()
{
    Bindings().Load(*this, Form());
    LoadRelays();
}

// The reverse of LoadSettings, with the same split: the table covers the single controls,
// StoreRelays the radio sets. A control added to only one direction would lose its value on the
// way.
void TFrameFR6GeneralBase::StoreSettings()
{
    Bindings().Store(*this, Form());
    StoreRelays();
}

// Handles Update Device for both groups. After the user agrees, StagedPageUpdate receives the
// form's settings fields, its command queue and two steps, one that stores the page and one that
// builds the writes through the virtual Write.
void TFrameFR6GeneralBase::ButtonUpdateClick()
{
    // Refusing leaves both the fields and the queue untouched, because nothing has been stored
    // yet.
    if (!Confirmed(QString::fromLatin1(SendParametersText)))
        return;
    TFormFerix600Form& form = Form();
    // The cast picks out the settings part of the form. Both steps are passed as callables instead
    // of being run here, so StagedPageUpdate decides when they run.
    StagedPageUpdate(static_cast<TFerix600Fields&>(form), form.CommandQueue, [this] { StoreSettings(); },
        [this] { TFormFerix600Form::RunBuilder([this] { Write(); }); });
}

// The dialog lives on the stack and is gone when this returns, so it must be run modally. It
// queues the change through QueuePasswordWrite.
void TFrameFR6GeneralBase::ButtonChangePasswordClick()
{
    TFormFR6_Changepassword dialog(Form(), this);
    Prompts::ShowModal(dialog);
}

// ---- General, 620 group ----

TFrameFR62_GeneralSettings::TFrameFR62_GeneralSettings(TFormFerix600& owner)
    : TFrameFR6GeneralBase(owner)
{
    setObjectName(QStringLiteral("FrameFR62_GeneralSettings"));
    // The left column takes the boxes from security to backlight, the right one the relays, the
    // analog output and the alarm.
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
    UpDownLightTime = AddUpDown(QStringLiteral("UpDownLightTime"), EditLightTime, 0, 120);

    // The row is relay - 1, so the two relay boxes sit in rows 0 and 1 and the boxes after them
    // continue at 2.
    for (int relay = 1; relay <= 2; ++relay) {
        QGroupBox* group = AddGroup(
            right, QStringLiteral("GroupRO%1").arg(relay), QStringLiteral("RO%1 Output Mode").arg(relay), relay - 1, 0);
        // Three captions go with three radios here, and their order is the mode number that
        // RelayModeToRadios620 expects.
        AddRadioRow(group, relay == 1 ? RO1 : RO2, Texts({ "Latch", "Momentary", "Alarm" }),
            QStringLiteral("RadioRO%1").arg(relay));
        AddEdit(group, QStringLiteral("On Time"), QStringLiteral("EditRO%1PulseWidth").arg(relay), QStringLiteral("ms"),
            QStringLiteral("Range: 30~5000"));
    }

    QGroupBox* ao = AddGroup(right, QStringLiteral("GroupAO"), QStringLiteral("Raw Channel of AO"), 2, 0);
    AddCombo(ao, QString(), QStringLiteral("ComboAO"), Texts({ "Voltage", "Current", "Watt" }));
    AddEdit(ao, QStringLiteral("Hight Limit"), QStringLiteral("EditHighLimit"), QString(),
        QStringLiteral("Range: The same as reading data"));
    AddEdit(ao, QStringLiteral("Low Limit"), QStringLiteral("EditLowLimit"), QString(),
        QStringLiteral("Range: The same as reading data"));

    QGroupBox* alarm = AddGroup(right, QStringLiteral("GroupAlarm"), QStringLiteral("Alarm Limit"), 3, 0);
    AddCombo(alarm, QStringLiteral("Alarm Channel"), QStringLiteral("ComboAlarmVar"),
        Texts({ "None", "Voltage (V)", "Current (A)", "Watt    (W)" }))
        ->setToolTip(QStringLiteral("Channel name and unit"));
    AddCombo(alarm, QStringLiteral("Setting"), QStringLiteral("ComboAlarmOperator"), Texts({ "  <", "  >" }));
    AddEdit(alarm, QStringLiteral("Setpoint"), QStringLiteral("EditAlarmSetpoint"), QString(),
        QStringLiteral("Range: The same as reading data"));
    AddEdit(alarm, QStringLiteral("Delay (sec)"), QStringLiteral("EditAlarmDelay"), QString(),
        QStringLiteral("Range: 0~255"));
    // One alarm serves both relays in this group, so the output is chosen here by index: 0 for
    // RO1, 1 for RO2, 2 for both. The 640 page has a separate alarm for each relay instead.
    AddCombo(alarm, QStringLiteral("==>>"), QStringLiteral("ComboAlarmOutput"), Texts({ "RO1", "RO2", "RO1 & RO2" }));

    AddButtons(grid, 1);
    // Runs after the last control is added, because the load reaches the controls by name and the
    // relay radios by pointer.
    LoadSettings();
    ConnectionKnown(Form().OnNetworkConnection());
}

// The table for the 620 group. It has one set of alarm fields and one analog output, where the 640
// table has two of each. BacklightTime is used by both, but with 0 to 120 minutes here and a range
// of 1 to 5 there.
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

// Reloads on the main block of 21 words from 0x0100, which ends at 0x0114, and on the two words at
// 0x0117, which lie beyond it. Only the length is looked at; the values shown come from the form's
// fields.
void TFrameFR62_GeneralSettings::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& w)
{
    if ((start == 0x0100 && w.size() == 21) || (start == 0x0117 && w.size() == 2))
        LoadSettings();
}

// The form keeps each mode as one number, and the helper spreads it over that relay's radios.
void TFrameFR62_GeneralSettings::LoadRelays()
{
    RelayModeToRadios620(Form().RO1Output, RO1[0], RO1[1], RO1[2]);
    RelayModeToRadios620(Form().RO2Output, RO2[0], RO2[1], RO2[2]);
}

// If the meter's mode matches no radio and the user picks none, the index handed to StoreListIndex
// is -1.
void TFrameFR62_GeneralSettings::StoreRelays()
{
    StoreListIndex(RelayModeFromRadios620(RO1[0], RO1[1], RO1[2]), Form().RO1Output);
    StoreListIndex(RelayModeFromRadios620(RO2[0], RO2[1], RO2[2]), Form().RO2Output);
}

// The 620 group's own write command. The 640 page calls a different one, which is why this step is
// virtual.
void TFrameFR62_GeneralSettings::Write()
{
    Form().WriteDcGeneralSettings();
}

// ---- General, 640 group ----

TFrameFR64_GeneralSettings::TFrameFR64_GeneralSettings(TFormFerix600& owner)
    : TFrameFR6GeneralBase(owner)
{
    setObjectName(QStringLiteral("FrameFR64_GeneralSettings"));
    const QString firmware = Form().FirmwareVersion;
    QGridLayout* grid = AddSettingsPanel();
    QGridLayout* left = AddSettingsColumn(grid, 0);
    QGridLayout* right = AddSettingsColumn(grid, 1);
    AddSecurityAndCommunication(left, Texts({ "1200", "2400", "4800", "9600", "19200", "38400" }));
    // Found by the name that AddSecurityAndCommunication gives the box, so the two strings must
    // stay the same.
    QGroupBox* comm = findChild<QGroupBox*>(QStringLiteral("GroupCommunication"));
    AddRadio(GridOf(comm), QStringLiteral("RadioGroupParity"), QStringLiteral("Parity"),
        Texts({ "Even", "Odd", "None 2", "None 1" }), GridOf(comm)->rowCount(), 0, 4, 4);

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
    // Stays empty until LoadSettings, since the hardware type decides between currents and
    // voltages.
    ComboAIType = AddCombo(ai, QStringLiteral("AI Type:"), QStringLiteral("ComboAIType"), {});
    ai->setVisible(Ferix600FirmwareFrom(firmware, "2.20"));

    const bool from211 = Ferix600FirmwareFrom(firmware, "2.11");
    for (int relay = 1; relay <= 2; ++relay) {
        QGroupBox* group = AddGroup(
            right, QStringLiteral("GroupRO%1").arg(relay), QStringLiteral("RO%1 Output Mode").arg(relay), relay - 1, 0);
        // Lets one loop body serve both relays by choosing which member array is filled.
        QRadioButton** radios = relay == 1 ? RO1 : RO2;
        AddRadioRow(group, radios, Texts({ "Latch", "Momentary", "Alarm", "Energy Pulse" }),
            QStringLiteral("RadioRO%1").arg(relay));
        AddEdit(group, QStringLiteral("On Time"), QStringLiteral("EditRO%1PulseWidth").arg(relay), QStringLiteral("ms"),
            QStringLiteral("Range: 300~5000"));
        // The three names are kept in variables because they are used twice: to create the rows
        // and, on older firmware, to hide them again.
        const QString object = QStringLiteral("ComboRO%1OutputObject").arg(relay);
        const QString width = QStringLiteral("EditRO%1DOPulseWidth").arg(relay);
        const QString constant = QStringLiteral("EditRO%1DOPulseConst").arg(relay);
        AddCombo(group, QString(), object, Texts({ "None", "E_imp", "E_exp", "E_total" }));
        AddEdit(group, QStringLiteral("Pulse Width"), width, QStringLiteral("ms"), QStringLiteral("Range: 20~1000"));
        AddEdit(group, QStringLiteral("Pulse Constant"), constant, QStringLiteral("/kWh"),
            QStringLiteral("Range: 1~60000"));
        // Only visibility changes. All four radios and the three rows are there on any firmware,
        // so loading and storing need no firmware check.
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
        // With n as 1 and 2 the boxes go to rows 4 and 5, below the alarm box in row 2.
        QGroupBox* ao = AddGroup(
            right, QStringLiteral("GroupAO%1").arg(n), QStringLiteral("Raw Channel of AO%1").arg(n), 3 + n, 0);
        AddCombo(ao, QString(), QStringLiteral("ComboAO%1Channel").arg(n), Texts({ "Voltage", "Current", "Watt" }));
        AddLimitRow(ao, QStringLiteral("Hight Limit"), QStringLiteral("ComboAO%1HLOpt").arg(n),
            QStringLiteral("EditAO%1HighLimit").arg(n));
        AddLimitRow(ao, QStringLiteral("Low Limit"), QStringLiteral("ComboAO%1LLOpt").arg(n),
            QStringLiteral("EditAO%1LowLimit").arg(n));
    }

    AddButtons(grid, 1);
    LoadSettings();
    ConnectionKnown(Form().OnNetworkConnection());
}

// Relates the 640 controls to the form's fields. Index entries save a position in a list, so the
// order of a combo's or radio group's choices is part of the stored value and must not be changed
// just for looks. The relay modes are left to LoadRelays and StoreRelays.
const TDeviceBindings<TFerix600Fields>& TFrameFR64_GeneralSettings::Bindings() const
{
    using F = TFerix600Fields;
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

// The choices are replaced first and the base load then selects one. The combo is emptied each
// time, so repeated loads don't pile up items, and a hardware type learned after construction
// takes effect with the next load.
void TFrameFR64_GeneralSettings::LoadSettings()
{
    const bool milliamps = Form().AiHardwareType == 1;
    ComboAIType->clear();
    ComboAIType->addItems(milliamps ? Texts({ "4~20mA", "0~20mA" }) : Texts({ "0~5V", "1~5V" }));
    TFrameFR6GeneralBase::LoadSettings();
}

void TFrameFR64_GeneralSettings::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& w)
{
    const int n = static_cast<int>(w.size());
    // The main block is 34 words long here, against 21 in the 620 group. The six words from 0x012A
    // end at 0x012F, so 0x0130 right after them is a separate reply.
    if ((start == 0x0100 && n == 34) || ((start == 0x0125 || start == 0x0130) && n == 1) || (start == 0x012A && n == 6))
        LoadSettings();
}

// RelayModeToRadios640 needs all four radios, including energy pulse where it is hidden.
void TFrameFR64_GeneralSettings::LoadRelays()
{
    RelayModeToRadios640(Form().RO1Output, RO1[0], RO1[1], RO1[2], RO1[3]);
    RelayModeToRadios640(Form().RO2Output, RO2[0], RO2[1], RO2[2], RO2[3]);
}

// Stores the checked position as the mode, so 3 means energy pulse. The arguments follow the same
// order as in LoadRelays; swapping two in one place would turn one mode into another.
void TFrameFR64_GeneralSettings::StoreRelays()
{
    StoreListIndex(RelayModeFromRadios640(RO1[0], RO1[1], RO1[2], RO1[3]), Form().RO1Output);
    StoreListIndex(RelayModeFromRadios640(RO2[0], RO2[1], RO2[2], RO2[3]), Form().RO2Output);
}

void TFrameFR64_GeneralSettings::Write()
{
    Form().WriteDcGeneralSettings640();
}

// ---- Change password ----

TFormFR6_Changepassword::TFormFR6_Changepassword(TFormFerix600Form& form, QWidget* owner)
    : TFormChangePassword(owner, form)
    , Form(form)
{
    // The dialog works on the caller's form, so the form has to outlive it.
    setObjectName(QStringLiteral("FormFR6_Changepassword"));
}

// Queues two Modbus commands in this order: write the password to register 0x0100, then read back
// the block that starts there. The reply to the read has the length the group's ShowRegisterReply
// waits for, so an open general page reloads with the new value.
void TFormFR6_Changepassword::QueuePasswordWrite(std::uint16_t password)
{
    // The fields are hexadecimal: device 01, function 10 to write registers, start 01,00, count
    // 00,01 and 02 data bytes. The password's word supplies those two bytes.
    Form.CommandQueue += QStringLiteral("01,10,01,00,00,01,02") + WordHexFields(password);
    // Function 03 reads registers. Hexadecimal 22 is 34 words for the 640 group and 15 is 21 words
    // for the other, the same lengths the two pages check.
    Form.CommandQueue += Form.Group() == 1 ? QStringLiteral("01,03,01,00,00,22") : QStringLiteral("01,03,01,00,00,15");
    // A password change doesn't move the device, so the pending address is simply the current one.
    Form.PendingDeviceAddress = Form.DeviceAddress;
}
