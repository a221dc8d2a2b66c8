/*
 * Edits the settings of one set of I/O modules and, for set 0, the module types and the relay
 * module as well. LoadSettings copies the form's shared IOModuleSettings into the controls and
 * StoreSettings copies the controls back; both work on the set chosen at construction. The
 * constructor has to create all controls before it loads them, and only then hides or disables
 * what the firmware lacks. The module types stay outside this path: they are filled from a
 * register reply and sent straight from their controls. Controls that only set 0 has stay null on
 * the other page, and the methods test for that.
 */
#include "frmQK_IOModulesSettings.h"

#include "frmDevicePageFaces.h"

#include "frmQuorvaKForm.h"
#include "glbQuorvaKAlarms.h"
#include "glbQuorvaKFormat.h"
#include "glbQuorvaKIOModules.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QStringList StateCounter = { QStringLiteral("State"), QStringLiteral("Counter") };
// The position in the list is the value stored for the AO and AI types, so the order must not
// change: "0 ~ 5V" is type 2.
const QStringList Ranges
    = { QStringLiteral("0 ~ 20mA"), QStringLiteral("4 ~ 20mA"), QStringLiteral("0 ~ 5V"), QStringLiteral("1 ~ 5V") };

// The measured values an analog output can follow, item index = object number.
QStringList RawChannels(const QString& firmware)
{
    QStringList items;
    // The first 30 items are always taken in their "A.01" form, whatever firmware the meter has;
    // only the items added below depend on it.
    for (int type = 0; type < 30; ++type)
        items += QuorvaKAlarmTypeItem(type, QStringLiteral("A.01"));
    // These take object numbers 30 to 33. They have to stay at the end, since an item inserted
    // earlier would shift the numbers of those after it.
    if (FirmwareFrom(firmware, "A.01"))
        items += { QStringLiteral("Pwr Factor A (Angle)"), QStringLiteral("Pwr Factor B (Angle)"),
            QStringLiteral("Pwr Factor C (Angle)"), QStringLiteral("Pwr Factor Total (Angle)") };
    return items;
}

void SetIndex(QComboBox* combo, int index)
{
    ShowListIndex(combo, index);
}

// The cast is unchecked: pass only groups whose layout is a QGridLayout.
QGridLayout* Grid(QGroupBox* group)
{
    return static_cast<QGridLayout*>(group->layout());
}

// Relies on Latch having the mode box as its direct parent, as addRelays creates it. With another
// widget in between, the cast to QGroupBox would be wrong.
void LoadRelays(const TQKRelayControls& c, const TQuorvaKRelayOutputs& r)
{
    c.Type->SetItemIndex(r.ROType);
    // A mode the two buttons do not stand for is the meter's own: shown in the box's title, kept.
    ShowRadioIndex(*static_cast<QGroupBox*>(c.Latch->parentWidget()), { c.Latch, c.Momentary }, r.ROOutput);
    c.OnTime->setText(r.ROMomentaryOnTime);
}

void StoreRelays(const TQKRelayControls& c, TQuorvaKRelayOutputs& r)
{
    // The two choices go through StoreListIndex instead of a plain assignment, because a control
    // may have no selection that matches the stored value.
    StoreListIndex(c.Type->ItemIndex(), r.ROType);
    StoreListIndex(RadioIndex({ c.Latch, c.Momentary }), r.ROOutput);
    r.ROMomentaryOnTime = c.OnTime->text();
}

// The shared N ties the number of radio groups to the number of stored types, so arrays of
// different length do not compile.
template <std::size_t N> void LoadTypes(const std::array<TQKRadioGroup*, N>& groups, const std::array<int, N>& types)
{
    for (std::size_t k = 0; k < N; ++k)
        groups[k]->SetItemIndex(types[k]);
}

template <std::size_t N> void StoreTypes(const std::array<TQKRadioGroup*, N>& groups, std::array<int, N>& types)
{
    for (std::size_t k = 0; k < N; ++k)
        StoreListIndex(groups[k]->ItemIndex(), types[k]);
}

} // namespace

TFrameQK_IOModulesSettings::TFrameQK_IOModulesSettings(const TQuorvaKPageOwner& owner, int set)
    : TFrameQuorvaKSettingsPage(owner)
    , Set(set)
{
    const QString firmware = Form().FirmwareVersion;
    const QString n1 = QStringLiteral("M1%1_").arg(set + 1);
    const QString n2 = QStringLiteral("M2%1_").arg(set + 1);
    const QString n3 = QStringLiteral("M3%1_").arg(set + 1);

    // Created without a parent; each branch below gives it one, the scroll area through setWidget
    // or the page through setParent.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("PanelContent"));
    TFrameDevicePage::CapToDesignWidth(content);
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(4, 4, 4, 4);
    if (set == 0) {
        // Page 18 holds more than fits: it scrolls.
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("ScrollBox"));
        scroll->setWidgetResizable(true);
        scroll->setWidget(content);
        layout()->addWidget(scroll);
    } else {
        content->setParent(this);
        layout()->addWidget(content);
    }
    // Next free grid row, advanced by each group. The update button thus lands below the last
    // group on both pages: row 6 for set 0, row 4 for set 1.
    int row = 0;

    if (set == 0) {
        QGroupBox* types = AddGroup(grid, QStringLiteral("PanelModuleType"), QString(), row++, 0, 1, 2);
        ComboIOM1_Type = AddCombo(types, QStringLiteral("I/O Module 1_ Type:"), QStringLiteral("ComboIOM1_Type"),
            { QStringLiteral("QEM-IOA1"), QStringLiteral("QEM-IOA2") });
        ComboIOM3_Type = AddCombo(types, QStringLiteral("I/O Module 3_ Type:"), QStringLiteral("ComboIOM3_Type"),
            { QStringLiteral("QEM-IOC1"), QStringLiteral("QEM-IOC2") });
        // Never shown: the hidden label keeps the AI flag of the last module type reply until
        // ButtonModuleTypeClick needs it.
        LabelIOM3_AIFlag = new QLabel(types);
        LabelIOM3_AIFlag->setObjectName(QStringLiteral("LabelIOM3_AIFlag"));
        LabelIOM3_AIFlag->hide();
        ButtonModuleType = AddSendingButton(QStringLiteral("ButtonModuleType"), QStringLiteral("Update Device"), types);
        Grid(types)->addWidget(ButtonModuleType, 0, 3);
        connect(ButtonModuleType, &QPushButton::clicked, this, &TFrameQK_IOModulesSettings::ButtonModuleTypeClick);
    }

    // Adds the relay controls below whatever the group already holds, by asking the grid for its
    // row count each time. It serves modules x1 and x3 and the relay module, told apart by the
    // name prefix.
    auto addRelays = [this](QGroupBox* group, const QString& prefix, TQKRelayControls& c) {
        QGridLayout* g = Grid(group);
        c.Type = AddRadio(g, QStringLiteral("RadioGroup%1ROWorkings").arg(prefix), QStringLiteral("RO Type"),
            { QStringLiteral("Relay Control"), QStringLiteral("Alarm") }, g->rowCount(), 0, 3);
        // Radio buttons with the same parent exclude each other, so this pair gets a box of its
        // own.
        auto* mode = new QGroupBox(QStringLiteral("RO Relay Control Output Mode"), group);
        mode->setObjectName(QStringLiteral("Group%1ROOutput").arg(prefix));
        auto* modeGrid = new QGridLayout(mode);
        c.Latch = new QRadioButton(QStringLiteral("Latch"), mode);
        c.Latch->setObjectName(QStringLiteral("RadioButton%1ROOutput0").arg(prefix));
        c.Momentary = new QRadioButton(QStringLiteral("Momentary"), mode);
        c.Momentary->setObjectName(QStringLiteral("RadioButton%1ROOutput1").arg(prefix));
        modeGrid->addWidget(c.Latch, 0, 0);
        modeGrid->addWidget(c.Momentary, 0, 1);
        g->addWidget(mode, g->rowCount(), 0, 1, 3);
        c.OnTime = AddEdit(group, QStringLiteral("On Time"), QStringLiteral("Edit%1ROPulseWidth").arg(prefix),
            QStringLiteral("ms"), QStringLiteral("Range: 50~3000"));
    };
    // Adds one State/Counter choice per input and the pulse constant below them, whose edit field
    // it returns. The choices are written through a raw pointer, so count must not exceed the size
    // of the array passed in.
    auto addInputs = [this](QGroupBox* group, const QString& prefix, TQKRadioGroup** radios, int count) {
        QGridLayout* g = Grid(group);
        // Read once before the loop, because the row count grows with each choice added. With
        // three to a row, the fifth input (k = 4) goes to row r + 1, column 1.
        const int r = g->rowCount();
        for (int k = 0; k < count; ++k)
            radios[k] = AddRadio(g, QStringLiteral("RadioGroup%1DI%2Type").arg(prefix).arg(k + 1),
                QStringLiteral("DI %1 Type").arg(k + 1), StateCounter, r + k / 3, k % 3);
        return AddEdit(group, QStringLiteral("DI Pulse Const: Pulse = 1"),
            QStringLiteral("Edit%1DIPulseConst").arg(prefix), {}, QStringLiteral("Range: 1~65535"));
    };

    QGroupBox* a = AddGroup(grid, QStringLiteral("GroupIOA"), QStringLiteral("QEM-IOA%1").arg(set + 1), row++, 0, 1, 2);
    EditPulseA = addInputs(a, n1, DiA.data(), 6);
    addRelays(a, n1, RelayA);

    QGroupBox* b = AddGroup(grid, QStringLiteral("GroupIOB"), QStringLiteral("QEM-IOB%1").arg(set + 1), row++, 0, 1, 2);
    EditPulseB = addInputs(b, n2, DiB.data(), 4);
    DOType = AddRadio(Grid(b), QStringLiteral("RadioGroup%1DOWorkings").arg(n2), QStringLiteral("DO Type"),
        { QStringLiteral("Energy Pulse"), QStringLiteral("Alarm") }, Grid(b)->rowCount(), 0, 3);
    EditDOPulseWidth = AddEdit(b, QStringLiteral("Pulse Width"), QStringLiteral("Edit%1DOPulseWidth").arg(n2),
        QStringLiteral("ms"), QStringLiteral("Range: 20~1000"));
    const QStringList energies = { QStringLiteral("None"), QStringLiteral("Ep_imp"), QStringLiteral("Ep_exp"),
        QStringLiteral("Eq_imp"), QStringLiteral("Eq_exp") };
    ComboDO1Output = AddCombo(b, QStringLiteral("DO 1 Output"), QStringLiteral("Combo%1DO1Output").arg(n2), energies);
    ComboDO2Output = AddCombo(b, QStringLiteral("DO 2 Output"), QStringLiteral("Combo%1DO2Output").arg(n2), energies);
    ComboAOType = AddCombo(b, QStringLiteral("AO Type:"), QStringLiteral("Combo%1AOType").arg(n2), Ranges);
    const QStringList channels = RawChannels(firmware);
    // Fills only the Object part of each curve, since the choice of the measured value sits in the
    // module's own group. The slope and the points of the same structures follow in the curve
    // group.
    for (int k = 0; k < 2; ++k)
        Curves[static_cast<std::size_t>(k)].Object = AddCombo(
            b, QStringLiteral("AO %1:").arg(k + 1), QStringLiteral("Combo%1AO%2RawCh").arg(n2).arg(k + 1), channels);

    GroupCurves = AddGroup(
        grid, QStringLiteral("GroupCurve"), QStringLiteral("AO Input/Output Transfer Curve"), row++, 0, 1, 2);
    const QStringList slopes
        = { QStringLiteral("Single Slope"), QStringLiteral("Dual Slope"), QStringLiteral("Triple Slope") };
    for (int k = 0; k < 2; ++k) {
        TQKCurveControls& c = Curves[static_cast<std::size_t>(k)];
        const QString ao = QStringLiteral("%1AO%2").arg(n2).arg(k + 1);
        c.Slope
            = AddCombo(GroupCurves, QStringLiteral("AO %1").arg(k + 1), QStringLiteral("Combo%1Slope").arg(ao), slopes);
        for (int p = 0; p < 4; ++p) {
            const QString hint = QStringLiteral("The value at point %1").arg(p + 1);
            c.Input[static_cast<std::size_t>(p)] = AddEdit(GroupCurves, QStringLiteral("Input Range %1").arg(p + 1),
                QStringLiteral("Edit%1InputPoint%2").arg(ao).arg(p + 1), {}, hint);
            c.Output[static_cast<std::size_t>(p)] = AddEdit(GroupCurves, QStringLiteral("Output Range %1").arg(p + 1),
                QStringLiteral("Edit%1OutputPoint%2").arg(ao).arg(p + 1), {}, hint);
        }
        // The output number is captured by value, as k has ended by the time the signal arrives.
        connect(c.Slope, &QComboBox::currentIndexChanged, this, [this, k] { SlopeChanged(k); });
    }

    QGroupBox* c = AddGroup(grid, QStringLiteral("GroupIOC"), QStringLiteral("QEM-IOC%1").arg(set + 1), row++, 0, 1, 2);
    EditPulseC = addInputs(c, n3, DiC.data(), 4);
    addRelays(c, n3, RelayC);
    ComboAIType = AddCombo(c, QStringLiteral("AI Type:"), QStringLiteral("Combo%1AIType").arg(n3), Ranges);

    if (set == 0) {
        GroupRelayModule = AddGroup(grid, QStringLiteral("GroupQEMT"), QStringLiteral("QEM-T"), row++, 0, 1, 2);
        addRelays(GroupRelayModule, QStringLiteral("MT_"), RelayT);
    }

    ButtonUpdate = AddSendingButton(
        QStringLiteral("ButtonSetIOModules%1Settings").arg(set + 1), QStringLiteral("Update Device"), content);
    grid->addWidget(ButtonUpdate, row, 1, Qt::AlignRight);
    connect(ButtonUpdate, &QPushButton::clicked, this, &TFrameQK_IOModulesSettings::ButtonUpdateClick);

    AddWidthReference();
    ReloadOn(0x109E, 40);
    if (set == 0) {
        ReloadOn(0x10D0, 36);
        ReloadOn(0x10C6, 3);
    }
    // Runs after the last control is created, since it writes to every one of them. Groups hidden
    // below are loaded too, as they exist for any firmware.
    LoadSettings();

    // What older firmware lacks.
    if (GroupRelayModule && !FirmwareFrom(firmware, "A.01"))
        GroupRelayModule->hide();
    // Older firmware still shows both types, but they cannot be changed.
    if (!FirmwareFrom(firmware, "1.40")) {
        ComboAOType->setEnabled(false);
        ComboAIType->setEnabled(false);
    }
    if (!FirmwareFrom(firmware, "3.01"))
        GroupCurves->hide();
    // Brings the module type choices in line with the modules already known, without waiting for
    // the next change.
    UpdateModuleDependents();
}

void TFrameQK_IOModulesSettings::LoadSettings()
{
    const TQuorvaKIOModuleSettings& io = Form().IOModuleSettings;
    // Everything but the relay module lives in the set; that one is stored beside the sets, in
    // io.MT.
    const TQuorvaKIOModuleSet& m = io.Sets[static_cast<std::size_t>(Set)];
    LoadTypes(DiA, m.A.DIType);
    EditPulseA->setText(m.A.DIPulseConst);
    LoadRelays(RelayA, m.A);
    LoadTypes(DiB, m.B.DIType);
    EditPulseB->setText(m.B.DIPulseConst);
    DOType->SetItemIndex(m.B.DOType);
    EditDOPulseWidth->setText(m.B.DOPulseWidth);
    SetIndex(ComboDO1Output, m.B.DO1Output);
    SetIndex(ComboDO2Output, m.B.DO2Output);
    SetIndex(ComboAOType, m.B.AOType);
    for (std::size_t k = 0; k < 2; ++k) {
        const TQuorvaKAnalogOutput& ao = m.B.AO[k];
        SetIndex(Curves[k].Object, ao.Object);
        // The meter counts its curves from 1.
        ShowListIndex(Curves[k].Slope, ao.Slope, 1);
        for (std::size_t p = 0; p < 4; ++p) {
            Curves[k].Input[p]->setText(ao.InputPoint[p]);
            Curves[k].Output[p]->setText(ao.OutputPoint[p]);
        }
    }
    LoadTypes(DiC, m.C.DIType);
    EditPulseC->setText(m.C.DIPulseConst);
    LoadRelays(RelayC, m.C);
    SetIndex(ComboAIType, m.C.AIType);
    // Tests for the group, not for the firmware: a hidden group is still loaded, and StoreSettings
    // uses the same test.
    if (GroupRelayModule)
        LoadRelays(RelayT, io.MT);
    // Called explicitly, because the combo box sends no signal when the loaded index equals the
    // current one, and the greying of the points would then not be set.
    SlopeChanged(0);
    SlopeChanged(1);
}

// Writes directly into the form's settings, with the texts taken as typed. A control that
// LoadSettings fills needs its line here too, or its edits never reach the settings.
void TFrameQK_IOModulesSettings::StoreSettings()
{
    TQuorvaKIOModuleSettings& io = Form().IOModuleSettings;
    TQuorvaKIOModuleSet& m = io.Sets[static_cast<std::size_t>(Set)];
    StoreTypes(DiA, m.A.DIType);
    m.A.DIPulseConst = EditPulseA->text();
    StoreRelays(RelayA, m.A);
    StoreTypes(DiB, m.B.DIType);
    m.B.DIPulseConst = EditPulseB->text();
    StoreListIndex(DOType->ItemIndex(), m.B.DOType);
    m.B.DOPulseWidth = EditDOPulseWidth->text();
    StoreListIndex(ComboDO1Output->currentIndex(), m.B.DO1Output);
    StoreListIndex(ComboDO2Output->currentIndex(), m.B.DO2Output);
    StoreListIndex(ComboAOType->currentIndex(), m.B.AOType);
    for (std::size_t k = 0; k < 2; ++k) {
        TQuorvaKAnalogOutput& ao = m.B.AO[k];
        StoreListIndex(Curves[k].Object->currentIndex(), ao.Object);
        StoreListIndex(Curves[k].Slope->currentIndex(), ao.Slope);
        for (std::size_t p = 0; p < 4; ++p) {
            ao.InputPoint[p] = Curves[k].Input[p]->text();
            ao.OutputPoint[p] = Curves[k].Output[p]->text();
        }
    }
    StoreTypes(DiC, m.C.DIType);
    m.C.DIPulseConst = EditPulseC->text();
    StoreRelays(RelayC, m.C);
    StoreListIndex(ComboAIType->currentIndex(), m.C.AIType);
    if (GroupRelayModule)
        StoreRelays(RelayT, io.MT);
}

// Greys the curve points that the chosen slope does not use. The first and the last point stay
// open for every slope, since even a single slope needs two ends. Dual Slope (index 1) adds point
// 2 and leaves point 3 grey; Triple Slope opens all four.
void TFrameQK_IOModulesSettings::SlopeChanged(int output)
{
    const TQKCurveControls& c = Curves[static_cast<std::size_t>(output)];
    const int slope = c.Slope->currentIndex();
    const bool second = slope != 0;
    // With no selection the index is -1, which passes both tests, so all points stay open for a
    // slope the list does not know.
    const bool third = slope != 0 && slope != 1;
    for (QLineEdit* e : { c.Input[1], c.Output[1] })
        ShowGreyed(e, !second);
    for (QLineEdit* e : { c.Input[2], c.Output[2] })
        ShowGreyed(e, !third);
}

void TFrameQK_IOModulesSettings::ButtonUpdateClick()
{
    // Each set has its own write routine in the form; it is handed to ConfirmedWrite as a callback
    // instead of being called here.
    ConfirmedWrite([this] { Set == 0 ? Form().WriteIOModule1Settings() : Form().WriteIOModule2Settings(); });
}

void TFrameQK_IOModulesSettings::ButtonModuleTypeClick()
{
    // The module types are no settings fields: the panel is sent as it stands.
    ConfirmedWrite([this] {
        TFormQuorvaKForm& form = Form();
        QStringList requests;
        // A type is sent only when its box is enabled and has a selection, so a module that is
        // absent or unrecognised gets no request.
        if (ComboIOM1_Type->isEnabled() && ComboIOM1_Type->currentIndex() >= 0)
            requests << QuorvaKModuleTypeRequest(0xF200,
                ComboIOM1_Type->currentIndex() == 0 ? QStringLiteral("A0") : QStringLiteral("D0"), form.ModelIndex);
        // The code of the third module needs a second character that the panel does not offer, so
        // it is taken from the last reply. The label starts empty, and until a reply has filled it
        // no request for this module is made.
        const QString flag = LabelIOM3_AIFlag->text();
        if (ComboIOM3_Type->isEnabled() && ComboIOM3_Type->currentIndex() >= 0 && !flag.isEmpty())
            requests << QuorvaKModuleTypeRequest(0xF202,
                (ComboIOM3_Type->currentIndex() == 0 ? QStringLiteral("C") : QStringLiteral("F")) + flag.left(1),
                form.ModelIndex);
        // Queued behind the writes, so that the reply reflects them; it is also sent when neither
        // write was added.
        requests << QString::fromLatin1(QuorvaKModuleTypeReadBack);
        form.QueueRequests(requests);
    });
}

void TFrameQK_IOModulesSettings::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // The base class sees every reply first, including those that this page then ignores.
    TFrameQuorvaKSettingsPage::ShowRegisterReply(start, words);
    // Only the three-word reply at 0xF200 carries the module types. The null test covers the page
    // of set 1, which has no type boxes.
    if (start != 0xF200 || words.size() != 3 || !ComboIOM1_Type)
        return;
    const TQuorvaKModuleTypes types = QuorvaKModuleTypesOf(words);
    ComboIOM1_Type->setCurrentIndex(types.First);
    ComboIOM3_Type->setCurrentIndex(types.Third);
    // Kept for the next send, where its first character completes the code of the third module.
    LabelIOM3_AIFlag->setText(types.AiFlag);
}

void TFrameQK_IOModulesSettings::UpdateModuleDependents()
{
    if (!ComboIOM1_Type)
        return;
    const std::array<bool, 8>& present = Form().ModulePresent;
    // Either variant of a module enables its box, so the choice works whichever type the meter
    // reports at present. With neither present the box is disabled, and ButtonModuleTypeClick then
    // leaves out its request.
    ComboIOM1_Type->setEnabled(present[qkModule11] || present[qkModule12]);
    ComboIOM3_Type->setEnabled(present[qkModule31] || present[qkModule32]);
}
