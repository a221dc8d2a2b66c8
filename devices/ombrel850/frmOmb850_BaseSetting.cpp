/*
 * Builds the General settings page in its constructor, group by group, and then trims it to the
 * model and firmware held by the form. LoadSettings copies the form's GeneralSettings and
 * GeneralSettingsSeals into the controls and StoreSettings copies them back, so the form holds the
 * data and the page only edits it. A register reply that matches an entry in Blocks leads to
 * another LoadSettings, and the two buttons start a write through the form or open the password
 * dialog. Controls hidden for a model still exist and still take part in loading and storing.
 */
#include "frmOmb850_BaseSetting.h"

#include "Prompts.h"
#include "frmDeviceLogic.h"
#include "frmDeviceSettingsPage.h"
#include "frmOmb850_ChangePassword.h"
#include "frmOmbrel850Form.h"
#include "glbMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <span>

namespace {

// The position in the list is the stored value, as LoadSettings and StoreSettings pass indexes for
// parity: "None2" is 2 and "None1" is 3. Reordering the items would change the meaning of stored
// settings.
const QStringList Parities = { "Even", "Odd", "None2", "None1" };
// Baud rates are loaded and stored by their text, not by position, so this wording has to agree
// with the strings in the form's Baudrate1 and Baudrate2.
const QStringList BaudRates = { "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200" };
// Index 1, the rolling window, is tested by number in ComboDemandAlgorithmicChange, so the order
// matters there as well as in the stored setting.
const QStringList DemandTypes
    = { "Sliding Window Demand", "Rolling Window Demand", "Fixed Window Demand", "Thermal Demand" };
const QStringList TriggerConditions = { "Do not trigger", "Rising", "Falling", "Changing Trigger " };

// The 31 pulse channels of a DO; the item index is what the meter gets.
QStringList PulseChannels()
{
    // "None" takes index 0, which makes channel 101 index 1 and channel 118 index 18.
    QStringList items { QStringLiteral("None") };
    for (int n = 101; n <= 118; ++n)
        items += QStringLiteral("Ep_a (CH%1)").arg(n);
    // Both %1 places take the same number, so n = 1 gives "Ep (CH301/201)" at index 19 and n = 6
    // gives "Ep (CH306/206)" at index 24.
    for (int n = 1; n <= 6; ++n)
        items += QStringLiteral("Ep (CH30%1/20%1)").arg(n);
    // These take indexes 25 to 30. The two indications stand last so that the constructor can
    // remove them for model index 0-1 without moving the index of another item.
    items += { "Ep (Incoming)", "Ep_a (Incoming)", "Ep_b (Incoming)", "Ep_c (Incoming)", "Demand Indication",
        "Second Indication" };
    return items;
}

QStringList DiNames(int count)
{
    QStringList items;
    for (int n = 1; n <= count; ++n)
        items += QStringLiteral("DI%1").arg(n);
    return items;
}

// The page's blocks, each reloading the page when it arrives whole.
constexpr std::pair<std::uint16_t, int> Blocks[]
    = { { 0x0800, 15 }, { 0x0831, 6 }, { 0x083A, 1 }, { 0x0887, 1 }, { 0x08AF, 1 }, { 0x08B1, 8 } };

// An empty name leaves the object name unset. A caption that HideRow has to find later must be
// given one.
QLabel* Caption(const QString& text, QWidget* parent, const QString& name = {})
{
    auto* label = new QLabel(text, parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

QLineEdit* Edit(const QString& name, const QString& hint, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setToolTip(hint);
    return edit;
}

QComboBox* Combo(const QString& name, const QStringList& items, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->addItems(items);
    return combo;
}

// The new box becomes a child of the widget that owns the grid, so the grid must already be
// installed on a panel. Row relies on the box having the QGridLayout made here.
QGroupBox* Group(const QString& name, const QString& caption, QGridLayout* grid, int row, int column)
{
    auto* group = new QGroupBox(caption, grid->parentWidget());
    group->setObjectName(name);
    auto* inner = new QGridLayout(group);
    inner->setContentsMargins(6, 4, 6, 4);
    inner->setVerticalSpacing(2);
    grid->addWidget(group, row, column);
    return group;
}

// A caption, a control and an optional unit in the next row of a group.
void Row(QGroupBox* group, const QString& caption, QWidget* control, const QString& unit = {},
    const QString& captionName = {})
{
    // The cast is unchecked and holds because Group gives its boxes a QGridLayout; a box with
    // another layout must not be passed in.
    auto* grid = static_cast<QGridLayout*>(group->layout());
    const int row = DeviceSettingsLayout::NextRow(grid);
    grid->addWidget(Caption(caption, group, captionName), row, 0);
    grid->addWidget(control, row, 1);
    if (!unit.isEmpty())
        grid->addWidget(Caption(unit, group), row, 2);
}

// Up and down arrows after an edit of a row, going round at the ends of the range.
TDeviceUpDown* WrappingUpDown(const QString& name, QLineEdit* edit, int min, int max)
{
    return DeviceSettingsLayout::AddUpDown(name, edit, min, max, TUpDownEnds::Wrap);
}

void SelectText(QComboBox* combo, const QString& text)
{
    ShowListText(combo, text);
}

void SelectIndex(QComboBox* combo, int index)
{
    ShowListIndex(combo, index);
}

// Each text is looked up afresh because a removal shifts the items after it. A text that is not in
// the list is skipped.
void RemoveItems(QComboBox* combo, const QStringList& items)
{
    for (const QString& item : items)
        if (const int k = combo->findText(item, Qt::MatchExactly); k >= 0)
            combo->removeItem(k);
}

// Finds the caption among the children of the control's parent by object name, and hides only the
// control if there is none. A unit label in the row would stay visible, so this suits rows made
// without a unit; up and down arrows have to be hidden separately.
void HideRow(QWidget* control, const QString& captionName)
{
    control->hide();
    if (auto* caption = control->parentWidget()->findChild<QLabel*>(captionName))
        caption->hide();
}

} // namespace

// Creates the controls for the largest model first, then hides or removes what the actual model
// lacks, and fills in the values last. LoadSettings and StoreSettings use the controls without
// null checks, so each one has to be created even where it is going to be hidden.
TFrameOmb850_BaseSetting::TFrameOmb850_BaseSetting(const TOmbrel850PageOwner& owner)
    : TFrameOmbrel850Page(owner)
{
    setObjectName(QStringLiteral("FrameOmb850_BaseSetting"));
    QFrame* panel = AddPanel(QStringLiteral("Panel165"));
    auto* grid = static_cast<QGridLayout*>(panel->layout());

    QGroupBox* security = Group(QStringLiteral("GroupSecurity"), QStringLiteral("Security"), grid, 0, 0);
    EditPassword = Edit(QStringLiteral("EditPassword"), QStringLiteral("Range: 0~9999"), security);
    // The meter's password is not shown in the clear.
    EditPassword->setEchoMode(QLineEdit::Password);
    // Four characters are enough for the largest value in the hint, 9999.
    EditPassword->setMaxLength(4);
    LabelPassword = Caption(QStringLiteral("Password"), security, QStringLiteral("LabelPassword"));
    // This group is laid out by hand, without Row, because ConnectionKnown needs the caption's
    // pointer and the button spans both columns.
    auto* securityGrid = static_cast<QGridLayout*>(security->layout());
    securityGrid->addWidget(LabelPassword, 0, 0);
    securityGrid->addWidget(EditPassword, 0, 1);
    ButtonChangePassword = new QPushButton(QStringLiteral("Change Password"), security);
    ButtonChangePassword->setObjectName(QStringLiteral("ButtonChangePassword"));
    MarkCommandControl(ButtonChangePassword);
    securityGrid->addWidget(ButtonChangePassword, 1, 0, 1, 2);
    connect(ButtonChangePassword, &QPushButton::clicked, this, &TFrameOmb850_BaseSetting::ButtonChangePasswordClick);

    QGroupBox* comm = Group(QStringLiteral("GroupCommunication"), QStringLiteral("Communication"), grid, 1, 0);
    EditDevAddr = Edit(QStringLiteral("EditDevAddr"), QStringLiteral("Range: 1~247"), comm);
    EditDevAddr->setText(QStringLiteral("1"));
    Row(comm, QStringLiteral("Address"), EditDevAddr);
    WrappingUpDown(QStringLiteral("UpDownDevAddr"), EditDevAddr, 1, 247);
    ComboParity1 = Combo(QStringLiteral("ComboParity1"), Parities, comm);
    Row(comm, QStringLiteral("Parity"), ComboParity1);
    ComboDevBaud1 = Combo(QStringLiteral("ComboDevBaud1"), BaudRates, comm);
    Row(comm, QStringLiteral("Baud Rate"), ComboDevBaud1, QStringLiteral("bps"));
    EditDevAddr2 = Edit(QStringLiteral("EditDevAddr2"), QStringLiteral("Range: 1~247"), comm);
    EditDevAddr2->setText(QStringLiteral("1"));
    Row(comm, QStringLiteral("Address 2"), EditDevAddr2, {}, QStringLiteral("LabelDevAddr2"));
    // The arrows are kept in a member because hiding the Address 2 row does not hide them.
    UpDownDevAddr2 = WrappingUpDown(QStringLiteral("UpDownDevAddr2"), EditDevAddr2, 1, 247);
    ComboParity2 = Combo(QStringLiteral("ComboParity2"), Parities, comm);
    Row(comm, QStringLiteral("Parity 2"), ComboParity2);
    ComboDevBaud2 = Combo(QStringLiteral("ComboDevBaud2"), BaudRates, comm);
    Row(comm, QStringLiteral("Baud Rate 2"), ComboDevBaud2, QStringLiteral("bps"));
    ComboNetModuleType = Combo(QStringLiteral("ComboNetModuleType"), { "Web", "WiFi" }, comm);
    Row(comm, QStringLiteral("Net Module Type"), ComboNetModuleType, {}, QStringLiteral("LabelNetModuleType"));

    QGroupBox* power = Group(QStringLiteral("GroupPower"), QStringLiteral("Power"), grid, 2, 0);
    EditRatingU = Edit(QStringLiteral("EditRatingU"), {}, power);
    Row(power, QStringLiteral("Rated Voltage"), EditRatingU, QStringLiteral("V"));
    RGQCalcMethod = new TDeviceRadioGroup(QStringLiteral("RGQCalcMethod"), QStringLiteral("VAR Calculation Method"),
        { "Method 1 (True)", "Method 2 (Generalized)" }, power);
    // The radio groups go in rows 1 and 2, below the Rated Voltage row, and span its caption,
    // control and unit columns.
    static_cast<QGridLayout*>(power->layout())->addWidget(RGQCalcMethod, 1, 0, 1, 3);
    RadioGroupVARPFConvention = new TDeviceRadioGroup(
        QStringLiteral("RadioGroupVARPFConvention"), QStringLiteral("VAR/PF Convention"), { "IEC", "IEEE" }, power);
    static_cast<QGridLayout*>(power->layout())->addWidget(RadioGroupVARPFConvention, 2, 0, 1, 3);

    QGroupBox* demand = Group(QStringLiteral("GroupDemand"), QStringLiteral("Demand"), grid, 0, 1);
    ComboDemandAlgorithmic = Combo(QStringLiteral("ComboDemandAlgorithmic"), DemandTypes, demand);
    Row(demand, QStringLiteral("Demand Type"), ComboDemandAlgorithmic);
    // Connected only after Combo has added the items, since filling an empty list changes the
    // current index. The slot uses the Sub-Interval edit and its arrows, which are created further
    // down, so it must not run before then.
    connect(ComboDemandAlgorithmic, &QComboBox::currentIndexChanged, this,
        &TFrameOmb850_BaseSetting::ComboDemandAlgorithmicChange);
    EditDemandCycle = Edit(QStringLiteral("EditDemandCycle"), QStringLiteral("Range: 1~30"), demand);
    Row(demand, QStringLiteral("Averaging Interval Window"), EditDemandCycle, QStringLiteral("min"));
    WrappingUpDown(QStringLiteral("UpDownDemandCycle"), EditDemandCycle, 1, 30);
    EditDemandSubCycle = Edit(QStringLiteral("EditDemandSubCycle"), QStringLiteral("Range: 1~30"), demand);
    Row(demand, QStringLiteral("Sub-Interval"), EditDemandSubCycle, QStringLiteral("min"));
    UpDownDemandSubCycle = WrappingUpDown(QStringLiteral("UpDownDemandSubCycle"), EditDemandSubCycle, 1, 30);

    QGroupBox* display = Group(QStringLiteral("GroupDisplay"), QStringLiteral("Display"), grid, 1, 1);
    ECycleStartTime = Edit(QStringLiteral("ECycleStartTime"), QStringLiteral("Range: 1~60"), display);
    Row(display, QStringLiteral("Auto-cycle Start Time"), ECycleStartTime, QStringLiteral("min"));
    WrappingUpDown(QStringLiteral("UpDownCycleStartTime"), ECycleStartTime, 1, 60);
    ECycleShowTime = Edit(QStringLiteral("ECycleShowTime"), QStringLiteral("Range: 5~100"), display);
    Row(display, QStringLiteral("Auto-cycle Show Time"), ECycleShowTime, QStringLiteral("S"));
    WrappingUpDown(QStringLiteral("UpDownCycleShowTime"), ECycleShowTime, 5, 100);
    EPowerDecimal = Edit(QStringLiteral("EPowerDecimal"), QStringLiteral("Range: 3~4"), display);
    Row(display, QStringLiteral("Power Decimal"), EPowerDecimal);
    EditBackLightTime = Edit(QStringLiteral("EditBackLightTime"), QStringLiteral("Range: 0~60"), display);
    Row(display, QStringLiteral("Turn On the Backlight"), EditBackLightTime, QStringLiteral("min"));
    WrappingUpDown(QStringLiteral("UpDownBackLightTime"), EditBackLightTime, 0, 60);

    QGroupBox* pulse = Group(QStringLiteral("GroupEnergyPulse"), QStringLiteral("Energy Pulse"), grid, 2, 1);
    EditEnergyPulseConst = Edit(QStringLiteral("EditEnergyPulseConst"), QStringLiteral("Range: 1~60000"), pulse);
    Row(pulse, QStringLiteral("Const"), EditEnergyPulseConst);
    EditEnergyPulseWidth = Edit(QStringLiteral("EditEnergyPulseWidth"), QStringLiteral("Range: 20~100"), pulse);
    Row(pulse, QStringLiteral("Width"), EditEnergyPulseWidth, QStringLiteral("ms"));

    QGroupBox* channels
        = Group(QStringLiteral("GroupPulseChannels"), QStringLiteral("Channel of Energy Pulse"), grid, 3, 0);
    const QStringList pulseChannels = PulseChannels();
    // Six rows are made for DO1 to DO6 whatever the model. The captions are named LabelDO1 to
    // LabelDO6 so that HideRow can find the ones to hide.
    for (int k = 0; k < 6; ++k) {
        ComboDOPulseUser[static_cast<std::size_t>(k)]
            = Combo(QStringLiteral("ComboDO%1PulseUser").arg(k + 1), pulseChannels, channels);
        Row(channels, QStringLiteral("DO%1").arg(k + 1), ComboDOPulseUser[static_cast<std::size_t>(k)], {},
            QStringLiteral("LabelDO%1").arg(k + 1));
    }

    QGroupBox* sync = Group(QStringLiteral("GroupDISync"), QStringLiteral("DI Synchronous Demand"), grid, 3, 1);
    DI_Syn_Sourse = Combo(QStringLiteral("DI_Syn_Sourse"), DiNames(18), sync);
    Row(sync, QStringLiteral("DI Sync-Source"), DI_Syn_Sourse);
    DI_TriggerContion = Combo(QStringLiteral("DI_TriggerContion"), TriggerConditions, sync);
    Row(sync, QStringLiteral("DI Trigger Condition"), DI_TriggerContion);

    GroupSeals = Group(QStringLiteral("GroupSeals"), QStringLiteral("Non-Standard Seal Options of Seals"), grid, 4, 0);
    // Holds the addresses of the member pointers, so that the loop below can create each box and
    // assign it to its member in one step.
    const std::pair<QCheckBox**, const char*> seals[] = { { &CheckCommParam, "Communication Parameters" },
        { &CheckNetParam, "Network Parameters" }, { &CheckDeviceRunTime, "Device Run-Time" },
        { &CheckDICounters, "DI Counters" }, { &CheckClockandTOU, "Device Clock + TOU Related" },
        { &CheckRORelated, "RO Related" }, { &CheckDeviceClock, "Device Clock" } };
    // Runs parallel to the list above and is indexed by the same counter, so an entry added or
    // moved in one must be added or moved in the other.
    static const char* const SealNames[] = { "CheckCommParam", "CheckNetParam", "CheckDeviceRunTime", "CheckDICounters",
        "CheckClockandTOU", "CheckRORelated", "CheckDeviceClock" };
    int k = 0;
    for (const auto& [box, caption] : seals) {
        *box = new QCheckBox(QString::fromLatin1(caption), GroupSeals);
        (*box)->setObjectName(QString::fromLatin1(SealNames[k]));
        // "DI Counters" and "Device Clock" share one place; one of them is hidden by model.
        const int place = k == 6 ? 3 : k;
        // Two boxes go in a row: place 3 is row 1, column 1, and place 4 is row 2, column 0.
        static_cast<QGridLayout*>(GroupSeals->layout())->addWidget(*box, place / 2, place % 2);
        ++k;
    }

    ButtonSetBaseSettings = new QPushButton(QStringLiteral("Update Device"), panel);
    ButtonSetBaseSettings->setObjectName(QStringLiteral("ButtonSetBaseSettings"));
    MarkCommandControl(ButtonSetBaseSettings);
    grid->addWidget(ButtonSetBaseSettings, 5, 0, 1, 2, Qt::AlignLeft);
    connect(ButtonSetBaseSettings, &QPushButton::clicked, this, &TFrameOmb850_BaseSetting::ButtonSetBaseSettingsClick);
    AddWidthReference();

    // The trimming has to come before LoadSettings at the end, so that the stored values are
    // selected in the final lists.
    TFormOmbrel850Form& form = Form();
    const bool model01 = form.ModelIndex <= 1;
    // Both firmware tests apply to model index 0-1 only; from model index 2 the seals and the net
    // module type are shown whatever the version.
    if (model01 && !FirmwareFrom(form.FirmwareVersion, "2.10"))
        GroupSeals->hide();
    if (model01 && !FirmwareFrom(form.FirmwareVersion, "2.60"))
        HideRow(ComboNetModuleType, QStringLiteral("LabelNetModuleType"));
    // The seal boxes that share a place are told apart here: model index 2 and up hides DI
    // Counters, and 0-1 hides Device Clock, so just one of them remains.
    if (!model01) {
        CheckDICounters->hide();
    } else {
        RemoveItems(ComboDevBaud1, { "57600", "115200" });
        RemoveItems(ComboDevBaud2, { "57600", "115200" });
        // Only the second address is hidden; Parity 2 and Baud Rate 2 stay on the page for these
        // models.
        HideRow(EditDevAddr2, QStringLiteral("LabelDevAddr2"));
        UpDownDevAddr2->hide();
        // DO1 and DO2 stay, without the two indication items, while DO3 to DO6 are hidden by the
        // next loop.
        for (int d = 0; d < 2; ++d)
            RemoveItems(ComboDOPulseUser[static_cast<std::size_t>(d)], { "Demand Indication", "Second Indication" });
        for (int d = 2; d < 6; ++d)
            HideRow(ComboDOPulseUser[static_cast<std::size_t>(d)], QStringLiteral("LabelDO%1").arg(d + 1));
        // mid(8) skips DI1 to DI8, so DI9 to DI18 are removed and eight inputs are left.
        RemoveItems(DI_Syn_Sourse, DiNames(18).mid(8));
        EditEnergyPulseConst->setToolTip(QStringLiteral("Range: 500~20000"));
        CheckDeviceClock->hide();
    }
    // Without a connection object the page takes the form for a non-network connection, and shows
    // the password edit.
    ConnectionKnown(form.Connection && form.Connection->IsNetworkConnection());
    LoadSettings();
}

// The order is a contract with the flag arrays in LoadSettings and StoreSettings, which are
// matched to these boxes by position alone. A change here has to be made in both of them too.
std::array<QCheckBox*, 7> TFrameOmb850_BaseSetting::Seals() const
{
    return { CheckCommParam, CheckNetParam, CheckDeviceRunTime, CheckDICounters, CheckClockandTOU, CheckRORelated,
        CheckDeviceClock };
}

// Swaps the two ways of handling the password: the edit with its caption off the network, the
// button for the dialog on it. The constructor calls it for the initial state.
void TFrameOmb850_BaseSetting::ConnectionKnown(bool network)
{
    EditPassword->setVisible(!network);
    LabelPassword->setVisible(!network);
    ButtonChangePassword->setVisible(network);
}

// Only the two buttons follow the running state; the edits and lists are left as they are.
void TFrameOmb850_BaseSetting::UpdatePageEnabling(bool running)
{
    ButtonSetBaseSettings->setEnabled(running);
    ButtonChangePassword->setEnabled(running);
}

// Overwrites the controls with the form's values, so anything typed but not yet stored is lost. It
// runs at the end of construction and again after each matching register block.
void TFrameOmb850_BaseSetting::LoadSettings()
{
    const TFormOmbrel850Form& form = Form();
    const TOmbrel850GeneralSettings& g = form.GeneralSettings;
    EditPassword->setText(g.Password);
    EditRatingU->setText(g.RatingU);
    EditDevAddr->setText(g.Address);
    EditDevAddr2->setText(g.Address2);
    SelectIndex(ComboParity1, g.Parity1);
    SelectIndex(ComboParity2, g.Parity2);
    SelectText(ComboDevBaud1, g.Baudrate1);
    SelectText(ComboDevBaud2, g.Baudrate2);
    for (std::size_t k = 0; k < 6; ++k)
        SelectIndex(ComboDOPulseUser[k], g.DOPulseUser[k]);
    EditEnergyPulseConst->setText(g.EnergyPulseConst);
    EditEnergyPulseWidth->setText(g.EnergyPulseWidth);
    SelectIndex(DI_TriggerContion, g.DI_TriggerContion);
    // The meter counts its inputs from 1.
    ShowListIndex(DI_Syn_Sourse, g.DI_Syn_Sourse, 1);
    RadioGroupVARPFConvention->SetItemIndex(g.VARPFConvention);
    RGQCalcMethod->SetItemIndex(g.QCalcMethod);
    SelectIndex(ComboDemandAlgorithmic, g.DemandAlgorithmic);
    // Called directly because the list signals only a change of index. If the stored type is 0 and
    // the list already stands at 0, no signal comes and Sub-Interval would keep its old enabled
    // state.
    ComboDemandAlgorithmicChange();
    EditDemandCycle->setText(g.DemandCycle);
    EditDemandSubCycle->setText(g.DemandSubCycle);
    ECycleStartTime->setText(g.CycleStartTime);
    ECycleShowTime->setText(g.CycleShowTime);
    EPowerDecimal->setText(g.PowerDecimal);
    EditBackLightTime->setText(g.BackLightTime);
    SelectIndex(ComboNetModuleType, g.NetModuleType);
    const TOmbrel850GeneralSettingsSeals& s = form.GeneralSettingsSeals;
    // Same order as Seals(), since the loop pairs flags and boxes by position.
    const bool flags[] = { s.SealsCommParam, s.SealsNetParam, s.SealsDeviceRunTime, s.SealsDICounters,
        s.SealsClockandTOU, s.SealsRORelated, s.SealsDeviceClock };
    const auto boxes = Seals();
    for (std::size_t k = 0; k < boxes.size(); ++k)
        boxes[k]->setChecked(flags[k]);
}

// The counterpart of LoadSettings: it changes only the form's copy and queues nothing for the
// meter. Edit texts are taken over as typed, without a conversion or range check here, and the
// fields of hidden controls are stored as well.
void TFrameOmb850_BaseSetting::StoreSettings()
{
    TFormOmbrel850Form& form = Form();
    TOmbrel850GeneralSettings& g = form.GeneralSettings;
    g.Password = EditPassword->text();
    g.RatingU = EditRatingU->text();
    g.Address = EditDevAddr->text();
    g.Address2 = EditDevAddr2->text();
    StoreListIndex(ComboParity1->currentIndex(), g.Parity1);
    StoreListIndex(ComboParity2->currentIndex(), g.Parity2);
    // Stored as text because the list is shorter on model index 0-1; the text means the same rate
    // in either list.
    StoreListText(ComboDevBaud1, g.Baudrate1);
    StoreListText(ComboDevBaud2, g.Baudrate2);
    for (std::size_t k = 0; k < 6; ++k)
        StoreListIndex(ComboDOPulseUser[k]->currentIndex(), g.DOPulseUser[k]);
    g.EnergyPulseConst = EditEnergyPulseConst->text();
    g.EnergyPulseWidth = EditEnergyPulseWidth->text();
    StoreListIndex(DI_TriggerContion->currentIndex(), g.DI_TriggerContion);
    StoreListIndex(DI_Syn_Sourse->currentIndex(), g.DI_Syn_Sourse);
    StoreListIndex(RadioGroupVARPFConvention->ItemIndex(), g.VARPFConvention);
    StoreListIndex(RGQCalcMethod->ItemIndex(), g.QCalcMethod);
    StoreListIndex(ComboDemandAlgorithmic->currentIndex(), g.DemandAlgorithmic);
    g.DemandCycle = EditDemandCycle->text();
    g.DemandSubCycle = EditDemandSubCycle->text();
    g.CycleStartTime = ECycleStartTime->text();
    g.CycleShowTime = ECycleShowTime->text();
    g.PowerDecimal = EPowerDecimal->text();
    g.BackLightTime = EditBackLightTime->text();
    StoreListIndex(ComboNetModuleType->currentIndex(), g.NetModuleType);
    TOmbrel850GeneralSettingsSeals& s = form.GeneralSettingsSeals;
    // Pointers to the fields, in the order of Seals(), so that the loop can write each box's state
    // straight into the form.
    bool* const flags[] = { &s.SealsCommParam, &s.SealsNetParam, &s.SealsDeviceRunTime, &s.SealsDICounters,
        &s.SealsClockandTOU, &s.SealsRORelated, &s.SealsDeviceClock };
    const auto boxes = Seals();
    for (std::size_t k = 0; k < boxes.size(); ++k)
        *flags[k] = boxes[k]->isChecked();
}

void TFrameOmb850_BaseSetting::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    ShowBlock(start, words);
}

// Uses the words only for their number; the values shown come from the form, which therefore has
// to hold the new settings before this is called. Start and length must both match: six words from
// 0x0831 reload the page, five words from there do nothing.
void TFrameOmb850_BaseSetting::ShowBlock(std::uint16_t start, const QList<std::uint16_t>& words)
{
    for (const auto& [block, count] : Blocks)
        if (block == start && words.size() == count) {
            // Reloads the whole page, not just the fields of the block that arrived.
            LoadSettings();
            return;
        }
}

// The Sub-Interval applies only to the rolling window, index 1. Any other index, including -1 for
// no selection, disables the edit together with its arrows, so that they cannot change a disabled
// value.
void TFrameOmb850_BaseSetting::ComboDemandAlgorithmicChange()
{
    const bool rolling = ComboDemandAlgorithmic->currentIndex() == 1;
    EditDemandSubCycle->setEnabled(rolling);
    UpDownDemandSubCycle->setEnabled(rolling);
}

void TFrameOmb850_BaseSetting::ButtonSetBaseSettingsClick()
{
    // The write is handed over as a callable, leaving it to ConfirmedWrite whether and when it
    // runs.
    ConfirmedWrite([this] { Form().WriteGeneralSettings(); });
}

void TFrameOmb850_BaseSetting::ButtonChangePasswordClick()
{
    // The dialog lives on the stack and is destroyed when this method returns, so nothing may keep
    // a pointer to it. It gets the form because its write is queued there.
    TFormOmb850_ChangePassword dialog(this, Form());
    Prompts::ShowModal(dialog);
}
