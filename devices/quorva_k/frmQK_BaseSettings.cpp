/*
 * Builds and serves the general settings page for three model variants from one shared class, with
 * three thin subclasses that pass the variant and set the object name. Build creates the controls,
 * ApplyFirmwareRules hides or shortens what the firmware lacks, and LoadSettings fills in the
 * values, in that order. Controls are tied to fields of the form's GeneralSettings by object name
 * through the table from Bindings, which serves both loading and storing, so renaming a control
 * cuts its link. CreateQuorvaKGeneralPage picks the variant from the firmware and the model.
 */
#include "frmQK_BaseSettings.h"

#include "Prompts.h"
#include "cstQuorvaK.h"
#include "frmQKChangepassword.h"
#include "frmQuorvaKForm.h"
#include "glbQuorvaKReads.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using TVariant = TFrameQuorvaKGeneralPage::TVariant;
using G = TQuorvaKGeneralSettings;

namespace {

using DeviceSettingsLayout::Texts;

// The Quorva KD lists lack "2LN" and "1CT": register values and items differ. A value without an
// item (2LN, 1CT or one no list knows) is none (-1): the page shows it as the meter holds it.
int KdVoltageItem(int value)
{
    // Register value 2 is "2LL", item 1 of the short list, and 3 is "3LL", item 2. Value 1 has no
    // item and gives -1.
    return value == 0 ? 0 : value == 2 ? 1 : value == 3 ? 2 : -1;
}
int KdVoltageValue(int item)
{
    // Reverses KdVoltageItem for the three listed items: item 1 goes back to 2, item 2 to 3, and
    // item 0 to 0.
    return item == 1 ? 2 : item == 2 ? 3 : 0;
}
int KdCurrentItem(int value)
{
    // Register value 2 is "2CT", item 1 of the two-item list; value 1 gives -1.
    return value == 0 ? 0 : value == 2 ? 1 : -1;
}
int KdCurrentValue(int item)
{
    // Item 1 goes back to register value 2, so the skipped value 1 is never written from this
    // list.
    return item == 1 ? 2 : 0;
}

// Lists the controls of the three variants together, though a page builds just part of them. Some
// fields appear twice under different names, such as Baudrate for ComboDevBaud and ComboBaudrate1;
// a page creates at most one of the two, so they do not compete for the field.
TQuorvaKBindings<G> Bindings(TVariant variant)
{
    TQuorvaKBindings<G> b;
    b.Edit("EditPassword", &G::Password)
        .Edit("EditDevAddr", &G::Address)
        .ComboText("ComboDevBaud", &G::Baudrate)
        .ComboText("ComboBaudrate1", &G::Baudrate)
        .Index("ComboParity1", &G::Parity1)
        .Index("RadioGroupParity1", &G::Parity1)
        .Index("ComboParity2", &G::Parity2)
        .Index("RadioGroupParity2", &G::Parity2);
    // The wiring lists are the one place where the variants need different tables. Elsewhere the
    // list position is the register value, but the QKD lists skip values and need the conversions
    // above.
    if (variant == TVariant::QKD)
        b.Index("ComboVWire", &G::VoltageWiring, KdVoltageItem, KdVoltageValue)
            .Index("ComboIWire", &G::CurrentWiring, KdCurrentItem, KdCurrentValue);
    else
        b.Index("ComboVWire", &G::VoltageWiring).Index("ComboIWire", &G::CurrentWiring);
    // RadioGroupDemandAlgorithmic and ComboDemandAlgorithmic sound alike but are bound to
    // different fields, and the QKN page has both.
    b.Edit("EditPT1", &G::PT1)
        .Edit("EditPT2", &G::PT2)
        .Edit("EditCT1", &G::CT1)
        .Edit("EditCT2", &G::CT2)
        .Edit("EditCT41", &G::CT41)
        .Edit("EditCT42", &G::CT42)
        .Edit("EditDOPulseConstP", &G::DOPulseConstP)
        .Edit("EditDOPulseConstQ", &G::DOPulseConstQ)
        .Edit("EditLightTime", &G::BacklightTime)
        .Edit("EditDemandTime", &G::DemandPeriod)
        .IndexFrom("RadioGroupDemandAlgorithmic", &G::DemandCalculationMethod, 1)
        .Index("RadioGroupIaDirection", &G::IaDirection)
        .Index("RadioGroupIbDirection", &G::IbDirection)
        .Index("RadioGroupIcDirection", &G::IcDirection)
        .Index("RadioGroupVARPFConvention", &G::VARPFConvention)
        .Index("RadioGroupEnergyMeasureMode", &G::EnergyMode)
        .Index("RadioGroupQMode", &G::PowerQCalculationMethod)
        .Index("RadioGroupEnergyReadingType", &G::EnergyReadingType)
        .Index("RadioGroupModuleSOEEnabled", &G::ModuleSOEEnabled)
        .Index("RadioGroupRTReadingFlag", &G::RTReadingFlag)
        .ComboText("ComboDevBaud2", &G::Baudrate2)
        .ComboText("ComboBaudrate2", &G::Baudrate2)
        .Edit("EditDevAddr2", &G::Address2)
        .Index("ComboProtocol1", &G::Protocol)
        .Index("ComboProtocol2", &G::Protocol2)
        .Check("CheckCommCh1", &G::SealsCommCh1)
        .Check("CheckCommCh2", &G::SealsCommCh2)
        .Check("CheckDeviceRunTime", &G::SealsDeviceRunTime)
        .Check("CheckDICounters", &G::SealsDICounters)
        .Check("CheckClockandTOU", &G::SealsClockandTOU)
        .Index("ComboDemandAlgorithmic", &G::DemandAlgorithmic)
        .Edit("EditDemandSubCycle", &G::DemandSubCycle)
        .Index("ComboLoadPercentage", &G::LoadPercentage)
        .Edit("EditRatedLoadWatt", &G::RatedLoadWatt)
        .Index("RadioGroupINValueType", &G::INValueType)
        .Check("CheckBidiEnergyEnabled", &G::BidiEnergyEnabled)
        .Index("ComboBidiEnergySwitching", &G::BidiEnergySwitching)
        .Index("ComboBidiEnergyDirection", &G::BidiEnergyDirection)
        .Index("ComboBidiEnergyEnergy1", &G::BidiEnergyEnergy1)
        .Index("ComboBidiEnergyEnergy2", &G::BidiEnergyEnergy2)
        .Index("ComboBidiEnergyEnergy3", &G::BidiEnergyEnergy3);
    return b;
}

// The position in the list is the stored switching mode, so the order of the modules matters.
// "Comm. Control" is 0, the six inputs of module 11 are 1 to 6, and module 12 starts at 15 after
// the four inputs each of 21 and 31. There are 29 items in all.
QStringList SwitchingTexts()
{
    QStringList items { QStringLiteral("Comm. Control") };
    // Each pair is a module and its number of inputs. The module's digits are split to build the
    // input name: module 12 with input 3 gives 12 / 10 = 1 and 2 * 10 + 3 = 23, hence "DI 123
    // Control".
    const std::pair<int, int> modules[] = { { 11, 6 }, { 21, 4 }, { 31, 4 }, { 12, 6 }, { 22, 4 }, { 32, 4 } };
    for (auto [module, inputs] : modules)
        for (int k = 1; k <= inputs; ++k)
            items += QStringLiteral("DI %1%2 Control").arg(module / 10).arg(module % 10 * 10 + k);
    return items;
}

} // namespace

// The order matters: the firmware rules look up controls that Build made, and the values are
// loaded into lists that are already cut to length.
TFrameQuorvaKGeneralPage::TFrameQuorvaKGeneralPage(const TQuorvaKPageOwner& owner, TVariant variant)
    : TFrameQuorvaKSettingsPage(owner)
    , Variant(variant)
{
    Build();
    ApplyFirmwareRules();
    AddWidthReference();
    // Every block read for the page reloads it, whatever the model (a Quorva KZ below "3.01"
    // shows this page too).
    if (Variant == TVariant::QKN) {
        // Start address and register count of each block. ReloadOn is called with the same pairs
        // the reads use, so a block read under another start or length needs an entry of its own.
        for (auto [start, count] : { std::pair { 0x0FFD, 3 }, { 0x1000, 29 }, { 0x101D, 3 }, { 0x1020, 1 },
                 { 0x1022, 11 }, { 0x102C, 2 }, { 0x102F, 4 }, { 0x1038, 1 }, { 0x1680, 6 } })
            ReloadOn(static_cast<std::uint16_t>(start), count);
    } else {
        for (auto [start, count] :
            { std::pair { 0x0FFF, 1 }, { 0x1000, 29 }, { 0x101D, 1 }, { 0x102F, 1 }, { 0x1030, 1 } })
            ReloadOn(static_cast<std::uint16_t>(start), count);
    }
    // Without a connection the password field and the change button both stay as Build left them,
    // until ConnectionKnown is called.
    if (Form().Connection)
        ConnectionKnown(Form().Connection->IsNetworkConnection());
    LoadSettings();
}

// Lays the groups out in a three-column grid, with `row` as the running line. A call that passes
// `row++` closes the current line, so groups must be added in the order shown. Captions, ranges
// and item lists differ by variant, while shared controls keep the same object name so that one
// binding fits them.
void TFrameQuorvaKGeneralPage::Build()
{
    using namespace cstQuorvaK;
    const bool qkn = Variant == TVariant::QKN;
    const bool qkd = Variant == TVariant::QKD;
    const bool qk = Variant == TVariant::QK;

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("PanelContent"));
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(4, 4, 4, 4);
    // The content must belong to the page before the groups are added, because findChild on the
    // page is used further down to fetch a label that AddEdit made.
    content->setParent(this);
    if (qkn) {
        // Its three columns take what the window gives; the page host scrolls when that is too little.
        layout()->addWidget(content);
    } else {
        // No wider than the layout the page was designed for.
        TFrameDevicePage::CapToDesignWidth(content);
        layout()->addWidget(content);
    }

    int row = 0;
    QGroupBox* security = AddGroup(grid, QStringLiteral("GroupBoxSecurity"), QStringLiteral("Security"), row, 0);
    EditPassword = AddEdit(security, QStringLiteral("Password"), QStringLiteral("EditPassword"), {},
        qkn ? QStringLiteral("Range: 0000~9999") : QStringLiteral("Range: 0~9999"));
    // The password is never shown in the clear.
    EditPassword->setEchoMode(QLineEdit::Password);
    EditPassword->setMaxLength(4);
    // The caption label is picked up by the name AddEdit derives from EditPassword and then
    // renamed. From here on it cannot be found as "LabelPassword"; ConnectionKnown uses the
    // pointer instead.
    Label388 = findChild<QLabel*>(QStringLiteral("LabelPassword"));
    Label388->setObjectName(QStringLiteral("Label388"));
    ButtonChangePassword
        = AddSendingButton(QStringLiteral("ButtonChangePassword"), QStringLiteral("Change Password"), security);
    static_cast<QGridLayout*>(security->layout())->addWidget(ButtonChangePassword, 1, 0, 1, 2);
    connect(ButtonChangePassword, &QPushButton::clicked, this, &TFrameQuorvaKGeneralPage::ButtonChangePasswordClick);

    const QString addressHint = QStringLiteral("Range: 1~247");
    // "115200" has to stay last: for older firmware ApplyFirmwareRules cuts the list from the end
    // to six entries, which removes exactly this one.
    const QStringList baud1 = qkn ? Texts({ "1200", "2400", "4800", "9600", "19200", "38400", "115200" })
                                  : Texts({ "1200", "2400", "4800", "9600", "19200", "38400" });
    QGroupBox* comm = AddGroup(grid, QStringLiteral("GroupBoxCommunication"),
        qkn ? QStringLiteral("Communication Channel 1") : QStringLiteral("Communication"), row, 1);
    QLineEdit* address = AddEdit(comm, QStringLiteral("Address"), QStringLiteral("EditDevAddr"), {}, addressHint);
    AddUpDown(QStringLiteral("UpDownDevAddr"), address, 1, 247);
    // The QKN page splits communication into two groups with protocol lists. The other variants
    // keep one group, where the second port has just a baud rate.
    if (qkn) {
        AddCombo(comm, QStringLiteral("Baud Rate"), QStringLiteral("ComboBaudrate1"), baud1, QStringLiteral("bps"));
        AddCombo(comm, QStringLiteral("Parity"), QStringLiteral("ComboParity1"), Texts(ParityTexts));
        QComboBox* protocol
            = AddCombo(comm, QStringLiteral("Protocol"), QStringLiteral("ComboProtocol1"), Texts(ProtocolTexts));
        QGroupBox* comm2 = AddGroup(
            grid, QStringLiteral("GroupBoxCommunication2"), QStringLiteral("Communication Channel 2"), row, 2);
        QLineEdit* address2
            = AddEdit(comm2, QStringLiteral("Address"), QStringLiteral("EditDevAddr2"), {}, addressHint);
        AddUpDown(QStringLiteral("UpDownDevAddr2"), address2, 1, 247);
        AddCombo(comm2, QStringLiteral("Baud Rate"), QStringLiteral("ComboBaudrate2"),
            Texts({ "4800", "9600", "19200", "38400", "115200" }), QStringLiteral("bps"));
        AddCombo(comm2, QStringLiteral("Parity"), QStringLiteral("ComboParity2"), Texts(ParityTexts));
        QComboBox* protocol2
            = AddCombo(comm2, QStringLiteral("Protocol"), QStringLiteral("ComboProtocol2"), Texts(Protocol2Texts));
        for (QComboBox* list : { protocol, protocol2 })
            connect(list, &QComboBox::currentIndexChanged, this, &TFrameQuorvaKGeneralPage::ComboProtocol1Change);
    } else {
        AddCombo(comm, QStringLiteral("Baud Rate"), QStringLiteral("ComboDevBaud"), baud1, QStringLiteral("bps"));
        AddCombo(comm, QStringLiteral("Baud Rate 2"), QStringLiteral("ComboDevBaud2"),
            Texts({ "4800", "9600", "19200", "38400" }), QStringLiteral("bps"));
    }
    ++row;
    // Both parity groups share one line, and the second moves on to the next. For the other
    // variants the line is not used up, and the wiring group takes it.
    if (qkd) {
        AddRadio(
            grid, QStringLiteral("RadioGroupParity1"), QStringLiteral("Parity1"), Texts(ParityTexts), row, 0, 2, 4);
        AddRadio(
            grid, QStringLiteral("RadioGroupParity2"), QStringLiteral("Parity2"), Texts(ParityTexts), row++, 2, 1, 4);
    }

    QGroupBox* wiring = AddGroup(grid, QStringLiteral("GroupBoxWiring"), QStringLiteral("Wiring"), row, 0);
    // For QK and QKN the position is the register value, so "2LL" is 2 and "3LL" is 3 in both
    // lists. The QKD list leaves out the second entry, which shifts the rest and is why
    // KdVoltageItem and KdVoltageValue exist.
    AddCombo(wiring, QStringLiteral("Voltage"), QStringLiteral("ComboVWire"),
        qk        ? Texts({ "3LN", "2LN", "2LL", "3LL" })
            : qkd ? Texts({ "3LN", "2LL", "3LL" })
                  : Texts({ "3LN", "1LN", "2LL", "3LL", "1LL" }));
    AddCombo(wiring, QStringLiteral("Current"), QStringLiteral("ComboIWire"),
        qkd ? Texts({ "3CT", "2CT" }) : Texts(CurrentWiringTexts));

    QGroupBox* ratios = AddGroup(grid, QStringLiteral("GroupBoxRatios"), QStringLiteral("PT and CT Ratios"), row, 1);
    AddEdit(ratios, QStringLiteral("PT1"), QStringLiteral("EditPT1"), QStringLiteral("V"),
        qk ? QStringLiteral("Range: 50.0~500000.0") : QStringLiteral("Range: 50.0~1000000.0"));
    AddEdit(ratios, QStringLiteral("PT2"), QStringLiteral("EditPT2"), QStringLiteral("V"),
        QStringLiteral("Range: 50.0~400.0"));
    AddEdit(ratios, QStringLiteral("CT1"), QStringLiteral("EditCT1"), QStringLiteral("A"),
        QStringLiteral("Range: 1~50000 or 5~50000"));
    AddEdit(
        ratios, QStringLiteral("CT2"), QStringLiteral("EditCT2"), QStringLiteral("A"), QStringLiteral("Range: 1 or 5"));
    // CTN1 and CTN2 are the captions of EditCT41 and EditCT42. Older QKN firmware hides them again
    // by their object names.
    if (qkn) {
        AddEdit(ratios, QStringLiteral("CTN1"), QStringLiteral("EditCT41"), QStringLiteral("A"),
            QStringLiteral("Range: 1~50000 or 5~50000"));
        AddEdit(ratios, QStringLiteral("CTN2"), QStringLiteral("EditCT42"), QStringLiteral("A"));
    }
    AddRadio(grid, QStringLiteral("RadioGroupRTReadingFlag"), QStringLiteral("Real-Time Reading"),
        Texts(ReadingFlagTexts), row++, 2);

    const char* directions[3][2] = { { "RadioGroupIaDirection", "I A Direction" },
        { "RadioGroupIbDirection", "I B Direction" }, { "RadioGroupIcDirection", "I C Direction" } };
    const char* phaseNames[3] = { "I L1 Direction", "I L2 Direction", "I L3 Direction" };
    // The object names are the same for every variant; only the captions change, "I A" on the QK
    // page and "I L1" on the others.
    for (int k = 0; k < 3; ++k)
        AddRadio(grid, QString::fromLatin1(directions[k][0]),
            QString::fromLatin1(qk ? directions[k][1] : phaseNames[k]), Texts(DirectionTexts), row, k, 1, 2);
    ++row;

    QGroupBox* other = AddGroup(grid, QStringLiteral("GroupBoxOther"), QStringLiteral("Other"), row, 0);
    QLineEdit* light = AddEdit(other, QStringLiteral("Turn On the Backlight"), QStringLiteral("EditLightTime"),
        QStringLiteral("min"), QStringLiteral("Range: 0~120"));
    AddUpDown(QStringLiteral("UpDownLightTime"), light, 0, 120);
    QGroupBox* pulse
        = AddGroup(grid, QStringLiteral("GroupBoxDOPulse"), QStringLiteral("DO Energy Pulse Const"), row, 1);
    // The same two fields have opposite meanings. On the QK page the number is energy per pulse in
    // steps of 0.1 kWh, so 10 is one pulse for 1 kWh. On the others it is pulses per kWh, so 10 is
    // ten pulses for 1 kWh. The ranges differ accordingly.
    if (qk) {
        AddEdit(pulse, QStringLiteral("1 Pulse ="), QStringLiteral("EditDOPulseConstP"), QStringLiteral("* 0.1kWh"),
            QStringLiteral("Range: 1~6000"));
        AddEdit(pulse, QStringLiteral("1 Pulse ="), QStringLiteral("EditDOPulseConstQ"), QStringLiteral("* 0.1kvarh"),
            QStringLiteral("Range: 1~6000"));
    } else {
        AddEdit(pulse, QStringLiteral("Watt:"), QStringLiteral("EditDOPulseConstP"), QStringLiteral("Pulse/kWh"),
            QStringLiteral("Range: 1~60000"));
        AddEdit(pulse, QStringLiteral("VAR:"), QStringLiteral("EditDOPulseConstQ"), QStringLiteral("Pulse/kvarh"),
            QStringLiteral("Range: 1~60000"));
    }
    QGroupBox* demand = AddGroup(grid, QStringLiteral("GroupBoxDemand"), QStringLiteral("Demand"), row++, 2);
    QLineEdit* period = AddEdit(demand, QStringLiteral("Averaging Interval Window"), QStringLiteral("EditDemandTime"),
        QStringLiteral("min"), QStringLiteral("Range: 1~30"));
    AddUpDown(QStringLiteral("UpDownDemandTime"), period, 1, 30);

    AddRadio(grid, QStringLiteral("RadioGroupDemandAlgorithmic"), QStringLiteral("Demand Type"),
        Texts({ "Sliding Window Demand", "Thermal Demand" }), row, 0);
    // This group stands beside the two-item demand type and does not replace it.
    // ApplyFirmwareRules hides it below firmware 3.60.
    if (qkn) {
        QGroupBox* newDemand
            = AddGroup(grid, QStringLiteral("GroupBoxDemandAlgorithmic"), QStringLiteral("Demand"), row, 1);
        AddCombo(newDemand, QString(), QStringLiteral("ComboDemandAlgorithmic"),
            Texts({ "Fixed Window Demand", "Sliding Window Demand", "Thermal Demand", "Rolling Window Demand" }));
        QLineEdit* sub = AddEdit(newDemand, QStringLiteral("Sub-Interval"), QStringLiteral("EditDemandSubCycle"),
            QStringLiteral("min"), QStringLiteral("Range: 1~30"));
        AddUpDown(QStringLiteral("UpDownDemandSubCycle"), sub, 1, 30);
    }
    // The third column stays empty on the QKD page, so code that looks for this group must first
    // know the variant.
    if (!qkd)
        AddRadio(grid, QStringLiteral("RadioGroupEnergyMeasureMode"), QStringLiteral("Energy Type"),
            Texts(EnergyModeTexts), row, 2);
    ++row;
    // "Primary (0.001kWh)" must remain the third item, since older firmware gets the list cut to
    // the first two.
    AddRadio(grid, QStringLiteral("RadioGroupEnergyReadingType"), QStringLiteral("Energy Reading"),
        qkn ? Texts({ "Primary (0.1kWh)", "Secondary", "Primary (0.001kWh)" }) : Texts({ "Primary", "Secondary" }), row,
        0);
    AddRadio(grid, QStringLiteral("RadioGroupVARPFConvention"), QStringLiteral("VAR/PF Convention"),
        Texts(ConventionTexts), row, 1);
    AddRadio(grid, QStringLiteral("RadioGroupQMode"), QStringLiteral("VAR Calculation Method"),
        Texts(PowerQMethodTexts), row++, 2);
    AddRadio(grid, QStringLiteral("RadioGroupModuleSOEEnabled"), QStringLiteral("SOE Enabled"), Texts(ModuleSOETexts),
        row++, 0, 3, 7);

    // The rest of the groups exist on the QKN page alone. Code that is shared by the variants has
    // to expect that these names are not found.
    if (qkn) {
        QGroupBox* seals = AddGroup(
            grid, QStringLiteral("GroupBoxSeals"), QStringLiteral("Non-Standard Seal Options of Seals"), row, 0);
        const char* checks[5][2] = { { "CheckCommCh1", "Communication Channel 1" },
            { "CheckCommCh2", "Communication Channel 2" }, { "CheckDeviceRunTime", "Device Run-Time" },
            { "CheckDICounters", "DI Counters" }, { "CheckClockandTOU", "Device Clock + TOU Related" } };
        for (int k = 0; k < 5; ++k) {
            auto* check = new QCheckBox(QString::fromLatin1(checks[k][1]), seals);
            check->setObjectName(QString::fromLatin1(checks[k][0]));
            static_cast<QGridLayout*>(seals->layout())->addWidget(check, k, 0);
        }
        QGroupBox* load = AddGroup(grid, QStringLiteral("GroupBoxLoadPercentage"), QStringLiteral("Load"), row, 1);
        AddCombo(
            load, QStringLiteral("Percentage of:"), QStringLiteral("ComboLoadPercentage"), Texts(LoadPercentageTexts));
        AddEdit(load, QStringLiteral("Rated Watt Total:"), QStringLiteral("EditRatedLoadWatt"), QStringLiteral("W"),
            QStringLiteral("Range: 1~14400"));
        AddRadio(grid, QStringLiteral("RadioGroupINValueType"), QStringLiteral("I N Value"), Texts(INValueTypeTexts),
            row++, 2);
        QGroupBox* bidi = AddGroup(
            grid, QStringLiteral("GroupBoxBidiEnergy"), QStringLiteral("Bi-directional Energy"), row++, 0, 1, 3);
        auto* enabled = new QCheckBox(QStringLiteral("Enabled"), bidi);
        enabled->setObjectName(QStringLiteral("CheckBidiEnergyEnabled"));
        static_cast<QGridLayout*>(bidi->layout())->addWidget(enabled, 0, 0);
        // The loop number becomes part of the object name and so selects the field:
        // ComboBidiEnergyEnergy2 is bound to BidiEnergyEnergy2.
        for (int k = 1; k <= 3; ++k)
            AddCombo(bidi, QStringLiteral("Energy %1").arg(k), QStringLiteral("ComboBidiEnergyEnergy%1").arg(k),
                Texts(BidiEnergyTexts))
                ->setMaxVisibleItems(9);
        AddCombo(bidi, QStringLiteral("Switching Mode"), QStringLiteral("ComboBidiEnergySwitching"), SwitchingTexts())
            ->setMaxVisibleItems(9);
        AddCombo(bidi, QStringLiteral("Metering Direction"), QStringLiteral("ComboBidiEnergyDirection"),
            Texts(BidiDirectionTexts));
    }

    ButtonSetBaseSettings
        = AddSendingButton(QStringLiteral("ButtonSetBaseSettings"), QStringLiteral("Update Device"), content);
    // The earlier groups have closed their lines, so `row` now points below the last of them for
    // each variant.
    grid->addWidget(ButtonSetBaseSettings, row, 2, Qt::AlignRight);
    connect(ButtonSetBaseSettings, &QPushButton::clicked, this, &TFrameQuorvaKGeneralPage::ButtonSetBaseSettingsClick);
}

// Adapts the built page to the firmware by hiding, disabling and shortening, never by adding.
// Hidden controls still exist, so lookups by name and the bindings keep finding them.
void TFrameQuorvaKGeneralPage::ApplyFirmwareRules()
{
    const QString firmware = Form().FirmwareVersion;
    const auto from = [&firmware](const char* gate) { return FirmwareFrom(firmware, gate); };
    const auto hide = [this](const char* name) {
        // A name that this variant did not build is skipped.
        if (auto* w = findChild<QWidget*>(QLatin1String(name)))
            w->setVisible(false);
    };
    const auto trim = [this](const char* name, int count) {
        // Items are taken from the end, so the remaining ones keep their positions and with them
        // their register values. A list that is already short enough is left alone.
        if (auto* combo = findChild<QComboBox*>(QLatin1String(name)))
            while (combo->count() > count)
                combo->removeItem(combo->count() - 1);
    };
    if (Variant != TVariant::QKN) {
        // The caption, the unit and the list are separate widgets, so all three have to be hidden
        // for the setting to disappear.
        if (!from("2.01"))
            for (const char* name : { "LabelDevBaud2", "LabelDevBaud2Unit", "ComboDevBaud2" })
                hide(name);
        // The rest of the rules for these variants may change when the meter identifies itself, so
        // they live in that method and are applied from there.
        IdentificationReceived();
        return;
    }
    const int model = Form().ModelIndex;
    findChild<QWidget*>(QStringLiteral("CheckClockandTOU"))->setVisible(model == 2 || model == 4);
    // Disabled and not hidden, so the energy type the meter holds can still be read.
    findChild<QWidget*>(QStringLiteral("RadioGroupEnergyMeasureMode"))->setEnabled(Form().HardwareVariant != 2);
    if (!from("3.60"))
        hide("GroupBoxDemandAlgorithmic");
    if (!from("3.67"))
        hide("GroupBoxLoadPercentage");
    // Below A.01 both baud rate lists lose "115200": the first goes from seven items to six, the
    // second from five to four. The third energy reading, the CTN ratios, the I N value and the
    // bi-directional energy go as well.
    if (!from("A.01")) {
        trim("ComboBaudrate1", 6);
        trim("ComboBaudrate2", 4);
        if (auto* reading = findChild<TQKRadioGroup*>(QStringLiteral("RadioGroupEnergyReadingType")))
            reading->SetItemCount(2);
        for (const char* name : { "LabelCT41", "EditCT41", "LabelCT41Unit", "LabelCT42", "EditCT42", "LabelCT42Unit",
                 "RadioGroupINValueType", "GroupBoxBidiEnergy" })
            hide(name);
    }
    // Three steps: from 3.69 the protocol list of channel 2 is complete, from 3.66 it keeps its
    // first four items, and below that its first three.
    if (!from("3.69"))
        trim("ComboProtocol2", from("3.66") ? 4 : 3);
}

// Sets what depends on the identified meter: the second port's baud rate and, on the QKD page, the
// parity groups.
void TFrameQuorvaKGeneralPage::IdentificationReceived()
{
    // The QKN page has no ComboDevBaud2, so the unchecked lookup below would give a null pointer
    // there.
    if (Variant == TVariant::QKN)
        return;
    findChild<QWidget*>(QStringLiteral("ComboDevBaud2"))->setEnabled(Form().SecondPortPresent);
    if (Variant == TVariant::QKD) {
        // Both parity groups are built for any QKD firmware but can be used from 2.10 on.
        const bool parity = FirmwareFrom(Form().FirmwareVersion, "2.10");
        findChild<QWidget*>(QStringLiteral("RadioGroupParity1"))->setEnabled(parity);
        findChild<QWidget*>(QStringLiteral("RadioGroupParity2"))->setEnabled(parity);
    }
}

// The password field with its caption and the change button exclude each other, so one call
// switches all three.
void TFrameQuorvaKGeneralPage::ConnectionKnown(bool network)
{
    // On the network the password is asked for before every write and changed by the dialog.
    Label388->setVisible(!network);
    EditPassword->setVisible(!network);
    ButtonChangePassword->setVisible(network);
}

// Fills the controls through the bindings, then refreshes what depends on the loaded values. For
// QK and QKD that is the second port; for QKN it is the address rules and the CT units.
void TFrameQuorvaKGeneralPage::LoadSettings()
{
    // The tables name controls and members, not a particular page, so they are built once and
    // shared. QKN uses the QK table, because only QKD converts its wiring values.
    static const TQuorvaKBindings<G> qk = Bindings(TVariant::QK);
    static const TQuorvaKBindings<G> qkd = Bindings(TVariant::QKD);
    (Variant == TVariant::QKD ? qkd : qk).Load(*this, Form().GeneralSettings);
    if (Variant != TVariant::QKN) {
        findChild<QWidget*>(QStringLiteral("ComboDevBaud2"))->setEnabled(Form().SecondPortPresent);
        return;
    }
    // Called directly because the combo box sends no signal when the loaded protocol is the one
    // already selected.
    ComboProtocol1Change();
    ShowCurrentInputType();
}

// Copies the controls back into the form. The second port flag is written back too, taken from
// whether its baud rate list is enabled, which is the state LoadSettings and
// IdentificationReceived gave it.
void TFrameQuorvaKGeneralPage::StoreSettings()
{
    static const TQuorvaKBindings<G> qk = Bindings(TVariant::QK);
    static const TQuorvaKBindings<G> qkd = Bindings(TVariant::QKD);
    // A copy, not a reference: Store overwrites the form's settings, and QuorvaKKeepDemandWord
    // needs the earlier ones to compare with.
    const G before = Form().GeneralSettings;
    (Variant == TVariant::QKD ? qkd : qk).Store(*this, Form().GeneralSettings);
    QuorvaKKeepDemandWord(Form().GeneralSettings, before);
    if (Variant != TVariant::QKN)
        Form().SecondPortPresent = findChild<QWidget*>(QStringLiteral("ComboDevBaud2"))->isEnabled();
}

// Shows the secondary CT ratings in the unit of the current input. Types 100 and 333 use mV and
// make the fields read-only, 200 uses mA and leaves them editable, and any other type uses A with
// the 1 or 5 hint. It needs EditCT42, which just the QKN page builds, so LoadSettings returns
// before this call for the other variants.
void TFrameQuorvaKGeneralPage::ShowCurrentInputType()
{
    const int type = Form().CurrentInputType;
    const bool sensor = type == 100 || type == 333;
    const QString unit = sensor ? QStringLiteral("mV") : type == 200 ? QStringLiteral("mA") : QStringLiteral("A");
    const QString hint = sensor || type == 200 ? QStringLiteral("Equivalent to 1 A") : QStringLiteral("Range: 1 or 5");
    // The lookups are unchecked, which holds even for firmware that hides the CTN fields, because
    // hiding does not delete them.
    for (const char* name : { "EditCT2", "EditCT42" }) {
        auto* edit = findChild<QLineEdit*>(QLatin1String(name));
        ShowReadOnly(edit, sensor);
        edit->setToolTip(hint);
        findChild<QLabel*>(QLatin1String(name == QLatin1String("EditCT2") ? "LabelCT2Unit" : "LabelCT42Unit"))
            ->setText(unit);
    }
}

// Fits the address of channel 1 to its protocol. The second protocol item allows addresses up to
// 65534, beyond the 1 to 247 of the up-down control, so that control is disabled and the address
// is typed instead. Going back to another item enables it again.
void TFrameQuorvaKGeneralPage::ComboProtocol1Change()
{
    auto* protocol = findChild<QComboBox*>(QStringLiteral("ComboProtocol1"));
    // The variants without protocol lists have nothing to adapt.
    if (!protocol)
        return;
    const bool dnp = protocol->currentIndex() == 1;
    findChild<QWidget*>(QStringLiteral("UpDownDevAddr"))->setEnabled(!dnp);
    findChild<QWidget*>(QStringLiteral("EditDevAddr"))
        ->setToolTip(dnp ? QStringLiteral("Range: 0~65534") : QStringLiteral("Range: 1~247"));
}

void TFrameQuorvaKGeneralPage::ButtonSetBaseSettingsClick()
{
    // The form's write is handed over as a callable, so ConfirmedWrite determines whether and when
    // it runs.
    ConfirmedWrite([this] { Form().WriteGeneralSettings(); });
}

void TFrameQuorvaKGeneralPage::ButtonChangePasswordClick()
{
    // The dialog lives on the stack, which is enough because the modal call does not return before
    // it is closed.
    TFormQKChangepassword dialog(this, Form());
    Prompts::ShowModal(dialog);
}

// The subclasses add no behaviour of their own; the variant passed here steers the shared code.
// The object name is set after the base constructor has finished, so code run during Build cannot
// rely on it.
TFrameQK_BaseSettings::TFrameQK_BaseSettings(const TQuorvaKPageOwner& owner)
    : TFrameQuorvaKGeneralPage(owner, TVariant::QK)
{
    setObjectName(QStringLiteral("FrameQK_BaseSettings"));
}

TFrameQKD_BaseSettings::TFrameQKD_BaseSettings(const TQuorvaKPageOwner& owner)
    : TFrameQuorvaKGeneralPage(owner, TVariant::QKD)
{
    setObjectName(QStringLiteral("FrameQKD_BaseSettings"));
}

TFrameQKN_BaseSettings::TFrameQKN_BaseSettings(const TQuorvaKPageOwner& owner)
    : TFrameQuorvaKGeneralPage(owner, TVariant::QKN)
{
    setObjectName(QStringLiteral("FrameQKN_BaseSettings"));
}

// The firmware is tested before the model, so the order decides. A model 2 meter gets the QKN page
// with firmware 3.05 but the QKD page with 2.50. Below 3.01, models outside 1 to 3 get the QK
// page.
TFrameQuorvaKPage* CreateQuorvaKGeneralPage(TQuorvaKPageOwner& owner)
{
    const TFormQuorvaKForm& form = owner.Form;
    if (FirmwareFrom(form.FirmwareVersion, "3.01"))
        return new TFrameQKN_BaseSettings(owner);
    if (form.ModelIndex >= 1 && form.ModelIndex <= 3)
        return new TFrameQKD_BaseSettings(owner);
    return new TFrameQK_BaseSettings(owner);
}
