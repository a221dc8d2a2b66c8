/*
 * Builds two device settings pages and a change-password dialog, all working on the fields and
 * command queue of one shared form. Each page creates its widgets in the constructor and ends by
 * loading the form's current settings into them, so later edits live only in the widgets. Update
 * Device asks for confirmation, then hands StagedPageUpdate two steps: one copies the widgets into
 * the form's fields, the other has the form write those fields. The dialog bypasses the fields and
 * queues its own requests. For most lists and radio pairs the position of the choice is the stored
 * value, so the order of items matters.
 */
#include "frmQC_Settings.h"

#include "Prompts.h"
#include "cstQuorva.h"
#include "frmDeviceSettingsPage.h"
#include "frmQuorvaForm.h"
#include "glbMain.h"
#include "glbQuorvaFormat.h"
#include "glbQuorvaWrites.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const char* const SendQuestion = "Are you sure you want to send these parameters to the device?";
// The position in this array is the number kept in DO1Output and DO2Output: "None" is 0 and
// "Ep_total" is 5. Inserting or reordering names changes what a stored number means.
const char* const DOOutputs[]
    = { "None", "Ep_imp", "Ep_exp", "Eq_imp", "Eq_exp", "Ep_total", "Ep_net", "Eq_total", "Eq_net" };

using DeviceSettingsLayout::Texts;

// Edit and Combo cast the box's layout to QFormLayout without a check, so the boxes they get must
// come from here.
QGroupBox* Group(QWidget* parent, QGridLayout* grid, const char* name, const char* caption, int row, int column)
{
    auto* box = new QGroupBox(QString::fromLatin1(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    // Constructing the layout with the box as its parent installs it, so no pointer has to be
    // kept.
    new QFormLayout(box);
    grid->addWidget(box, row, column);
    return box;
}

// An edit with its unit and, when `upDown` names one, up and down arrows stepping it within [min, max].
QLineEdit* Edit(QGroupBox* box, const char* name, const char* caption, const char* unit, const char* hint,
    const char* upDown = nullptr, int min = 0, int max = 0)
{
    // The hint serves twice: as the tooltip and as the source of the range text that sets the
    // edit's width. The min and max arguments go only to the arrows.
    auto* edit = new QLineEdit(box);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setToolTip(QString::fromLatin1(hint));
    // Room for the widest number of its range at any text size: a squeezed edit shows "000" of 1000.
    if (const QString widest = DeviceSettingsLayout::WidestRangeText(edit->toolTip()); !widest.isEmpty())
        TFrameDevicePage::FitToWidestText(edit, widest);
    // With no unit and no arrows the edit itself becomes the form row's field; otherwise a wrapper
    // widget does. The unit is dereferenced, so "no unit" must be passed as an empty string and
    // not as null.
    QWidget* field = edit;
    if (*unit || upDown) {
        field = new QWidget(box);
        auto* row = new QHBoxLayout(field);
        // Without this the wrapper's own margins would indent the edit against rows that have no
        // wrapper.
        row->setContentsMargins(0, 0, 0, 0);
        if (upDown)
            row->addLayout(DeviceSettingsLayout::UpDownPair(
                edit, new TDeviceUpDown(QString::fromLatin1(upDown), edit, min, max, field)));
        else
            row->addWidget(edit);
        if (*unit)
            row->addWidget(new QLabel(QString::fromLatin1(unit), field));
    }
    static_cast<QFormLayout*>(box->layout())->addRow(QString::fromLatin1(caption), field);
    return edit;
}

// Returns the combo itself even when a unit puts it inside a wrapper, so callers can load and
// store it directly.
QComboBox* Combo(QGroupBox* box, const char* name, const char* caption, const QStringList& items, const char* unit = "")
{
    auto* combo = new QComboBox(box);
    combo->setObjectName(QString::fromLatin1(name));
    combo->addItems(items);
    QWidget* field = combo;
    if (*unit) {
        // The unit on the row of its value, as an edit's.
        field = new QWidget(box);
        auto* row = new QHBoxLayout(field);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(combo);
        row->addWidget(new QLabel(QString::fromLatin1(unit), field));
    }
    static_cast<QFormLayout*>(box->layout())->addRow(QString::fromLatin1(caption), field);
    return combo;
}

// A pair of radio buttons as one choice: 0 the first, 1 the second, a negative value neither; a
// value past them is the meter's own, shown in the box's title with neither chosen.
void SetRadioPairIndex(const std::array<QRadioButton*, 2>& pair, int index)
{
    // A negative index skips the call, so the buttons stay as they were, which on a newly built
    // page means neither is chosen. The cast needs the radio buttons to be direct children of
    // their group box.
    if (index >= 0)
        ShowRadioIndex(*static_cast<QGroupBox*>(pair[0]->parentWidget()), { pair[0], pair[1] }, index);
}

int RadioPairIndex(const std::array<QRadioButton*, 2>& pair)
{
    return RadioIndex({ pair[0], pair[1] });
}

} // namespace

// ---- General ----

TFrameQC_BaseSettings::TFrameQC_BaseSettings(const TQuorvaPageOwner& owner)
    : TFrameQuorvaPage(owner)
{
    setObjectName(QStringLiteral("FrameQC_BaseSettings"));
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelBaseSettings"));
    auto* grid = new QGridLayout(panel);
    // The cast relies on the base page having a vertical box layout. Top alignment keeps the panel
    // at its own height instead of stretching it over the page.
    static_cast<QVBoxLayout*>(layout())->addWidget(panel, 0, Qt::AlignTop);

    QGroupBox* comm = Group(panel, grid, "GroupComm", "Communication", 0, 0);
    EditAddress = Edit(comm, "EditAddress", "Address", "", "Range: 1~247", "UpDownAddress", 1, 247);
    EditAddress->setText(QStringLiteral("1"));
    // The baud rate is loaded and stored by its text, not its position, so this list can be
    // reordered or extended without changing the meaning of a stored value.
    ComboBaudrate = Combo(
        comm, "ComboBaudrate", "Baud Rate", Texts({ "600", "1200", "2400", "4800", "9600", "19200", "38400" }), "bps");

    QGroupBox* wiring = Group(panel, grid, "GroupWiring", "Wiring", 1, 0);
    // These two lists are stored by position, and the current list is not in numeric order: 3CT is
    // 0, 1CT is 1 and 2CT is 2.
    ComboVoltage = Combo(wiring, "ComboVoltage", "Voltage", Texts({ "3LN", "2LN", "2LL" }));
    ComboCurrent = Combo(wiring, "ComboCurrent", "Current", Texts({ "3CT", "1CT", "2CT" }));

    QGroupBox* ratios = Group(panel, grid, "GroupRatios", "PT and CT Ratios", 2, 0);
    EditPT1 = Edit(ratios, "EditPT1", "PT1", "V", "Range: 100~500000");
    EditPT2 = Edit(ratios, "EditPT2", "PT2", "V", "Range: 100~400");
    EditCT1 = Edit(ratios, "EditCT1", "CT1", "A", "Range: 5~10000");

    QGroupBox* security = Group(panel, grid, "GroupSecurity", "Security", 3, 0);
    EditPassword = Edit(security, "EditPassword", "Password", "", "Range: 0~9999");
    EditPassword->setEchoMode(QLineEdit::Password);
    EditPassword->setMaxLength(4);
    // The label is found because the password edit has no unit or arrows and so is the row's field
    // itself. With a wrapper around it, labelForField would return null, which the visibility code
    // below tolerates by leaving the label alone.
    LabelPassword = qobject_cast<QLabel*>(static_cast<QFormLayout*>(security->layout())->labelForField(EditPassword));
    ButtonChangePassword = new QPushButton(QStringLiteral("Change Password"), security);
    ButtonChangePassword->setObjectName(QStringLiteral("ButtonChangePassword"));
    static_cast<QFormLayout*>(security->layout())->addRow(ButtonChangePassword);

    QGroupBox* other = Group(panel, grid, "GroupOther", "Other", 4, 0);
    EditBacklight
        = Edit(other, "EditBacklight", "Turn On the Backlight", "min", "Range: 0~120", "UpDownBacklight", 0, 120);
    EditBacklight->setText(QStringLiteral("0"));
    GroupDemand = Group(panel, grid, "GroupDemand", "Demand", 5, 0);
    EditDemandWnd = Edit(
        GroupDemand, "EditDemandWnd", "Averaging Interval Window", "min", "Range: 1~30", "UpDownDemandWnd", 1, 30);
    EditDemandWnd->setText(QStringLiteral("1"));

    QGroupBox* pulse = Group(panel, grid, "GroupDOPulse", "DO Energy Pulse Mode", 0, 1);
    QStringList outputs;
    for (const char* o : DOOutputs)
        outputs += QString::fromLatin1(o);
    // Both outputs offer the same names, so one number means the same for either of them.
    ComboDO1 = Combo(pulse, "ComboDO1", "DO 1 Output", outputs);
    ComboDO2 = Combo(pulse, "ComboDO2", "DO 2 Output", outputs);
    EditPulseWidth = Edit(pulse, "EditPulseWidth", "Pulse Width", "ms", "Range: 20~1000");
    // The number counts tenths, as the unit says: 25 reads as 2.5 kWh or kvarh per pulse.
    EditPulseConst = Edit(pulse, "EditPulseConst", "1 Pulse =", "* 0.1kWh/kvarh", "Range: 1~6000");

    QGroupBox* doType = Group(panel, grid, "RadioGroupDOType", "DO Type", 1, 1);
    // Qt makes radio buttons with the same parent exclusive, so each choice on this page needs a
    // group box of its own. Energy comes first and stands for 0 in DOWorking, Alarm for 1.
    RadioDOEnergy = new QRadioButton(QStringLiteral("Energy Pulse"), doType);
    RadioDOEnergy->setObjectName(QStringLiteral("RadioDOEnergy"));
    RadioDOAlarm = new QRadioButton(QStringLiteral("Alarm"), doType);
    RadioDOAlarm->setObjectName(QStringLiteral("RadioDOAlarm"));
    static_cast<QFormLayout*>(doType->layout())->addRow(RadioDOEnergy);
    static_cast<QFormLayout*>(doType->layout())->addRow(RadioDOAlarm);

    // Builds one relay's group in the right-hand column: it fills the caller's radio pair, Latch
    // as 0 and Momentary as 1, and returns the on-time edit. It captures the constructor's locals
    // by reference, so it must not outlive the constructor.
    const auto relay
        = [&](const char* name, const char* caption, int row, std::array<QRadioButton*, 2>& radios, const char* edit) {
              QGroupBox* box = Group(panel, grid, name, caption, row, 1);
              radios[0] = new QRadioButton(QStringLiteral("Latch"), box);
              radios[1] = new QRadioButton(QStringLiteral("Momentary"), box);
              // The group's name is the prefix that keeps the two relays' buttons apart, as in
              // "GroupRO1Latch" and "GroupRO2Latch".
              radios[0]->setObjectName(QStringLiteral("%1Latch").arg(QLatin1String(name)));
              radios[1]->setObjectName(QStringLiteral("%1Momentary").arg(QLatin1String(name)));
              static_cast<QFormLayout*>(box->layout())->addRow(radios[0], radios[1]);
              return Edit(box, edit, "On Time", "ms", "Range: 50~3000");
          };
    EditRO1OnTime = relay("GroupRO1", "RO1 Output Mode", 2, RadioRO1, "EditRO1OnTime");
    EditRO2OnTime = relay("GroupRO2", "RO2 Output Mode", 3, RadioRO2, "EditRO2OnTime");

    ButtonSetBaseSettings = new QPushButton(QStringLiteral("Update Device"), panel);
    ButtonSetBaseSettings->setObjectName(QStringLiteral("ButtonSetBaseSettings"));
    grid->addWidget(ButtonSetBaseSettings, 5, 1, Qt::AlignRight);
    connect(ButtonSetBaseSettings, &QPushButton::clicked, this, &TFrameQC_BaseSettings::ButtonSetBaseSettingsClick);
    connect(ButtonChangePassword, &QPushButton::clicked, this, &TFrameQC_BaseSettings::ButtonChangePasswordClick);
    AddWidthReference();
    TFrameDevicePage::CapToDesignWidth(panel);

    // Must follow the creation of all the widgets, since it dereferences each of them. Being
    // called from the constructor, it runs this class's own version even if a subclass overrides
    // it.
    LoadSettings();
    // Either the button or the password edit with its label is shown, never both. The hidden edit
    // is still loaded and stored, so an update carries the form's password through unchanged.
    const bool network = Form().OnNetworkConnection();
    ButtonChangePassword->setVisible(network);
    EditPassword->setVisible(!network);
    if (LabelPassword)
        LabelPassword->setVisible(!network);
    // Hiding the group does not take its edit out of loading and storing, so the interval keeps
    // its value on other models.
    GroupDemand->setVisible(Form().ModelIndex == 1);
}

void TFrameQC_BaseSettings::LoadSettings()
{
    // Overwrites what the widgets hold, including edits that were not sent yet.
    const TQuorvaGeneralSettings& g = Form().GeneralSettings;
    EditPassword->setText(g.Password);
    EditAddress->setText(g.Address);
    EditPT1->setText(g.PT1);
    EditPT2->setText(g.PT2);
    EditCT1->setText(g.CT1);
    EditPulseWidth->setText(g.PulseWidth);
    EditPulseConst->setText(g.PulseConst);
    EditRO1OnTime->setText(g.RO1OnTime);
    EditRO2OnTime->setText(g.RO2OnTime);
    EditBacklight->setText(g.BacklightTime);
    EditDemandWnd->setText(g.DemandWndInterval);
    ShowListText(ComboBaudrate, g.Baudrate);
    ShowListIndex(ComboVoltage, g.VoltageWiring);
    ShowListIndex(ComboCurrent, g.CurrentWiring);
    ShowListIndex(ComboDO1, g.DO1Output);
    ShowListIndex(ComboDO2, g.DO2Output);
    // The same guard as in SetRadioPairIndex: a negative value leaves the buttons untouched, while
    // 1 selects Alarm.
    if (g.DOWorking >= 0)
        ShowRadioIndex(
            *static_cast<QGroupBox*>(RadioDOEnergy->parentWidget()), { RadioDOEnergy, RadioDOAlarm }, g.DOWorking);
    SetRadioPairIndex(RadioRO1, g.RO1Output);
    SetRadioPairIndex(RadioRO2, g.RO2Output);
}

void TFrameQC_BaseSettings::StoreSettings()
{
    // The mirror of LoadSettings, so a field added to one belongs in the other too. Edits are
    // copied as text, with no conversion to numbers here.
    TQuorvaGeneralSettings& g = Form().GeneralSettings;
    g.Password = EditPassword->text();
    g.Address = EditAddress->text();
    g.PT1 = EditPT1->text();
    g.PT2 = EditPT2->text();
    g.CT1 = EditCT1->text();
    g.PulseWidth = EditPulseWidth->text();
    g.PulseConst = EditPulseConst->text();
    g.RO1OnTime = EditRO1OnTime->text();
    g.RO2OnTime = EditRO2OnTime->text();
    g.BacklightTime = EditBacklight->text();
    g.DemandWndInterval = EditDemandWnd->text();
    // A list without a choice keeps the meter's value, which has no item.
    StoreListText(ComboBaudrate, g.Baudrate);
    // Qt reports -1 as the current index of a combo without a choice, so the result is passed
    // through StoreListIndex instead of being assigned directly.
    StoreListIndex(ComboVoltage->currentIndex(), g.VoltageWiring);
    StoreListIndex(ComboCurrent->currentIndex(), g.CurrentWiring);
    StoreListIndex(ComboDO1->currentIndex(), g.DO1Output);
    StoreListIndex(ComboDO2->currentIndex(), g.DO2Output);
    StoreListIndex(RadioIndex({ RadioDOEnergy, RadioDOAlarm }), g.DOWorking);
    StoreListIndex(RadioPairIndex(RadioRO1), g.RO1Output);
    StoreListIndex(RadioPairIndex(RadioRO2), g.RO2Output);
}

void TFrameQC_BaseSettings::UpdatePageEnabling(bool running)
{
    // Only the buttons that lead to a write follow the running state; the edits and lists stay
    // usable.
    ButtonSetBaseSettings->setEnabled(running);
    ButtonChangePassword->setEnabled(running);
}

void TFrameQC_BaseSettings::ButtonSetBaseSettingsClick()
{
    // Declining returns before anything is stored, so the form's fields keep their old values and
    // the edits remain on the page.
    if (!Confirmed(QString::fromLatin1(SendQuestion)))
        return;
    TFormQuorvaForm& form = Form();
    // Storing and writing are passed as separate steps because the write takes its values from the
    // form, not from the widgets. The cast yields a reference to the form's own fields, not a
    // copy.
    StagedPageUpdate(static_cast<TQuorvaFields&>(form), form.CommandQueue, [this] { StoreSettings(); },
        [&form] { form.WriteGeneralSettings(); });
}

void TFrameQC_BaseSettings::ButtonChangePasswordClick()
{
    // The dialog lives on the stack and is destroyed when this method returns, before its parent
    // page could delete it.
    TFormQCChangePassword dialog(Form(), this);
    Prompts::ShowModal(dialog);
}

// ---- Alarm ----

TFrameQC_AlarmSettings::TFrameQC_AlarmSettings(const TQuorvaPageOwner& owner)
    : TFrameQuorvaPage(owner)
{
    setObjectName(QStringLiteral("FrameQC_AlarmSettings"));
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelAlarmSettings"));
    auto* grid = new QGridLayout(panel);
    // Headings over narrow lists ("Limit" over the condition) stand apart at every text size.
    grid->setHorizontalSpacing(12);
    static_cast<QVBoxLayout*>(layout())->addWidget(panel, 0, Qt::AlignTop);
    // One heading per grid column. The last is empty because "Setting" stands over both the DO1
    // and DO2 boxes.
    const char* const headings[] = { "ID", "Enable", "Alarm Channel", "Limit", "Setpoint", "==>>", "Setting", "" };
    for (int c = 0; c < 8; ++c)
        grid->addWidget(new QLabel(QString::fromLatin1(headings[c]), panel), 0, c);
    // Built in item order without gaps, because the position in the list is what a rule keeps in
    // Items. All nine rows share these texts.
    QStringList channels;
    for (int item = 0; item < Quorva::AlarmItemCount; ++item)
        channels += Quorva::AlarmItemName(item) + Quorva::AlarmItemListSuffix(item);
    for (int n = 0; n < 9; ++n) {
        TRuleRow& row = Rows[static_cast<std::size_t>(n)];
        // Rules are counted from 0 in the arrays but from 1 on screen and in object names: n = 0
        // gives "#1", "CheckEnable1" and grid row 1, below the headings.
        const QString id = QString::number(n + 1);
        grid->addWidget(new QLabel(QStringLiteral("#") + id, panel), n + 1, 0);
        row.Enable = new QCheckBox(panel);
        row.Enable->setObjectName(QStringLiteral("CheckEnable") + id);
        row.Channel = new QComboBox(panel);
        row.Channel->setObjectName(QStringLiteral("ComboChannel") + id);
        row.Channel->addItems(channels);
        row.Condition = new QComboBox(panel);
        row.Condition->setObjectName(QStringLiteral("ComboCondition") + id);
        // The position is the stored operator: 0 for below the setpoint, 1 for above it.
        row.Condition->addItems({ QStringLiteral("  <"), QStringLiteral("  >") });
        row.Setpoint = new QLineEdit(panel);
        row.Setpoint->setObjectName(QStringLiteral("EditSetpoint") + id);
        row.Setpoint->setToolTip(QStringLiteral("Please input Setpoint value for the Alarm Channel!"));
        row.ToDO1 = new QCheckBox(QStringLiteral("DO1"), panel);
        row.ToDO1->setObjectName(QStringLiteral("CheckDO1_") + id);
        row.ToDO2 = new QCheckBox(QStringLiteral("DO2"), panel);
        row.ToDO2->setObjectName(QStringLiteral("CheckDO2_") + id);
        grid->addWidget(row.Enable, n + 1, 1);
        grid->addWidget(row.Channel, n + 1, 2);
        grid->addWidget(row.Condition, n + 1, 3);
        grid->addWidget(row.Setpoint, n + 1, 4);
        grid->addWidget(new QLabel(QStringLiteral("==>>"), panel), n + 1, 5);
        grid->addWidget(row.ToDO1, n + 1, 6);
        grid->addWidget(row.ToDO2, n + 1, 7);
    }
    ComboDelay = new QComboBox(panel);
    ComboDelay->setObjectName(QStringLiteral("ComboDelay"));
    // The setting holds the position, not the milliseconds: position 10 shows 3000, and the last
    // one, 255, shows 76500. Changing the factor would change only the text shown, not the number
    // stored.
    for (int i = 0; i < 256; ++i)
        ComboDelay->addItem(QString::number(i * 300));
    grid->addWidget(new QLabel(QStringLiteral("Alarm Delay"), panel), 10, 0, 1, 2);
    grid->addWidget(ComboDelay, 10, 2);
    grid->addWidget(new QLabel(QStringLiteral("ms"), panel), 10, 3);
    ButtonSetAlarmSettings = new QPushButton(QStringLiteral("Update Device"), panel);
    ButtonSetAlarmSettings->setObjectName(QStringLiteral("ButtonSetAlarmSettings"));
    grid->addWidget(ButtonSetAlarmSettings, 10, 6, 1, 2);
    connect(ButtonSetAlarmSettings, &QPushButton::clicked, this, &TFrameQC_AlarmSettings::ButtonSetAlarmSettingsClick);
    MarkWrappingRows(panel);
    AddWidthReference();
    TFrameDevicePage::CapToDesignWidth(panel);
    // Comes last because it walks through all nine rows and the delay list, whose pointers are
    // null until created above.
    LoadSettings();
}

void TFrameQC_AlarmSettings::LoadSettings()
{
    // Row n shows rule n, so the fixed count of nine must match both the page's rows and the
    // form's rules.
    const TQuorvaAlarmSettings& a = Form().AlarmSettings;
    for (int n = 0; n < 9; ++n) {
        const TRuleRow& row = Rows[static_cast<std::size_t>(n)];
        const TQuorvaAlarmRule& rule = a.Rules[static_cast<std::size_t>(n)];
        row.Enable->setChecked(rule.Enabled);
        ShowListIndex(row.Channel, rule.Items);
        ShowListIndex(row.Condition, rule.Operator);
        row.Setpoint->setText(rule.TargetValue);
        row.ToDO1->setChecked(rule.ToDO1);
        row.ToDO2->setChecked(rule.ToDO2);
    }
    ShowListIndex(ComboDelay, a.AlarmDelay);
}

void TFrameQC_AlarmSettings::StoreSettings()
{
    // Every rule is stored, enabled or not, so a switched-off rule keeps its channel, condition
    // and setpoint.
    TQuorvaAlarmSettings& a = Form().AlarmSettings;
    for (int n = 0; n < 9; ++n) {
        const TRuleRow& row = Rows[static_cast<std::size_t>(n)];
        TQuorvaAlarmRule& rule = a.Rules[static_cast<std::size_t>(n)];
        rule.Enabled = row.Enable->isChecked();
        StoreListIndex(row.Channel->currentIndex(), rule.Items);
        StoreListIndex(row.Condition->currentIndex(), rule.Operator);
        rule.TargetValue = row.Setpoint->text();
        rule.ToDO1 = row.ToDO1->isChecked();
        rule.ToDO2 = row.ToDO2->isChecked();
    }
    // Stores the list position, so a choice of 3000 ms goes in as 10.
    StoreListIndex(ComboDelay->currentIndex(), a.AlarmDelay);
}

void TFrameQC_AlarmSettings::UpdatePageEnabling(bool running)
{
    ButtonSetAlarmSettings->setEnabled(running);
}

void TFrameQC_AlarmSettings::ButtonSetAlarmSettingsClick()
{
    if (!Confirmed(QString::fromLatin1(SendQuestion)))
        return;
    // The same two-step update as on the General page, but with the alarm fields and their own
    // write. The steps use this page and the form by pointer and reference, so both must still
    // exist when they run.
    TFormQuorvaForm& form = Form();
    StagedPageUpdate(static_cast<TQuorvaFields&>(form), form.CommandQueue, [this] { StoreSettings(); },
        [&form] { form.WriteAlarmSettings(); });
}

// ---- Change password ----

TFormQCChangePassword::TFormQCChangePassword(TFormQuorvaForm& form, QWidget* parent)
    : TFormChangePassword(parent, form)
    , Form(form)
{
    setObjectName(QStringLiteral("FormQCChangePassword"));
    setWindowTitle(QStringLiteral("Change Password"));
}

void TFormQCChangePassword::QueuePasswordWrite(std::uint16_t password)
{
    // Uses the form's own queue, the one the pages' updates also go through. The password arrives
    // here as a number and is not put into GeneralSettings by this method.
    Form.CommandQueue << Quorva::PasswordRequests(password);
    // A single-register write at 0x0100 carries no address: the device keeps its own.
    Form.PendingDeviceAddress = Form.DeviceAddress;
}
