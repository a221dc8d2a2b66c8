#include "Prompts.h"
#include "cstFerix600.h"
#include "frmDevice.h"
#include "frmFR6Pages.h"
#include "frmFerix600.h"
#include "frmFerix600Form.h"
#include "glbMain.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <exception>

using namespace cstFerix600;

namespace {

using F = TFerix600Fields;

QRadioButton* Radio(
    QGridLayout* grid, int row, int column, const QString& caption, const QString& name, QButtonGroup* group)
{
    auto* button = new QRadioButton(caption, grid->parentWidget());
    button->setObjectName(name);
    grid->addWidget(button, row, column);
    group->addButton(button);
    return button;
}

// A relay mode radio set: all unchecked for a mode none of them stands for.
void CheckOnly(QRadioButton* const* radios, int count, int index)
{
    QButtonGroup* group = radios[0]->group();
    group->setExclusive(false);
    for (int k = 0; k < count; ++k)
        radios[k]->setChecked(k == index);
    group->setExclusive(true);
}

int CheckedIndex(QRadioButton* const* radios, int count)
{
    for (int k = 0; k < count; ++k)
        if (radios[k]->isChecked())
            return k;
    return -1;
}

} // namespace

int RelayModeFromRadios620(QRadioButton* latch, QRadioButton* momentary, QRadioButton* alarm)
{
    QRadioButton* radios[3] = { latch, momentary, alarm };
    return CheckedIndex(radios, 3);
}

void RelayModeToRadios620(int mode, QRadioButton* latch, QRadioButton* momentary, QRadioButton* alarm)
{
    QRadioButton* radios[3] = { latch, momentary, alarm };
    CheckOnly(radios, 3, mode < 0 ? -1 : (mode > 1 ? 2 : mode));
}

int RelayModeFromRadios640(QRadioButton* latch, QRadioButton* momentary, QRadioButton* alarm, QRadioButton* pulse)
{
    QRadioButton* radios[4] = { latch, momentary, alarm, pulse };
    return CheckedIndex(radios, 4);
}

void RelayModeToRadios640(
    int mode, QRadioButton* latch, QRadioButton* momentary, QRadioButton* alarm, QRadioButton* pulse)
{
    QRadioButton* radios[4] = { latch, momentary, alarm, pulse };
    CheckOnly(radios, 4, mode < 0 ? -1 : (mode > 2 ? 3 : mode));
}

// ---- Shared part of the General pages ----

TFrameFR6GeneralBase::TFrameFR6GeneralBase(TFormFerix600& owner)
    : TFrameFR6Page(owner)
{
}

QLineEdit* TFrameFR6GeneralBase::Edit(QGridLayout* grid, int row, int column, const QString& caption,
    const QString& name, const QString& hint, QString F::*field, const QString& unit)
{
    QWidget* panel = grid->parentWidget();
    auto* label = new QLabel(caption, panel);
    label->setObjectName(name + QStringLiteral("Caption"));
    auto* edit = new QLineEdit(panel);
    edit->setObjectName(name);
    edit->setToolTip(hint);
    grid->addWidget(label, row, column * 3);
    grid->addWidget(edit, row, column * 3 + 1);
    if (!unit.isEmpty()) {
        auto* unitLabel = new QLabel(unit, panel);
        unitLabel->setObjectName(name + QStringLiteral("Unit"));
        grid->addWidget(unitLabel, row, column * 3 + 2);
    }
    Edits.append({ edit, field });
    return edit;
}

QComboBox* TFrameFR6GeneralBase::Combo(QGridLayout* grid, int row, int column, const QString& caption,
    const QString& name, const QStringList& items, int F::*field)
{
    QWidget* panel = grid->parentWidget();
    if (!caption.isEmpty())
        grid->addWidget(new QLabel(caption, panel), row, column * 3);
    auto* combo = new QComboBox(panel);
    combo->setObjectName(name);
    combo->addItems(items);
    grid->addWidget(combo, row, column * 3 + 1);
    if (field)
        Combos.append({ combo, field });
    return combo;
}

TDeviceRadioGroup* TFrameFR6GeneralBase::Radios(QGridLayout* grid, int row, int column, const QString& name,
    const QString& caption, const QStringList& items, int F::*field, int columns)
{
    auto* group = new TDeviceRadioGroup(name, caption, items, grid->parentWidget(), columns);
    grid->addWidget(group, row, column * 3, 1, 3);
    RadioGroups.append({ group, field });
    return group;
}

void TFrameFR6GeneralBase::AddButtons(QGridLayout* grid, int row)
{
    ButtonUpdate = AddButton(grid, row, 0, QStringLiteral("Update Device"), QStringLiteral("ButtonUpdate"));
    ButtonChangePassword
        = AddButton(grid, row, 1, QStringLiteral("Change Password"), QStringLiteral("ButtonChangePassword"));
    connect(ButtonUpdate, &QPushButton::clicked, this, &TFrameFR6GeneralBase::ButtonUpdateClick);
    connect(ButtonChangePassword, &QPushButton::clicked, this, &TFrameFR6GeneralBase::ButtonChangePasswordClick);
}

void TFrameFR6GeneralBase::ConnectionKnown(bool network)
{
    // The password is asked for on a network, so it is not a setting there.
    ButtonChangePassword->setVisible(network);
    LabelPassword->setVisible(!network);
    EditPassword->setVisible(!network);
}

void TFrameFR6GeneralBase::LoadSettings()
{
    TFerix600Fields& f = Form();
    for (const auto& [edit, field] : Edits)
        edit->setText(f.*field);
    ComboDevBaud->setCurrentIndex(ComboDevBaud->findText(f.Baudrate, Qt::MatchExactly));
    for (const auto& [combo, field] : Combos)
        combo->setCurrentIndex(f.*field >= 0 && f.*field < combo->count() ? f.*field : -1);
    for (const auto& [group, field] : RadioGroups)
        group->SetItemIndex(f.*field);
    LoadRelays();
}

void TFrameFR6GeneralBase::StoreSettings()
{
    TFerix600Fields& f = Form();
    for (const auto& [edit, field] : Edits)
        f.*field = edit->text();
    f.Baudrate = ComboDevBaud->currentText();
    for (const auto& [combo, field] : Combos)
        f.*field = combo->currentIndex();
    for (const auto& [group, field] : RadioGroups)
        f.*field = group->ItemIndex();
    StoreRelays();
}

void TFrameFR6GeneralBase::ButtonUpdateClick()
{
    if (!Form().CheckDevicePassword())
        return;
    if (Prompts::Message(PromptIcon::Confirm, QString::fromLatin1(ConfirmCaption),
            QString::fromLatin1(SendParametersText), PromptButtons::YesNo)
        != PromptAnswer::Yes)
        return;
    StoreSettings();
    TFormFerix600Form::RunBuilder([this] { Write(); });
}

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
    QGridLayout* security = AddPanel(QStringLiteral("GroupSecurity"), QStringLiteral("Security"));
    EditPassword = Edit(security, 0, 0, QStringLiteral("Password"), QStringLiteral("EditPassword"),
        QStringLiteral("Range: 0~9999"), &F::Password);
    EditPassword->setEchoMode(QLineEdit::Password);
    LabelPassword = findChild<QLabel*>(QStringLiteral("EditPasswordCaption"));

    QGridLayout* comm = AddPanel(QStringLiteral("GroupCommunication"), QStringLiteral("Communication"));
    EditDevAddr = Edit(comm, 0, 0, QStringLiteral("Address"), QStringLiteral("EditDevAddr"),
        QStringLiteral("Range: 1~247"), &F::Address);
    new TUpDown(EditDevAddr, 1, 247, comm->parentWidget());
    ComboDevBaud = Combo(comm, 1, 0, QStringLiteral("Baud Rate"), QStringLiteral("ComboDevBaud"),
        { "1200", "2400", "4800", "9600", "19200" }, nullptr);

    QGridLayout* divider = AddPanel(QStringLiteral("GroupDivider"), QStringLiteral("Current Divider"));
    Edit(divider, 0, 0, QStringLiteral("Input I-max"), QStringLiteral("EditImax"), QStringLiteral("Range: 1~9999"),
        &F::Imax, QStringLiteral("A"));
    Edit(divider, 1, 0, QStringLiteral("Output U-max"), QStringLiteral("EditUmax"),
        QStringLiteral("Range: 1~100, 0:None"), &F::Umax);
    QGridLayout* sensor = AddPanel(QStringLiteral("GroupVSensor"), QStringLiteral("Voltage Sensor"));
    Edit(sensor, 0, 0, QStringLiteral("Input"), QStringLiteral("EditVSensorInput"), QStringLiteral("Range: 5~1500"),
        &F::VSensorInput, QStringLiteral("V"));
    Edit(sensor, 1, 0, QStringLiteral("Output"), QStringLiteral("EditVSensorOutput"), QStringLiteral("Range: 5"),
        &F::VSensorOutput, QStringLiteral("V"));

    for (int relay = 1; relay <= 2; ++relay) {
        QGridLayout* grid
            = AddPanel(QStringLiteral("GroupRO%1").arg(relay), QStringLiteral("RO%1 Output Mode").arg(relay));
        auto* group = new QButtonGroup(grid->parentWidget());
        QRadioButton** radios = relay == 1 ? RO1 : RO2;
        const char* const names[3] = { "Latch", "Momentary", "Alarm" };
        for (int k = 0; k < 3; ++k)
            radios[k] = Radio(grid, 0, k, QLatin1String(names[k]),
                QStringLiteral("RadioRO%1%2").arg(relay).arg(QLatin1String(names[k])), group);
        Edit(grid, 1, 0, QStringLiteral("On Time"), QStringLiteral("EditRO%1PulseWidth").arg(relay),
            QStringLiteral("Range: 30~5000"), relay == 1 ? &F::RO1MomentaryOnTime : &F::RO2MomentaryOnTime,
            QStringLiteral("ms"));
    }

    QGridLayout* ao = AddPanel(QStringLiteral("GroupAO"), QStringLiteral("Raw Channel of AO"));
    Combo(ao, 0, 0, QString(), QStringLiteral("ComboAO"), { "Voltage", "Current", "Watt" }, &F::AOObject);
    Edit(ao, 1, 0, QStringLiteral("Hight Limit"), QStringLiteral("EditHighLimit"),
        QStringLiteral("Range: The same as reading data"), &F::HighLimit);
    Edit(ao, 2, 0, QStringLiteral("Low Limit"), QStringLiteral("EditLowLimit"),
        QStringLiteral("Range: The same as reading data"), &F::LowLimit);

    QGridLayout* other = AddPanel(QStringLiteral("GroupOther"), QStringLiteral("Other"));
    EditLightTime = Edit(other, 0, 0, QStringLiteral("Turn On the Backlight"), QStringLiteral("EditLightTime"),
        QStringLiteral("Range: 0~120"), &F::BacklightTime, QStringLiteral("min"));
    new TUpDown(EditLightTime, 0, 120, other->parentWidget());

    QGridLayout* alarm = AddPanel(QStringLiteral("GroupAlarm"), QStringLiteral("Alarm Limit"));
    Combo(alarm, 0, 0, QStringLiteral("Alarm Channel"), QStringLiteral("ComboAlarmVar"),
        { "None", "Voltage (V)", "Current (A)", "Watt    (W)" }, &F::AlarmItems)
        ->setToolTip(QStringLiteral("Channel name and unit"));
    Combo(alarm, 1, 0, QStringLiteral("Setting"), QStringLiteral("ComboAlarmOperator"), { "  <", "  >" },
        &F::AlarmOperator);
    Edit(alarm, 2, 0, QStringLiteral("Setpoint"), QStringLiteral("EditAlarmSetpoint"),
        QStringLiteral("Range: The same as reading data"), &F::AlarmSetpoint);
    Edit(alarm, 3, 0, QStringLiteral("Delay (sec)"), QStringLiteral("EditAlarmDelay"), QStringLiteral("Range: 0~255"),
        &F::AlarmDelay);
    Combo(alarm, 4, 0, QStringLiteral("==>>"), QStringLiteral("ComboAlarmOutput"), { "RO1", "RO2", "RO1 & RO2" },
        &F::AlarmOutput);

    QGridLayout* buttons = AddPanel(QStringLiteral("PanelButtons"));
    AddButtons(buttons, 0);
    LoadSettings();
    ConnectionKnown(Form().OnNetworkConnection());
    FinishLayout();
}

void TFrameFR62_GeneralSettings::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& w)
{
    if ((start == 0x0100 && w.size() == 21) || (start == 0x0117 && w.size() == 2))
        LoadSettings();
}

void TFrameFR62_GeneralSettings::LoadRelays()
{
    RelayModeToRadios620(Form().RO1Output, RO1[0], RO1[1], RO1[2]);
    RelayModeToRadios620(Form().RO2Output, RO2[0], RO2[1], RO2[2]);
}

void TFrameFR62_GeneralSettings::StoreRelays()
{
    Form().RO1Output = RelayModeFromRadios620(RO1[0], RO1[1], RO1[2]);
    Form().RO2Output = RelayModeFromRadios620(RO2[0], RO2[1], RO2[2]);
}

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

    QGridLayout* security = AddPanel(QStringLiteral("GroupSecurity"), QStringLiteral("Security"));
    EditPassword = Edit(security, 0, 0, QStringLiteral("Password"), QStringLiteral("EditPassword"),
        QStringLiteral("Range: 0~9999"), &F::Password);
    EditPassword->setEchoMode(QLineEdit::Password);
    LabelPassword = findChild<QLabel*>(QStringLiteral("EditPasswordCaption"));

    QGridLayout* comm = AddPanel(QStringLiteral("GroupCommunication"), QStringLiteral("Communication"));
    EditDevAddr = Edit(comm, 0, 0, QStringLiteral("Address"), QStringLiteral("EditDevAddr"),
        QStringLiteral("Range: 1~247"), &F::Address);
    new TUpDown(EditDevAddr, 1, 247, comm->parentWidget());
    ComboDevBaud = Combo(comm, 1, 0, QStringLiteral("Baud Rate"), QStringLiteral("ComboDevBaud"),
        { "1200", "2400", "4800", "9600", "19200", "38400" }, nullptr);
    Radios(comm, 2, 0, QStringLiteral("RadioGroupParity"), QStringLiteral("Parity"),
        { "Even", "Odd", "None 2", "None 1" }, &F::Parity, 4);

    QGridLayout* voltage = AddPanel(QStringLiteral("GroupVoltage"), QStringLiteral("Voltage"));
    Edit(voltage, 0, 0, QStringLiteral("Rated Input"), QStringLiteral("EditVMaxInput"), QStringLiteral("Range: 5~1200"),
        &F::VMaxInput, QStringLiteral("V"));
    Radios(voltage, 1, 0, QStringLiteral("RadioGroupVSensorType"), QStringLiteral("Sensor Type"), { "0~5V", "0~4V" },
        &F::VSensorType, 2);
    QGridLayout* current = AddPanel(QStringLiteral("GroupCurrent"), QStringLiteral("Current"));
    Edit(current, 0, 0, QStringLiteral("Rated Input"), QStringLiteral("EditIMaxInput"),
        QStringLiteral("Range: 20~50000"), &F::IMaxInput, QStringLiteral("A"));
    Edit(current, 1, 0, QStringLiteral("Divider Output"), QStringLiteral("EditIDividerOutput"),
        QStringLiteral("Range: 50~100"), &F::IDividerOutput, QStringLiteral("mV"));
    Radios(current, 2, 0, QStringLiteral("RadioGroupISensorType"), QStringLiteral("Sensor Type"),
        { "0~5V/4~20mA", "0~4V/4~12~20mA" }, &F::ISensorType, 2);

    const bool from211 = Ferix600FirmwareFrom(firmware, "2.11");
    for (int relay = 1; relay <= 2; ++relay) {
        QGridLayout* grid
            = AddPanel(QStringLiteral("GroupRO%1").arg(relay), QStringLiteral("RO%1 Output Mode").arg(relay));
        auto* group = new QButtonGroup(grid->parentWidget());
        QRadioButton** radios = relay == 1 ? RO1 : RO2;
        const char* const names[4] = { "Latch", "Momentary", "Alarm", "Energy Pulse" };
        for (int k = 0; k < 4; ++k)
            radios[k] = Radio(grid, 0, k, QLatin1String(names[k]),
                QStringLiteral("RadioRO%1%2").arg(relay).arg(QString::fromLatin1(names[k]).remove(' ')), group);
        const bool one = relay == 1;
        Edit(grid, 1, 0, QStringLiteral("On Time"), QStringLiteral("EditRO%1PulseWidth").arg(relay),
            QStringLiteral("Range: 300~5000"), one ? &F::RO1MomentaryOnTime : &F::RO2MomentaryOnTime,
            QStringLiteral("ms"));
        QComboBox* object = Combo(grid, 2, 0, QString(), QStringLiteral("ComboRO%1OutputObject").arg(relay),
            { "None", "E_imp", "E_exp", "E_total" }, one ? &F::RO1OutputObject : &F::RO2OutputObject);
        QLineEdit* width = Edit(grid, 3, 0, QStringLiteral("Pulse Width"),
            QStringLiteral("EditRO%1DOPulseWidth").arg(relay), QStringLiteral("Range: 20~1000"),
            one ? &F::RO1DOPulseWidth : &F::RO2DOPulseWidth, QStringLiteral("ms"));
        QLineEdit* constant = Edit(grid, 4, 0, QStringLiteral("Pulse Constant"),
            QStringLiteral("EditRO%1DOPulseConst").arg(relay), QStringLiteral("Range: 1~60000"),
            one ? &F::RO1DOPulseConst : &F::RO2DOPulseConst, QStringLiteral("/kWh"));
        if (!from211) {
            radios[3]->hide();
            object->hide();
            for (QLineEdit* edit : { width, constant }) {
                edit->hide();
                findChild<QLabel*>(edit->objectName() + QStringLiteral("Caption"))->hide();
                findChild<QLabel*>(edit->objectName() + QStringLiteral("Unit"))->hide();
            }
        }
    }

    QGridLayout* alarm = AddPanel(QStringLiteral("GroupROAlarm"), QStringLiteral("RO Alarm Limit"));
    for (int relay = 1; relay <= 2; ++relay) {
        const bool one = relay == 1;
        const int row = (relay - 1) * 4;
        Combo(alarm, row, 0, QStringLiteral("RO%1 Alarm Channel").arg(relay),
            QStringLiteral("ComboRO%1AlarmVar").arg(relay), { "None", "Voltage (V)", "Current (A)", "Watt   (kW)" },
            one ? &F::RO1AlarmVar : &F::RO2AlarmVar)
            ->setToolTip(QStringLiteral("Channel name and unit"));
        Combo(alarm, row + 1, 0, QStringLiteral("Setting"), QStringLiteral("ComboRO%1AlarmOperator").arg(relay),
            { "  <", "  >" }, one ? &F::RO1AlarmOperator : &F::RO2AlarmOperator);
        Edit(alarm, row + 2, 0, QStringLiteral("Setpoint"), QStringLiteral("EditRO%1AlarmSetpoint").arg(relay),
            QStringLiteral("Range: The same as reading data"), one ? &F::RO1AlarmSetpoint : &F::RO2AlarmSetpoint);
        Edit(alarm, row + 3, 0, QStringLiteral("Delay (sec)"), QStringLiteral("EditRO%1AlarmDelay").arg(relay),
            QStringLiteral("Range: 0~255"), one ? &F::RO1AlarmDelay : &F::RO2AlarmDelay);
    }
    TDeviceRadioGroup* di1 = Radios(alarm, 8, 0, QStringLiteral("RadioGroupDI1Type"), QStringLiteral("DI 1 Type"),
        { "State", "Counter" }, &F::DI1Type, 2);
    TDeviceRadioGroup* di2 = Radios(alarm, 9, 0, QStringLiteral("RadioGroupDI2Type"), QStringLiteral("DI 2 Type"),
        { "State", "Counter" }, &F::DI2Type, 2);
    if (!Ferix600FirmwareFrom(firmware, "2.01")) {
        di1->hide();
        di2->hide();
    }

    for (int n = 1; n <= 2; ++n) {
        const bool one = n == 1;
        QGridLayout* ao = AddPanel(QStringLiteral("GroupAO%1").arg(n), QStringLiteral("Raw Channel of AO%1").arg(n));
        Combo(ao, 0, 0, QString(), QStringLiteral("ComboAO%1Channel").arg(n), { "Voltage", "Current", "Watt" },
            one ? &F::AO1Channel : &F::AO2Channel);
        Combo(ao, 1, 0, QString(), QStringLiteral("ComboAO%1HLOpt").arg(n), { " +", " -", " +-" },
            one ? &F::AO1HLOpt : &F::AO2HLOpt);
        Edit(ao, 1, 1, QStringLiteral("Hight Limit"), QStringLiteral("EditAO%1HighLimit").arg(n),
            QStringLiteral("Range: 0~100"), one ? &F::AO1HighLimit : &F::AO2HighLimit, QStringLiteral("%"));
        Combo(ao, 2, 0, QString(), QStringLiteral("ComboAO%1LLOpt").arg(n), { " +", " -", " +-" },
            one ? &F::AO1LLOpt : &F::AO2LLOpt);
        Edit(ao, 2, 1, QStringLiteral("Low Limit"), QStringLiteral("EditAO%1LowLimit").arg(n),
            QStringLiteral("Range: 0~100"), one ? &F::AO1LowLimit : &F::AO2LowLimit, QStringLiteral("%"));
    }

    QGridLayout* other = AddPanel(QStringLiteral("GroupOther"), QStringLiteral("Other"));
    EditLightTime = Edit(other, 0, 0, QStringLiteral("Backlight Adjustment"), QStringLiteral("EditLightTime"),
        QStringLiteral("Range: 1~5"), &F::BacklightTime);
    new TUpDown(EditLightTime, 1, 5, other->parentWidget());
    QGridLayout* ai = AddPanel(QStringLiteral("GroupAIType"));
    ComboAIType = Combo(ai, 0, 0, QStringLiteral("AI Type:"), QStringLiteral("ComboAIType"), {}, &F::AIType);
    if (!Ferix600FirmwareFrom(firmware, "2.20"))
        ai->parentWidget()->hide();

    QGridLayout* buttons = AddPanel(QStringLiteral("PanelButtons"));
    AddButtons(buttons, 0);
    LoadSettings();
    ConnectionKnown(Form().OnNetworkConnection());
    FinishLayout();
}

void TFrameFR64_GeneralSettings::LoadSettings()
{
    const bool milliamps = Form().AiHardwareType == 1;
    ComboAIType->clear();
    ComboAIType->addItems(milliamps ? QStringList { "4~20mA", "0~20mA" } : QStringList { "0~5V", "1~5V" });
    TFrameFR6GeneralBase::LoadSettings();
}

void TFrameFR64_GeneralSettings::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& w)
{
    const int n = static_cast<int>(w.size());
    if ((start == 0x0100 && n == 34) || ((start == 0x0125 || start == 0x0130) && n == 1) || (start == 0x012A && n == 6))
        LoadSettings();
}

void TFrameFR64_GeneralSettings::LoadRelays()
{
    RelayModeToRadios640(Form().RO1Output, RO1[0], RO1[1], RO1[2], RO1[3]);
    RelayModeToRadios640(Form().RO2Output, RO2[0], RO2[1], RO2[2], RO2[3]);
}

void TFrameFR64_GeneralSettings::StoreRelays()
{
    Form().RO1Output = RelayModeFromRadios640(RO1[0], RO1[1], RO1[2], RO1[3]);
    Form().RO2Output = RelayModeFromRadios640(RO2[0], RO2[1], RO2[2], RO2[3]);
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
    setObjectName(QStringLiteral("FormFR6_Changepassword"));
}

void TFormFR6_Changepassword::QueuePasswordWrite(std::uint16_t password)
{
    Form.CommandQueue += QStringLiteral("01,10,01,00,00,01,02") + WordHexFields(password);
    Form.CommandQueue += Form.Group() == 1 ? QStringLiteral("01,03,01,00,00,22") : QStringLiteral("01,03,01,00,00,15");
    Form.PendingDeviceAddress = Form.DeviceAddress;
}
