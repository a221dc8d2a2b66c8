/*
 * Builds one general settings page in four kinds, QP, QP5, QP6 and QP9, and moves values between
 * its controls and the form's settings records. Build creates the controls a kind has,
 * AdaptToMeter hides or trims them by model and firmware, and three binding tables carry values
 * both ways, matching controls by object name. The constructor fixes the order: build first, then
 * load and adapt, and last name the register blocks that reload the page. On storing, edits in
 * hidden groups are first given readable values, because the bindings store them too. The update
 * button hands the write to the form.
 */
#include "frmQP_BaseSettings.h"

#include "FormatSettings.h"
#include "Prompts.h"
#include "frmDeviceUI.h"
#include "frmQP5_ChangePassword.h"
#include "frmQuorvaP5Form.h"
#include "glbMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace DeviceSettingsLayout;

// The baud rate combos are bound by text, so an entry's position does not matter but its wording
// does.
const QStringList Rates7 = Texts({ "1200", "2400", "4800", "9600", "19200", "38400", "57600" });
// Used by the QP and QP6 kinds; the QP5 page reaches the same list on old firmware by removing
// 57600.
const QStringList Rates6 = Texts({ "1200", "2400", "4800", "9600", "19200", "38400" });
// Parity is bound by position, so the order of the entries is part of the stored value: None 2 is
// index 2.
const QStringList ParityTexts = Texts({ "Even", "Odd", "None 2", "None 1" });

using G = TQuorvaPGeneralSettings;
using G3 = TQuorvaPGeneralSettings3;
using O = TQuorvaPOutputSettings;

// Every page kind's controls by name; a control a kind lacks is skipped.
const TDeviceBindings<G>& GeneralBindings()
{
    // Built once at the first call and then shared by the pages of every kind.
    static const TDeviceBindings<G> b = [] {
        TDeviceBindings<G> t;
        // Two names may stand for one field because a page has at most one of them: ComboBaudrate
        // is on the QP9 page and ComboDevBaud on the others, EditDemandCycle is on the QP9 page
        // and EditDemandTime on QP and QP5. A page with both would have two controls competing for
        // the field on storing.
        t.Edit("EditPassword", &G::Password)
            .Edit("EditDevAddr", &G::Address)
            .ComboText("ComboDevBaud", &G::Baudrate)
            .ComboText("ComboBaudrate", &G::Baudrate)
            .Index("RadioGroupParity", &G::Parity)
            .Index("ComboParity", &G::Parity)
            .Index("ComboVWire", &G::VoltageWiring)
            .Index("ComboIWire", &G::CurrentWiring)
            .Edit("EditPT1", &G::PT1)
            .Edit("EditPT2", &G::PT2)
            .Edit("EditCT1", &G::CT1)
            .Edit("EditCT2", &G::CT2)
            .Index("RadioGroupQMode", &G::PowerQCalculationMethod)
            .Index("RadioGroupVARPF", &G::VARPF)
            .Edit("EditLightTime", &G::BacklightTime)
            .Edit("EditDemandTime", &G::DemandWndInterval)
            .Edit("EditDemandCycle", &G::DemandWndInterval);
        return t;
    }();
    return b;
}

const TDeviceBindings<G3>& General3Bindings()
{
    static const TDeviceBindings<G3> b = [] {
        TDeviceBindings<G3> t;
        // Only the QP9 page has these controls, so this table changes nothing on the other kinds.
        // EditOverIHalfcycle has no binding, since it only mirrors EditSAGHalfcycle.
        t.Edit("EditCT41", &G3::CT41)
            .Edit("EditCT42", &G3::CT42)
            .Index("RadioGroupIaDirection", &G3::IaDirection)
            .Index("RadioGroupIbDirection", &G3::IbDirection)
            .Index("RadioGroupIcDirection", &G3::IcDirection)
            .Index("RadioGroupINValueType", &G3::INValueType)
            .Index("RadioGroupEnergyType", &G3::EnergyReadingType)
            .Check("CheckCommCh1", &G3::SealsCommCh1)
            .Check("CheckCommCh2", &G3::SealsCommCh2)
            .Check("CheckDeviceRunTime", &G3::SealsDeviceRunTime)
            .Check("CheckDICounters", &G3::SealsDICounters)
            .Check("CheckClockandTOU", &G3::SealsClockandTOU)
            .Index("ComboDemandType", &G3::DemandType)
            .Edit("EditDemandSubCycle", &G3::DemandSubCycle)
            .Check("CheckWiringCheck", &G3::WiringCheckEnabled, G3::WiringCheckOnWord)
            .Index("ComboWiringLoadType", &G3::WiringCheckLoadType)
            .Edit("EditWiringPF", &G3::WiringCheckPF)
            .Edit("EditDevAddr2", &G3::Address2)
            .Edit("EditRatedU", &G3::RatedU)
            .Edit("EditRatedI", &G3::RatedI)
            .Edit("EditSAGLevel", &G3::SAGLevel)
            .Edit("EditSAGHalfcycle", &G3::SAGHalfcycle)
            .Edit("EditVFailLevel", &G3::VFailLevel)
            .Edit("EditOverILevel", &G3::OverILevel);
        return t;
    }();
    return b;
}

// The second channel's settings lie in two records: baud rate and parity here in the output
// settings, the address EditDevAddr2 in TQuorvaPGeneralSettings3.
const TDeviceBindings<O>& SecondPortBindings()
{
    static const TDeviceBindings<O> b = [] {
        TDeviceBindings<O> t;
        t.ComboText("ComboBaudrate2", &O::Baudrate2).Index("ComboParity2", &O::Parity2);
        return t;
    }();
    return b;
}

} // namespace

// The virtual calls made here, such as LoadSettings and ConnectionKnown, run this class's
// versions, because the derived part does not exist yet. An override added to one of the four
// subclasses would not take part.
TFrameQuorvaPGeneralPage::TFrameQuorvaPGeneralPage(const TQuorvaPPageOwner& owner, TKind kind)
    : TFrameQuorvaPSettingsPage(owner)
    , PageKind(kind)
{
    // The later steps find controls by name, so the controls must exist first.
    Build();
    if (kind == TKind::QP9) {
        // The model's groups first, then the values.
        AdaptToMeter();
        ApplyTextSize(this);
        LoadSettings();
    } else {
        ApplyTextSize(this);
        LoadSettings();
        // AdaptToMeter runs only in this constructor, so a later load works on the trimmed lists
        // and does not bring removed entries back.
        AdaptToMeter();
    }
    // A device without a connection counts as serial; the window applies the rule again once
    // it knows the connection.
    ConnectionKnown(false);
    // The same start is used for the four kinds with a different count: 13 for QP, 20 for QP5, 19
    // for QP6 and QP9.
    ReloadOn(0x0100, kind == TKind::QP ? 13 : kind == TKind::QP5 ? 20 : 19);
    // QP9 alone reloads on these two as well; it is the only kind with controls bound to the third
    // general record and the second port.
    if (kind == TKind::QP9) {
        ReloadOn(0x1000, 45);
        ReloadOn(0x1080, 6);
    }
}

// Lays the page out from top to bottom in up to three columns, with row moving on after each
// finished line of groups. The object names given here are the keys for the binding tables,
// AdaptToMeter and NormaliseHiddenGroups, so a control renamed only here drops out of loading and
// storing without an error.
void TFrameQuorvaPGeneralPage::Build()
{
    const bool qp9 = PageKind == TKind::QP9;
    const bool qp = PageKind == TKind::QP;
    const bool qp6 = PageKind == TKind::QP6;
    QGridLayout* grid = AddSettingsPanel();
    // Ends at row 4 on a QP page, 5 on QP5 and QP6 and 10 on QP9, which is where the update button
    // goes.
    int row = 0;

    QGroupBox* security = AddGroup(grid, QStringLiteral("GroupBoxSecurity"), QStringLiteral("Security"), row, 0);
    EditPassword = AddEdit(
        security, QStringLiteral("Password"), QStringLiteral("EditPassword"), {}, QStringLiteral("Range: 0~9999"));
    // The password is never shown in the clear.
    EditPassword->setEchoMode(QLineEdit::Password);
    // Matches the range 0~9999: four digits at most.
    EditPassword->setMaxLength(4);
    // Kept as a member so that ConnectionKnown can hide the caption together with the edit.
    LabelPassword = findChild<QLabel*>(QStringLiteral("LabelPassword"));
    ButtonChangePassword
        = AddSendingButton(QStringLiteral("ButtonChangePassword"), QStringLiteral("Change Password"), security);
    // Row 1 across both columns, below the edit. ConnectionKnown shows either the edit or this
    // button.
    static_cast<QGridLayout*>(security->layout())->addWidget(ButtonChangePassword, 1, 0, 1, 2);
    connect(ButtonChangePassword, &QPushButton::clicked, this, &TFrameQuorvaPGeneralPage::ButtonChangePasswordClick);

    const QString addressHint = QStringLiteral("Range: 1~247");
    // The QP9 page names this group for channel 1, because it has a group for channel 2 further
    // down.
    QGroupBox* comm = AddGroup(grid, qp9 ? QStringLiteral("GroupBox1") : QStringLiteral("GroupBoxCommunication"),
        qp9 ? QStringLiteral("Communication Channel 1") : QStringLiteral("Communication"), row, 1, 1, 2);
    QLineEdit* address = AddEdit(comm, QStringLiteral("Address"), QStringLiteral("EditDevAddr"), {}, addressHint);
    // A starting value only; LoadSettings replaces it with the address held by the form.
    address->setText(QStringLiteral("1"));
    AddUpDown(QStringLiteral("UpDownAddr"), address, 1, 247);
    // The QP9 page has parity as a combo inside this group. QP5 and QP6 get a radio group on a row
    // of its own below, and QP has no parity control at all, so its page leaves that field alone.
    if (qp9) {
        AddCombo(comm, QStringLiteral("Baud Rate"), QStringLiteral("ComboBaudrate"), Rates7, QStringLiteral("bps"));
        AddCombo(comm, QStringLiteral("Parity"), QStringLiteral("ComboParity"), ParityTexts);
    } else {
        AddCombo(comm, QStringLiteral("Baud Rate"), QStringLiteral("ComboDevBaud"), qp || qp6 ? Rates6 : Rates7,
            QStringLiteral("bps"));
    }
    ++row;
    if (!qp && !qp9)
        AddRadio(grid, QStringLiteral("RadioGroupParity"), QStringLiteral("Parity"), ParityTexts, row++, 0, 3, 4);

    QGroupBox* wiring = AddGroup(grid, QStringLiteral("GroupBoxWiring"), QStringLiteral("Wiring"), row, 0);
    // Bound by position, so the order of a kind's list decides the stored number: 3LL is index 3
    // on QP but index 1 on the others. Reordering a list would change what is stored for the same
    // choice.
    AddCombo(wiring, QStringLiteral("Voltage"), QStringLiteral("ComboVWire"),
        qp        ? Texts({ "3LN", "2LN", "2LL", "3LL" })
            : qp6 ? Texts({ "3LN", "3LL", "2LL" })
                  : Texts({ "3LN", "3LL", "2LL", "1LN", "1LL" }));
    // Here too the order differs: 1CT is index 1 on QP and index 2 on QP5 and QP9. QP6 has a
    // single choice.
    AddCombo(wiring, QStringLiteral("Current"), QStringLiteral("ComboIWire"),
        qp        ? Texts({ "3CT", "1CT", "2CT" })
            : qp6 ? Texts({ "3CT" })
                  : Texts({ "3CT", "2CT", "1CT" }));

    QGroupBox* ratios = AddGroup(grid, QStringLiteral("GroupBoxRatios"), QStringLiteral("PT and CT Ratios"), row, 1);
    AddEdit(ratios, QStringLiteral("PT1"), QStringLiteral("EditPT1"), QStringLiteral("V"),
        QStringLiteral("Range: 50.0~1000000.0"));
    AddEdit(ratios, QStringLiteral("PT2"), QStringLiteral("EditPT2"), QStringLiteral("V"),
        QStringLiteral("Range: 50.0~400.0"));
    AddEdit(ratios, QStringLiteral("CT1"), QStringLiteral("EditCT1"), QStringLiteral("A"),
        QStringLiteral("Range: 1~50000 or 5~50000"));
    AddEdit(
        ratios, QStringLiteral("CT2"), QStringLiteral("EditCT2"), QStringLiteral("A"), QStringLiteral("Range: 1 or 5"));
    // Only QP9 has this second pair; ShowCurrentInputType sets the unit and hint of EditCT42 as it
    // does for EditCT2.
    if (qp9) {
        AddEdit(ratios, QStringLiteral("CTN1"), QStringLiteral("EditCT41"), QStringLiteral("A"),
            QStringLiteral("Range: 1~50000 or 5~50000"));
        AddEdit(ratios, QStringLiteral("CTN2"), QStringLiteral("EditCT42"), QStringLiteral("A"),
            QStringLiteral("Range: 1 or 5"));
    }
    ++row;

    const QStringList methods = Texts({ "Method 1 (True)", "Method 2 (Generalized)" });
    const QStringList conventions = Texts({ "IEC", "IEEE" });
    if (qp9) {
        const char* directions[3][2] = { { "RadioGroupIaDirection", "I L1 Direction" },
            { "RadioGroupIbDirection", "I L2 Direction" }, { "RadioGroupIcDirection", "I L3 Direction" } };
        // One group per column, so the three directions share a row.
        for (int k = 0; k < 3; ++k)
            AddRadio(grid, QString::fromLatin1(directions[k][0]), QString::fromLatin1(directions[k][1]),
                Texts({ "Positive", "Negative" }), row, k, 1, 2);
        ++row;
        AddRadio(grid, QStringLiteral("RadioGroupINValueType"), QStringLiteral("I N Value"),
            Texts({ "Calculated", "Measured" }), row, 0, 1, 2);
        AddRadio(grid, QStringLiteral("RadioGroupEnergyType"), QStringLiteral("Energy Reading"),
            Texts({ "Primary", "Secondary" }), row, 1, 1, 2);
        ++row;
    }
    AddRadio(grid, QStringLiteral("RadioGroupQMode"), QStringLiteral("VAR Calculation Method"), methods, row, 0, 1, 2);
    // QP and QP6 lack this choice, so their pages do not change the VARPF field.
    if (!qp && !qp6)
        AddRadio(
            grid, QStringLiteral("RadioGroupVARPF"), QStringLiteral("VAR/PF  Convention"), conventions, row, 1, 1, 2);
    ++row;

    if (qp9) {
        QGroupBox* seals = AddGroup(grid, QStringLiteral("GroupBoxSeals"),
            QStringLiteral("Non-Standard Seal Options of Seals"), row++, 0, 1, 3);
        auto* sealGrid = static_cast<QGridLayout*>(seals->layout());
        auto* note
            = new QLabel(QStringLiteral("Note: Some parameters cannot be set when seals status is sealed!"), seals);
        note->setObjectName(QStringLiteral("LabelSealNote"));
        // At a large text size the note takes two lines and the options fewer columns, rather than the
        // page scrolling sideways.
        note->setWordWrap(true);
        MarkWrappingRows(seals);
        sealGrid->addWidget(note, 0, 0, 1, 3);
        const char* checks[5][2] = { { "CheckCommCh1", "Communication Channel 1" },
            { "CheckCommCh2", "Communication Channel 2" }, { "CheckDeviceRunTime", "Device Run-Time" },
            { "CheckDICounters", "DI Counters" }, { "CheckClockandTOU", "Device Clock + TOU Related" } };
        for (int k = 0; k < 5; ++k) {
            auto* check = new QCheckBox(QString::fromLatin1(checks[k][1]), seals);
            check->setObjectName(QString::fromLatin1(checks[k][0]));
            // Three check boxes to a line, starting in row 1 below the note: k = 3 gives row 2,
            // column 0, and k = 4 gives row 2, column 1.
            sealGrid->addWidget(check, 1 + k / 3, k % 3);
        }
    }

    QGroupBox* other = AddGroup(
        grid, qp9 ? QStringLiteral("GroupBoxOther") : QStringLiteral("GroupBoxOther"), QStringLiteral("Other"), row, 0);
    QLineEdit* light = AddEdit(other, QStringLiteral("Turn On the Backlight"), QStringLiteral("EditLightTime"),
        QStringLiteral("min"), QStringLiteral("Range: 0~120"));
    light->setText(QStringLiteral("0"));
    AddUpDown(QStringLiteral("UpDownLightTime"), light, 0, 120);
    const QString demandHint = QStringLiteral("Range: 1~30");
    // From here QP9 gets its own groups, down to Voltage Fail. QP and QP5 get only a demand
    // interval, and QP6 has no demand group.
    if (qp9) {
        QGroupBox* demand = AddGroup(grid, QStringLiteral("GroupBoxDemand"), QStringLiteral("Demand"), row, 1, 1, 2);
        QLineEdit* cycle = AddEdit(demand, QStringLiteral("Averaging Interval Window"),
            QStringLiteral("EditDemandCycle"), QStringLiteral("min"), demandHint);
        cycle->setText(QStringLiteral("1"));
        AddUpDown(QStringLiteral("UpDownDemandCycle"), cycle, 1, 30);
        QLineEdit* sub = AddEdit(demand, QStringLiteral("Sub-Interval"), QStringLiteral("EditDemandSubCycle"),
            QStringLiteral("min"), demandHint);
        sub->setText(QStringLiteral("1"));
        AddUpDown(QStringLiteral("UpDownDemandSubCycle"), sub, 1, 30);
        AddCombo(demand, QStringLiteral("Type"), QStringLiteral("ComboDemandType"),
            Texts({ "Sliding Window Demand", "Fixed Window Demand", "Rolling Window Demand", "Thermal Demand" }));
        ++row;

        QGroupBox* check
            = AddGroup(grid, QStringLiteral("GroupBoxWiringCheck"), QStringLiteral("Wiring Check"), row, 0);
        auto* enabled = new QCheckBox(QStringLiteral("Enabled"), check);
        enabled->setObjectName(QStringLiteral("CheckWiringCheck"));
        static_cast<QGridLayout*>(check->layout())->addWidget(enabled, 0, 0, 1, 2);
        AddCombo(check, QStringLiteral("Expected Load Type"), QStringLiteral("ComboWiringLoadType"),
            Texts({ "R", "L", "C" }));
        AddEdit(check, QStringLiteral("Expected Power Factor"), QStringLiteral("EditWiringPF"), {},
            QStringLiteral("Range: -1.0~1.0"));

        QGroupBox* comm2 = AddGroup(
            grid, QStringLiteral("GroupBoxCommCh2"), QStringLiteral("Communication Channel 2"), row, 1, 1, 2);
        QLineEdit* address2
            = AddEdit(comm2, QStringLiteral("Address"), QStringLiteral("EditDevAddr2"), {}, addressHint);
        address2->setText(QStringLiteral("1"));
        AddUpDown(QStringLiteral("UpDownAddr2"), address2, 1, 247);
        AddCombo(comm2, QStringLiteral("Baud Rate"), QStringLiteral("ComboBaudrate2"), Rates7, QStringLiteral("bps"));
        AddCombo(comm2, QStringLiteral("Parity"), QStringLiteral("ComboParity2"), ParityTexts);
        ++row;

        QGroupBox* rated = AddGroup(grid, QStringLiteral("GroupBoxRatedValue"), QString(), row, 0);
        AddEdit(rated, QStringLiteral("Rated Voltage:"), QStringLiteral("EditRatedU"), QStringLiteral("V"),
            QStringLiteral("Range: 50~400"));
        AddEdit(rated, QStringLiteral("Rated Current:"), QStringLiteral("EditRatedI"), QStringLiteral("A"),
            QStringLiteral("Range: 0.5~5"));
        QGroupBox* sag = AddGroup(grid, QStringLiteral("GroupBoxVoltageSag"), QStringLiteral("Voltage Sag"), row, 1);
        AddEdit(sag, QStringLiteral("Level Threshold:"), QStringLiteral("EditSAGLevel"), QStringLiteral("%"),
            QStringLiteral("Range: 20~100"));
        QLineEdit* sagHalf = AddEdit(sag, QStringLiteral("Half-cycle Threshold:"), QStringLiteral("EditSAGHalfcycle"),
            QStringLiteral("Half-cycle"), QStringLiteral("Range: 4~200"));
        QGroupBox* over = AddGroup(grid, QStringLiteral("GroupBoxOverCurrent"), QStringLiteral("Over-Current"), row, 2);
        AddEdit(over, QStringLiteral("Level Threshold:"), QStringLiteral("EditOverILevel"), QStringLiteral("%"),
            QStringLiteral("Range: 50~150"));
        QLineEdit* overHalf = AddEdit(over, QStringLiteral("Half-cycle Threshold:"),
            QStringLiteral("EditOverIHalfcycle"), QStringLiteral("Half-cycle"), QStringLiteral("Range: 4~200"));
        // Display only: the text follows EditSAGHalfcycle through EditSAGHalfcycleChange.
        overHalf->setReadOnly(true);
        ++row;
        QGroupBox* fail = AddGroup(grid, QStringLiteral("GroupBoxVoltageFail"), QStringLiteral("Voltage Fail"), row, 0);
        AddEdit(fail, QStringLiteral("Threshold:"), QStringLiteral("EditVFailLevel"), QStringLiteral("%"),
            QStringLiteral("Range: 20~100"));
        // textChanged also fires when a load sets the text, not only on typing, so the mirrored
        // field follows both.
        connect(sagHalf, &QLineEdit::textChanged, this, &TFrameQuorvaPGeneralPage::EditSAGHalfcycleChange);
    } else if (!qp6) {
        // AdaptToMeter hides this group on some QP5 models; NormaliseHiddenGroups then looks after
        // EditDemandTime.
        QGroupBox* demand = AddGroup(grid, QStringLiteral("GroupBox19"), QStringLiteral("Demand"), row, 1, 1, 2);
        QLineEdit* time = AddEdit(demand, QStringLiteral("Averaging Interval Window"), QStringLiteral("EditDemandTime"),
            QStringLiteral("min"), demandHint);
        time->setText(QStringLiteral("1"));
        AddUpDown(QStringLiteral("UpDownDemandTime"), time, 1, 30);
    }
    ++row;

    // The button's object name ends in an s on the QP page only, so code that must reach it on
    // every kind should use the member and not one fixed name.
    ButtonSetBaseSetting
        = AddSendingButton(qp ? QStringLiteral("ButtonSetBaseSettings") : QStringLiteral("ButtonSetBaseSetting"),
            QStringLiteral("Update Device"), grid->parentWidget());
    grid->addWidget(ButtonSetBaseSetting, row, 2, Qt::AlignRight);
    connect(ButtonSetBaseSetting, &QPushButton::clicked, this, &TFrameQuorvaPGeneralPage::ButtonSetBaseSettingClick);
    AddWidthReference();
}

// Fits the finished page to the model index and firmware. Hidden controls are not deleted: the
// binding tables still load and store them, which is why StoreSettings has to normalise them.
void TFrameQuorvaPGeneralPage::AdaptToMeter()
{
    const int model = Form().ModelIndex;
    const QString& firmware = Form().FirmwareVersion;
    // Names that the page does not have are passed over.
    const auto hide = [this](std::initializer_list<const char*> names) {
        for (const char* name : names)
            if (QWidget* w = findChild<QWidget*>(QLatin1String(name)))
                w->hide();
    };
    // The combo itself must exist, as it does on the QP5 page, the only kind that uses this. A
    // text that is not in the list is skipped.
    const auto removeItems = [this](const char* list, std::initializer_list<const char*> texts) {
        auto* combo = findChild<QComboBox*>(QLatin1String(list));
        for (const char* text : texts)
            if (const int i = combo->findText(QLatin1String(text), Qt::MatchExactly); i >= 0)
                combo->removeItem(i);
    };
    if (PageKind == TKind::QP5) {
        if (!FirmwareFrom(firmware, "2.01")) {
            removeItems("ComboDevBaud", { "57600" });
            // The removed entries are the last two of the list, so 3LN, 3LL and 2LL keep the
            // indexes 0 to 2 and the stored numbers keep their meaning.
            removeItems("ComboVWire", { "1LL", "1LN" });
            // Leaves 3CT at index 0 as the only choice.
            removeItems("ComboIWire", { "2CT", "1CT" });
        } else if (model > 2) {
            // Reached only from firmware 2.01 on; with older firmware the model is not looked at.
            hide({ "RadioGroupVARPF", "GroupBox19" });
        }
    }
    if (PageKind != TKind::QP9)
        return;
    // Model 2 matches none of the branches and keeps the full page.
    if (model == 0)
        hide({ "CheckClockandTOU", "GroupBoxRatedValue", "GroupBoxVoltageSag", "GroupBoxVoltageFail",
            "GroupBoxOverCurrent" });
    else if (model == 1)
        hide({ "CheckClockandTOU" });
    else if (model >= 3)
        hide({ "RadioGroupVARPF", "CheckDICounters", "CheckCommCh2", "CheckClockandTOU", "GroupBoxDemand",
            "GroupBoxWiringCheck", "GroupBoxCommCh2", "GroupBoxRatedValue", "GroupBoxVoltageSag", "GroupBoxVoltageFail",
            "GroupBoxOverCurrent" });
}

// Fills the controls from the form's three records. A held load type below -1 is shown as -1 minus
// the value, so -2 appears as 1 and -3 as 2. The half-cycle mirror comes last because it copies a
// field that the bindings have just filled.
void TFrameQuorvaPGeneralPage::LoadSettings()
{
    TFormQuorvaP5Form& form = Form();
    GeneralBindings().Load(*this, form.GeneralSettings);
    General3Bindings().Load(*this, form.GeneralSettings3);
    // Load type codes 1 and 2 are held as -2 and -3: shown as the meter's codes, no item chosen.
    if (auto* load = findChild<QComboBox*>(QStringLiteral("ComboWiringLoadType"));
        load && form.GeneralSettings3.WiringCheckLoadType < -1)
        ShowListHeld(load, QString::number(-1 - form.GeneralSettings3.WiringCheckLoadType));
    SecondPortBindings().Load(*this, form.OutputSettings);
    // Only these two kinds adapt the CT unit to the current input; QP and QP6 keep the unit A
    // given in Build.
    if (PageKind == TKind::QP5 || PageKind == TKind::QP9)
        ShowCurrentInputType();
    if (PageKind == TKind::QP9)
        EditSAGHalfcycleChange();
}

// Sets unit, hint and editability of the CT2 and CTN2 fields from the form's current input type.
// Types 333 and 100 give mV and a read-only field, 200 and 668 give mA and a field that can still
// be edited, and other values give A. Type 200, for example, shows mA with the hint "Equivalent to
// 1 A".
void TFrameQuorvaPGeneralPage::ShowCurrentInputType()
{
    const int type = Form().CurrentInputType;
    // A QP5 below firmware 2.01 is shown with A whatever the type says.
    const bool older = PageKind == TKind::QP5 && !FirmwareFrom(Form().FirmwareVersion, "2.01");
    const bool sensor = !older && (type == 333 || type == 100);
    const bool milliamps = !older && (type == 200 || type == 668);
    const QString unit = sensor ? QStringLiteral("mV") : milliamps ? QStringLiteral("mA") : QStringLiteral("A");
    const QString hint = sensor || milliamps ? QStringLiteral("Equivalent to 1 A") : QStringLiteral("Range: 1 or 5");
    for (const auto& [edit, label] :
        { std::pair { "EditCT2", "LabelCT2Unit" }, std::pair { "EditCT42", "LabelCT42Unit" } }) {
        auto* e = findChild<QLineEdit*>(QLatin1String(edit));
        // The QP5 page has no EditCT42, so the second pair is skipped there.
        if (!e)
            continue;
        // Called with false as well, so a reload with another input type makes the field editable
        // again.
        ShowReadOnly(e, sensor);
        e->setToolTip(hint);
        if (auto* l = findChild<QLabel*>(QLatin1String(label)))
            l->setText(unit);
    }
}

// Makes sure the edits in hidden groups hold readable numbers before the bindings store them,
// since the user cannot see or correct such a field. A readable value is kept; the fallback is
// used only when the text does not parse. A group newly hidden in AdaptToMeter needs its edits
// added here.
void TFrameQuorvaPGeneralPage::NormaliseHiddenGroups()
{
    // isHidden is true only for a group that was itself hidden. A test with isVisible would also
    // catch groups that are merely off screen because their page is not showing.
    const auto hidden = [this](const char* group) {
        const QWidget* w = findChild<QWidget*>(QLatin1String(group));
        return w && w->isHidden();
    };
    // Trims, parses and writes back: 20 with spaces around it becomes plain 20, and an empty text
    // becomes the fallback. The edit must exist, which holds because the calls stand behind a test
    // that its group was found.
    const auto integer = [this](const char* name, int fallback) {
        auto* edit = findChild<QLineEdit*>(QLatin1String(name));
        bool ok = false;
        const int value = edit->text().trimmed().toInt(&ok);
        edit->setText(QString::number(ok ? value : fallback));
    };
    // Same rule for decimals. The text is rewritten through FloatToStr even when it parsed, so its
    // spelling may change.
    const auto real = [this](const char* name, double fallback) {
        auto* edit = findChild<QLineEdit*>(QLatin1String(name));
        double value = 0;
        edit->setText(FloatToStr(TryStrToFloat(edit->text().trimmed(), value) ? value : fallback));
    };
    // Of the two items AdaptToMeter hides on a QP5 page, only GroupBox19 holds an edit.
    if (PageKind == TKind::QP5) {
        if (hidden("GroupBox19"))
            integer("EditDemandTime", 1);
        return;
    }
    if (PageKind != TKind::QP9)
        return;
    // 15 and 1 replace unreadable text only; a held interval of 20 stays 20.
    if (hidden("GroupBoxDemand")) {
        integer("EditDemandCycle", 15);
        integer("EditDemandSubCycle", 1);
    }
    if (hidden("GroupBoxWiringCheck"))
        real("EditWiringPF", 1.0);
    if (hidden("GroupBoxCommCh2")) {
        integer("EditDevAddr2", 1);
        auto* baud = findChild<QComboBox*>(QStringLiteral("ComboBaudrate2"));
        // Index -1 means that nothing is chosen; the first entry, 1200, is taken then.
        if (baud->currentIndex() < 0)
            baud->setCurrentIndex(0);
    }
    // The rated current allows fractions, from 0.5 up, and so goes through the decimal helper; the
    // voltage is handled as a whole number.
    if (hidden("GroupBoxRatedValue")) {
        integer("EditRatedU", 400);
        real("EditRatedI", 5.0);
    }
    // If the half-cycle text changes here, textChanged carries it on to EditOverIHalfcycle.
    if (hidden("GroupBoxVoltageSag")) {
        integer("EditSAGLevel", 50);
        integer("EditSAGHalfcycle", 10);
    }
    if (hidden("GroupBoxVoltageFail"))
        integer("EditVFailLevel", 20);
    if (hidden("GroupBoxOverCurrent"))
        integer("EditOverILevel", 100);
}

// The reverse of LoadSettings over the same three tables. Normalising must come first, because the
// bindings read hidden edits as well as visible ones. Only the form's records are changed here;
// writing to the device is started by ButtonSetBaseSettingClick.
void TFrameQuorvaPGeneralPage::StoreSettings()
{
    NormaliseHiddenGroups();
    TFormQuorvaP5Form& form = Form();
    GeneralBindings().Store(*this, form.GeneralSettings);
    General3Bindings().Store(*this, form.GeneralSettings3);
    SecondPortBindings().Store(*this, form.OutputSettings);
}

// Sets the three widgets outright on each call, so it can be repeated when the connection becomes
// known. A hidden EditPassword stays bound by name and is still loaded and stored.
void TFrameQuorvaPGeneralPage::ConnectionKnown(bool network)
{
    // On the network the password is asked for before every write and changed by the dialog.
    LabelPassword->setVisible(!network);
    EditPassword->setVisible(!network);
    ButtonChangePassword->setVisible(network);
}

// The write is passed as a callback, so ConfirmedWrite decides whether and when WriteGeneralPage
// runs.
void TFrameQuorvaPGeneralPage::ButtonSetBaseSettingClick()
{
    ConfirmedWrite([this] { Form().WriteGeneralPage(); });
}

void TFrameQuorvaPGeneralPage::ButtonChangePasswordClick()
{
    // The dialog lives on the stack, works on the same form as the page and is destroyed when the
    // handler ends.
    TFormQP5_ChangePassword dialog(this, Form());
    Prompts::ShowModal(dialog);
}

// Copies the sag half-cycle text into the read-only over-current field, so both show one
// threshold. Only the QP9 page has the two edits; on the other kinds the checks make this do
// nothing.
void TFrameQuorvaPGeneralPage::EditSAGHalfcycleChange()
{
    auto* sag = findChild<QLineEdit*>(QStringLiteral("EditSAGHalfcycle"));
    auto* over = findChild<QLineEdit*>(QStringLiteral("EditOverIHalfcycle"));
    if (sag && over)
        over->setText(sag->text());
}

// The four subclasses add only a kind and an object name. This one gets the six-rate list, no
// parity control and its own order of wiring entries.
TFrameQP_BaseSettings::TFrameQP_BaseSettings(const TQuorvaPPageOwner& owner)
    : TFrameQuorvaPGeneralPage(owner, TKind::QP)
{
    setObjectName(QStringLiteral("FrameQP_BaseSettings"));
}

// Has the QP page's demand group and adds parity and VAR/PF radio groups. It is the one kind whose
// lists AdaptToMeter trims.
TFrameQP5_BaseSettings::TFrameQP5_BaseSettings(const TQuorvaPPageOwner& owner)
    : TFrameQuorvaPGeneralPage(owner, TKind::QP5)
{
    setObjectName(QStringLiteral("FrameQP5_BaseSettings"));
}

// Has no demand group, no VAR/PF choice and only 3CT for the current wiring, and AdaptToMeter
// changes nothing on it.
TFrameQP6_BaseSettings::TFrameQP6_BaseSettings(const TQuorvaPPageOwner& owner)
    : TFrameQuorvaPGeneralPage(owner, TKind::QP6)
{
    setObjectName(QStringLiteral("FrameQP6_BaseSettings"));
}

// One class serves the different QP9 models; what sets them apart is settled by AdaptToMeter in
// the base constructor, before this body runs.
TFrameQP9_BaseSettings::TFrameQP9_BaseSettings(const TQuorvaPPageOwner& owner)
    : TFrameQuorvaPGeneralPage(owner, TKind::QP9)
{
    setObjectName(QStringLiteral("FrameQP9_BaseSettings"));
}
