/*
 * Builds the pages for live metering, relays and inputs, demand, system status and meter
 * information, and keeps their labels current from the meter's replies. A constructor creates
 * named labels and buttons; Dispatch later hands a register reply to the Show method listed for
 * its start address, which finds the labels by those names and sets their text. Names in the
 * tables and in the lookups must therefore agree. Clicks travel the other way, as a question and a
 * write passed to Command, or through Confirmed and then the form. Two click handlers read their
 * input back from a label's displayed text.
 */
#include "frmQR_Readings.h"

#include "FormatSettings.h"
#include "cstQuorvaR.h"
#include "frmDeviceUI.h"
#include "frmQuorvaRForm.h"
#include "glbMain.h"
#include "glbQuorvaRReads.h"
#include "glbQuorvaRWrites.h"
#include "glbRegisterWords.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QTreeWidget>

using namespace QuorvaR;

namespace {

// Captions and questions share the one translation context "cstQuorvaR"; a text filed under
// another context would show untranslated.
QString Tr(const char* text)
{
    return QCoreApplication::translate("cstQuorvaR", text);
}

void Colour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    // The Disabled group is left alone, so a disabled label keeps its usual greyed look instead of
    // the status colour.
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive })
        palette.setColor(group, QPalette::WindowText, colour);
    label->setPalette(palette);
}

// A button in a panel's grid: in the row of `beside` after its value, or in a new row.
QPushButton* AddButton(QFrame* panel, const QString& name, const QString& caption, QLabel* beside = nullptr)
{
    auto* button = new QPushButton(caption, panel);
    button->setObjectName(name);
    // Every button of these pages sends a command to the meter.
    TFrameDevicePage::MarkCommandControl(button);
    // The panel's layout must be a QGridLayout, because the cast is not checked.
    auto* grid = static_cast<QGridLayout*>(panel->layout());
    if (beside) {
        int row = 0;
        int col = 0;
        int rowSpan = 0;
        int colSpan = 0;
        // `beside` must already be in this grid, as its cell decides where the button goes. A
        // label in column 1 puts the button in column 2 of the same row.
        grid->getItemPosition(grid->indexOf(beside), &row, &col, &rowSpan, &colSpan);
        grid->addWidget(button, row, col + 1);
    } else {
        // Without a neighbour the button gets a fresh row below the existing ones and spans the
        // caption and value columns.
        grid->addWidget(button, grid->rowCount(), 0, 1, 2);
    }
    return button;
}

// ---- Real-time metering ----

enum TFloatKind {
    fkFrequency,
    fkVoltage,
    fkCurrent,
    fkActive,
    fkReactive,
    fkApparent,
    fkPowerFactor,
    fkPercent,
    fkLoad
};

// One line of the live page: where it is shown, which float it reads and how that float is
// formatted.
struct TMeteringRow {
    const char* Panel;
    const char* Caption;
    const char* Name;
    int Float; // position in block 0x4000
    TFloatKind Kind;
};

// The order here is the display order, not the register order: Frequency is float 0 but stands in
// the third panel. Rows of one panel must stay together, since the constructor opens a new panel
// whenever the name changes.
const TMeteringRow MeteringRows[] = {
    { "Panel147", "Volts AN", "LabelVa_float", 1, fkVoltage },
    { "Panel147", "Volts BN", "LabelVb_float", 2, fkVoltage },
    { "Panel147", "Volts CN", "LabelVc_float", 3, fkVoltage },
    { "Panel147", "Volts LN Average", "LabelVnavg_float", 4, fkVoltage },
    { "Panel147", "Volts AB", "LabelVab_float", 5, fkVoltage },
    { "Panel147", "Volts BC", "LabelVbc_float", 6, fkVoltage },
    { "Panel147", "Volts CA", "LabelVca_float", 7, fkVoltage },
    { "Panel147", "Volts LL Average", "LabelVlavg_float", 8, fkVoltage },
    { "Panel147", "I A", "LabelIa_float", 9, fkCurrent },
    { "Panel147", "I B", "LabelIb_float", 10, fkCurrent },
    { "Panel147", "I C", "LabelIc_float", 11, fkCurrent },
    { "Panel147", "I Average", "LabelIavg_float", 12, fkCurrent },
    { "Panel148", "Watt A", "LabelPa_float", 14, fkActive },
    { "Panel148", "Watt B", "LabelPb_float", 15, fkActive },
    { "Panel148", "Watt C", "LabelPc_float", 16, fkActive },
    { "Panel148", "Watt Total", "LabelPsum_float", 17, fkActive },
    { "Panel148", "VAR A", "LabelQa_float", 18, fkReactive },
    { "Panel148", "VAR B", "LabelQb_float", 19, fkReactive },
    { "Panel148", "VAR C", "LabelQc_float", 20, fkReactive },
    { "Panel148", "VAR Total", "LabelQsum_float", 21, fkReactive },
    { "Panel148", "VA A", "LabelSa_float", 22, fkApparent },
    { "Panel148", "VA B", "LabelSb_float", 23, fkApparent },
    { "Panel148", "VA C", "LabelSc_float", 24, fkApparent },
    { "Panel148", "VA Total", "LabelSsum_float", 25, fkApparent },
    { "Panel149", "Pwr Factor A", "LabelPFa_float", 26, fkPowerFactor },
    { "Panel149", "Pwr Factor B", "LabelPFb_float", 27, fkPowerFactor },
    { "Panel149", "Pwr Factor C", "LabelPFc_float", 28, fkPowerFactor },
    { "Panel149", "Pwr Factor Total", "LabelPFavg_float", 29, fkPowerFactor },
    { "Panel149", "Frequency", "LabelF_float", 0, fkFrequency },
    { "Panel149", "I N", "LabelIn_float", 13, fkCurrent },
    { "Panel149", "Unbalance V", "LabelU_unbl_float", 30, fkPercent },
    { "Panel149", "Unbalance I", "LabelI_unbl_float", 31, fkPercent },
    { "Panel149", "Load Type", "LabelRT_float", 32, fkLoad },
};

// Disabled with "2LL" wiring: there is no neutral to measure against.
const char* const PerPhaseLabels[]
    = { "LabelVa_float", "LabelVb_float", "LabelVc_float", "LabelVnavg_float", "LabelPa_float", "LabelPb_float",
          "LabelPc_float", "LabelQa_float", "LabelQb_float", "LabelQc_float", "LabelSa_float", "LabelSb_float",
          "LabelSc_float", "LabelPFa_float", "LabelPFb_float", "LabelPFc_float", "LabelIn_float" };

// Voltage, current and power need the ratios for scaling; frequency, power factor, percent and
// load type are formatted from the value alone.
QString FloatText(const TQuorvaRRatios& r, TFloatKind kind, float v)
{
    switch (kind) {
    case fkFrequency:
        return FormatFloatFrequency(v);
    case fkVoltage:
        return FormatFloatVoltageScaled(r, v);
    case fkCurrent:
        return FormatFloatCurrentScaled(r, v);
    case fkActive:
        return FormatFloatActivePowerScaled(r, v);
    case fkReactive:
        return FormatFloatReactivePowerScaled(r, v);
    case fkApparent:
        return FormatFloatApparentPowerScaled(r, v);
    case fkPowerFactor:
        return FormatFloatPowerFactor(v);
    case fkPercent:
        return FormatFloatPercent(v);
    case fkLoad:
        return FormatFloatLoadType(v);
    }
    // Reached only by a value outside the enumeration; the label then becomes empty.
    return QString();
}

// ---- Demand ----

const char* const DemandRows[] = { "Delivered Watt A", "Received Watt A", "Delivered VAR A", "Received VAR A",
    "Delivered Watt B", "Received Watt B", "Delivered VAR B", "Received VAR B", "Delivered Watt C", "Received Watt C",
    "Delivered VAR C", "Received VAR C", "Delivered Watt Total", "Received Watt Total", "Delivered VAR Total",
    "Received VAR Total", "VA Total", "Pred. Del. Watt Total", "Pred. Rec. Watt Total", "Pred. Del. VAR Total",
    "Pred. Rec. VAR Total", "Pred. VA Total", "I A", "I B", "I C", "I Average" };

// Reads six consecutive words, so the caller must make sure that first + 5 is within the reply.
QString Stamp(const QList<std::uint16_t>& w, int first)
{
    return DateTimeText(w[first], w[first + 1], w[first + 2], w[first + 3], w[first + 4], w[first + 5]);
}

// ---- System status ----

struct TStatusCommand {
    const char* Name;
    const char* Caption;
    const char* Question;
    // Called while the page is being built, not at the click, so it suits only writes that need no
    // current reading.
    QString (*Command)();
};

// The system status constructor picks entries by index: 0 alarm, 1 SOE, 2 waveform, 3 run-time.
// Insert or reorder only together with those indexes.
const TStatusCommand StatusCommands[] = {
    { "ButtonClearAlarmFlag", "Reset Alarm Log", cstQuorvaR::ClearAlarmFlag, &QuorvaR::ClearAlarmFlagsWrite },
    { "ButtonClearSOEFlag", "Reset SOE Log", cstQuorvaR::ClearSOEFlag, &QuorvaR::ClearSoeFlagsWrite },
    { "ButtonClearWaveFlag", "Reset Waveform Log", cstQuorvaR::ClearWaveFlag, &QuorvaR::ClearWaveFlagsWrite },
    { "ButtonDevRunTimeClear", "Reset Device Run-Time", cstQuorvaR::DevRunTimeClear, &QuorvaR::ResetRunTimeWrite },
};

} // namespace

// Shared by relays and inputs. The words are deliberately left out of translation's reach:
// RelayClick compares the label with "ON" to decide which way to switch, and a translated text
// would break that test.
void ShowOnOff(QLabel* label, bool on)
{
    if (!label)
        return;
    TFrameQuorvaRPage::SetText(label, on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    Colour(label, on ? QColor(255, 0, 0) : QColor(0, 255, 0));
}

// ---- TFrameQR_Base ----

TFrameQR_Base::TFrameQR_Base(const TQuorvaRPageOwner& owner)
    : TFrameQuorvaRPage(owner)
{
    setObjectName(QStringLiteral("FrameQR_Base"));
    QFrame* panel = nullptr;
    for (const TMeteringRow& row : MeteringRows) {
        // A change of panel name starts the next frame; the first row always does, as no panel
        // exists yet.
        if (!panel || panel->objectName() != QLatin1String(row.Panel))
            panel = AddPanel(QString::fromLatin1(row.Panel));
        AddValue(panel, Tr(row.Caption), QString::fromLatin1(row.Name), 4);
    }
    AddWidthReference();
    ApplyTextSize(this);
}

void TFrameQR_Base::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    static const TReplyCase<TFrameQR_Base> cases[] = { TableCase<TFrameQR_Base>(0x4000, &TFrameQR_Base::ShowRealTime) };
    Dispatch<TFrameQR_Base>(*this, cases, start, words);
}

void TFrameQR_Base::ShowRealTime(std::uint16_t, const QList<std::uint16_t>& w)
{
    const TQuorvaRRatios r = Ratios();
    // A float takes two registers, so float 1, Volts AN, is read from words 2 and 3. The highest
    // position, 32, needs words 64 and 65, which makes 66 words the least this method can work
    // with.
    for (const TMeteringRow& row : MeteringRows)
        SetText(findChild<QLabel*>(QLatin1String(row.Name)),
            FloatText(r, row.Kind, RegisterFloat(w[2 * row.Float], w[2 * row.Float + 1])));
}

void TFrameQR_Base::UpdateWiringVisibility(bool wiring2LL)
{
    // The labels are disabled, not hidden, so the layout stays the same. ShowRealTime goes on
    // updating their text whatever the wiring.
    for (const char* name : PerPhaseLabels)
        if (QLabel* label = findChild<QLabel*>(QLatin1String(name)))
            label->setEnabled(!wiring2LL);
}

// ---- TFrameQR_DIDO ----

TFrameQR_DIDO::TFrameQR_DIDO(const TQuorvaRPageOwner& owner)
    : TFrameQuorvaRPage(owner)
{
    setObjectName(QStringLiteral("FrameQR_DIDO"));
    QFrame* relays = AddPanel(QStringLiteral("Panel19"));
    // The value has to be added before its button, because AddButton looks up the label's grid
    // cell.
    QLabel* do1 = AddValue(relays, Tr("Relay 1:"), QStringLiteral("LabelDO1"), 1);
    SpeedDO1 = AddButton(relays, QStringLiteral("SpeedDO1"), Tr("Control"), do1);
    QLabel* do2 = AddValue(relays, Tr("Relay 2:"), QStringLiteral("LabelDO2"), 1);
    SpeedDO2 = AddButton(relays, QStringLiteral("SpeedDO2"), Tr("Control"), do2);
    QFrame* inputs = AddPanel(QStringLiteral("Panel20"));
    // ShowInputStatus rebuilds these names from the input number, so the pattern "LabelDI" plus 1
    // to 4 must match there.
    for (int d = 1; d <= 4; ++d)
        AddValue(inputs, Tr("DI %1:").arg(d), QStringLiteral("LabelDI%1").arg(d), 1);
    AddWidthReference();
    connect(SpeedDO1, &QPushButton::clicked, this, &TFrameQR_DIDO::SpeedDO1Click);
    connect(SpeedDO2, &QPushButton::clicked, this, &TFrameQR_DIDO::SpeedDO2Click);
    ApplyTextSize(this);
}

void TFrameQR_DIDO::ShowCoilStatus(const QList<bool>& values)
{
    // A short reply updates only the relays it covers and leaves the other label as it was; extra
    // values are ignored. The list counts from 0 and the labels from 1.
    for (int k = 0; k < 2 && k < values.size(); ++k)
        ShowOnOff(findChild<QLabel*>(QStringLiteral("LabelDO%1").arg(k + 1)), values[k]);
}

void TFrameQR_DIDO::ShowInputStatus(const QList<bool>& values)
{
    // Works like the relays, for up to four inputs: values[0] belongs to DI 1.
    for (int k = 0; k < 4 && k < values.size(); ++k)
        ShowOnOff(findChild<QLabel*>(QStringLiteral("LabelDI%1").arg(k + 1)), values[k]);
}

void TFrameQR_DIDO::UpdatePageEnabling(bool running)
{
    SpeedDO1->setEnabled(running);
    SpeedDO2->setEnabled(running);
}

void TFrameQR_DIDO::SpeedDO1Click()
{
    RelayClick(1);
}

void TFrameQR_DIDO::SpeedDO2Click()
{
    RelayClick(2);
}

void TFrameQR_DIDO::RelayClick(int relay)
{
    // Anything but exactly "ON" (also nothing read yet) asks to switch on.
    const QLabel* state = findChild<QLabel*>(QStringLiteral("LabelDO%1").arg(relay));
    const bool on = !state || state->text() != QLatin1String("ON");
    // `on` is the wanted state, not the present one, and it selects both the question and the
    // write, so the two cannot disagree. With relay 2 showing "OFF", the user is asked about
    // switching relay 2 on and the write carries true. The write is built before Command runs, so
    // a reply that changes the label while the question is open does not alter it.
    const QString question = Tr(on ? cstQuorvaR::RelayOn : cstQuorvaR::RelayOff).arg(relay);
    Command(question, QuorvaR::RelayWrite(relay, on));
}

// ---- TFrameQR_Demand ----

TFrameQR_Demand::TFrameQR_Demand(const TQuorvaRPageOwner& owner)
    : TFrameQuorvaRPage(owner)
{
    setObjectName(QStringLiteral("FrameQR_Demand"));
    QStringList rows;
    // The list's row numbers follow DemandRows, and the Show methods below address rows by number.
    // A row added in the middle would shift the values under the wrong captions.
    for (const char* row : DemandRows)
        rows += Tr(row);
    ListViewDemand = AddListView(QStringLiteral("ListViewDemand"),
        { { "Channel", 126 }, { "Prior Period", 102 }, { "Current", 102 }, { "Peak", 102 }, { "Time Stamp", 102 } },
        rows);
    QFrame* panel = AddPanel(QStringLiteral("Panel153"));
    AddValue(panel, Tr("Prior Period ended at"), QStringLiteral("LabelLastDemandRecTime"), 1);
    ButtonClearDemandMemory
        = AddButton(panel, QStringLiteral("ButtonClearDemandMemory"), Tr("Reset Demands (inc. Peak)"));
    ButtonClearDemandPeak = AddButton(panel, QStringLiteral("ButtonClearDemandPeak"), Tr("Reset Peak Demand"));
    ButtonSyncDemand = AddButton(panel, QStringLiteral("ButtonSyncDemand"), Tr("Synchronize Demand"));
    AddWidthReference();
    connect(ButtonClearDemandMemory, &QPushButton::clicked, this, &TFrameQR_Demand::ButtonClearDemandMemoryClick);
    connect(ButtonClearDemandPeak, &QPushButton::clicked, this, &TFrameQR_Demand::ButtonClearDemandPeakClick);
    connect(ButtonSyncDemand, &QPushButton::clicked, this, &TFrameQR_Demand::ButtonSyncDemandClick);
    ApplyTextSize(this);
}

void TFrameQR_Demand::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // The three blocks adjoin: 0x411E plus 6 words is 0x4124, and 12 records of 9 words lead on to
    // 0x4190.
    static const TReplyCase<TFrameQR_Demand> cases[] = {
        { 0x411E, 6, 0, &TFrameQR_Demand::ShowPriorEnd },
        TableCase<TFrameQR_Demand>(0x4124, &TFrameQR_Demand::ShowPhaseDemands),
        TableCase<TFrameQR_Demand>(0x4190, &TFrameQR_Demand::ShowTotalDemands),
    };
    Dispatch<TFrameQR_Demand>(*this, cases, start, words);
}

void TFrameQR_Demand::ShowPriorEnd(std::uint16_t, const QList<std::uint16_t>& w)
{
    SetText(findChild<QLabel*>(QStringLiteral("LabelLastDemandRecTime")), Stamp(w, 0));
}

// One record is nine words: prior period, current and peak values, then the six words of the time
// stamp. `format` supplies the unit, and `row` must exist in the list because the item is used
// without a test.
void TFrameQR_Demand::ShowRecord(
    int row, const QList<std::uint16_t>& w, int first, QString (*format)(const TQuorvaRRatios&, int))
{
    QTreeWidgetItem* item = ListViewDemand->topLevelItem(row);
    const TQuorvaRRatios r = Ratios();
    for (int k = 0; k < 3; ++k)
        SetCell(item, 1 + k, format(r, w[first + k]));
    SetCell(item, 4, Stamp(w, first + 3));
}

void TFrameQR_Demand::ShowPhaseDemands(std::uint16_t, const QList<std::uint16_t>& w)
{
    // The registers run through phases A, B, C for one quantity before the next, while the list
    // groups the quantities by phase. Record 4 has phase 4 % 3 = 1 and quantity 4 / 3 = 1, so it
    // lands in row 1 * 4 + 1 = 5, "Received Watt B". Records 0 to 5 are watts, 6 to 11 VARs.
    for (int r = 0; r < 12; ++r)
        ShowRecord((r % 3) * 4 + r / 3, w, 9 * r, r < 6 ? FormatActivePower : FormatReactivePower);
}

void TFrameQR_Demand::ShowTotalDemands(std::uint16_t, const QList<std::uint16_t>& w)
{
    using TFormat = QString (*)(const TQuorvaRRatios&, int);
    // Serves twice: for the total rows 12 to 16 and, in the same order, for the predicted rows 17
    // to 21.
    const TFormat totals[5]
        = { FormatActivePower, FormatActivePower, FormatReactivePower, FormatReactivePower, FormatApparentPower };
    for (int k = 0; k < 5; ++k)
        ShowRecord(12 + k, w, 9 * k, totals[k]);
    // The four currents follow the five totals, hence the offset 5 * 9 = 45. They go to the last
    // rows, 22 to 25, because the predictions sit between in the list.
    for (int k = 0; k < 4; ++k)
        ShowRecord(22 + k, w, 45 + 9 * k, FormatCurrent);
    const TQuorvaRRatios r = Ratios();
    // Predictions have a single word each, from word 81, right after the nine full records. The
    // word goes under "Current", and the other columns get dashes. For k = 2, word 83 fills row
    // 19, "Pred. Del. VAR Total". The block must hold at least 86 words.
    for (int k = 0; k < 5; ++k) {
        QTreeWidgetItem* item = ListViewDemand->topLevelItem(17 + k);
        SetCell(item, 1, QStringLiteral("  --"));
        SetCell(item, 2, totals[k](r, w[81 + k]));
        SetCell(item, 3, QStringLiteral("  --"));
        SetCell(item, 4, QStringLiteral("  --"));
    }
}

void TFrameQR_Demand::UpdatePageEnabling(bool running)
{
    for (QPushButton* button : { ButtonClearDemandMemory, ButtonClearDemandPeak, ButtonSyncDemand })
        button->setEnabled(running);
}

void TFrameQR_Demand::ButtonClearDemandMemoryClick()
{
    Command(Tr(cstQuorvaR::ClearDemandMemory), QuorvaR::ClearDemandMemoryWrite());
}

void TFrameQR_Demand::ButtonClearDemandPeakClick()
{
    Command(Tr(cstQuorvaR::ClearDemandPeak), QuorvaR::ClearDemandPeakWrite());
}

void TFrameQR_Demand::ButtonSyncDemandClick()
{
    // Unlike the two resets, this passes no write text to Command: it asks first and then leaves
    // the broadcast to the form's own queue.
    if (Confirmed(Tr(cstQuorvaR::SyncDemand)))
        Form().QueueDemandSyncBroadcast();
}

// ---- TFrameQR_SystemStatus ----

TFrameQR_SystemStatus::TFrameQR_SystemStatus(const TQuorvaRPageOwner& owner)
    : TFrameQuorvaRPage(owner)
{
    setObjectName(QStringLiteral("FrameQR_SystemStatus"));
    QFrame* flags = AddPanel(QStringLiteral("PanelAlarmWaveFlag"));
    // Adds a flag or value with its reset button beside it. With a `command`, name, caption and
    // click action come from the table; without one, the caller supplies name and caption and must
    // connect the button itself.
    const auto flagRow = [this](QFrame* panel, const char* caption, const char* label, const TStatusCommand* command,
                             const char* name = nullptr, const char* buttonCaption = nullptr) {
        QLabel* value = AddValue(panel, Tr(caption), QString::fromLatin1(label), 1);
        const QString buttonName = QString::fromLatin1(command ? command->Name : name);
        QPushButton* button = AddButton(panel, buttonName, Tr(command ? command->Caption : buttonCaption), value);
        if (command) {
            const QString question = Tr(command->Question);
            const QString text = command->Command();
            // Question and write are captured by value, because these locals are gone by the time
            // of a click.
            connect(button, &QPushButton::clicked, this, [this, question, text] { Command(question, text); });
        }
    };
    flagRow(flags, "New Alarm Record?", "LabelNewAlarm", &StatusCommands[0]);
    QFrame* otherFlags = AddPanel(QStringLiteral("PanelSOEWaveTrendFlag"));
    flagRow(otherFlags, "New SOE Record?", "LabelNewSOE", &StatusCommands[1]);
    flagRow(otherFlags, "New Waveform Record?", "LabelNewWave", &StatusCommands[2]);
    flagRow(otherFlags, "New Trending Record?", "LabelNewTimeRec", nullptr, "ButtonTimeRecStat", "Reset Trending Log");
    // The trending reset has its own handler since its write depends on the record number
    // displayed at the click, which a text prepared here could not follow. The lookup works only
    // after flagRow has created the button.
    connect(findChild<QPushButton*>(QStringLiteral("ButtonTimeRecStat")), &QPushButton::clicked, this,
        &TFrameQR_SystemStatus::ButtonTimeRecStatClick);
    QFrame* pointers = AddPanel(QStringLiteral("PanelAlarmWavePointer"));
    AddValue(pointers, Tr("Newest Alarm Record No."), QStringLiteral("LabelAlarmPointer"), 1);
    QFrame* otherPointers = AddPanel(QStringLiteral("PanelSOEWaveTrendPointer"));
    AddValue(otherPointers, Tr("Newest SOE Record No."), QStringLiteral("LabelSOEPointer"), 1);
    AddValue(otherPointers, Tr("Newest Waveform Record No."), QStringLiteral("LabelWavePointer"), 1);
    AddValue(otherPointers, Tr("Newest Trending Record No."), QStringLiteral("LabelTimeRecPointer"), 1);
    QFrame* zones = AddPanel(QStringLiteral("PanelTimeZoneSettings"));
    AddValue(zones, Tr("TOU Schedules Settings?"), QStringLiteral("LabelTimeZoneSettingsIsRight"), 1);
    QFrame* runTime = AddPanel(QStringLiteral("Panel116"));
    flagRow(runTime, "Device Run-Time", "LabelDevRunTime", &StatusCommands[3]);
    AddWidthReference();
    // What the model has: no logs on an R4, alarm rows only on an R5, no TOU check on an R6.
    const auto hide = [this](const char* name) { findChild<QFrame*>(QLatin1String(name))->hide(); };
    // Hiding a panel keeps its labels and buttons alive, so the Show methods and
    // UpdatePageEnabling can go on finding them for each model. The model is looked at only here,
    // during construction. Index 2 also loses the TOU panel, and an index outside 1 to 3 keeps
    // every panel.
    switch (Form().ModelIndex) {
    case 1:
        for (const char* name :
            { "PanelAlarmWaveFlag", "PanelSOEWaveTrendFlag", "PanelAlarmWavePointer", "PanelSOEWaveTrendPointer" })
            hide(name);
        break;
    case 2:
        for (const char* name : { "PanelSOEWaveTrendFlag", "PanelSOEWaveTrendPointer", "PanelTimeZoneSettings" })
            hide(name);
        break;
    case 3:
        hide("PanelTimeZoneSettings");
        break;
    default:
        break;
    }
    ApplyTextSize(this);
}

void TFrameQR_SystemStatus::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    static const TReplyCase<TFrameQR_SystemStatus> cases[] = {
        { 0x1046, 1, 0, &TFrameQR_SystemStatus::ShowFlags },
        { 0x1078, 7, 0, &TFrameQR_SystemStatus::ShowPointers },
    };
    Dispatch<TFrameQR_SystemStatus>(*this, cases, start, words);
}

void TFrameQR_SystemStatus::ShowFlags(std::uint16_t, const QList<std::uint16_t>& w)
{
    // The position in this array is the bit number, which differs from the order on the page. A
    // word of 5 has bits 0 and 2 set, so SOE and alarm read "Yes" while waveform and trending read
    // "No".
    const char* const labels[] = { "LabelNewSOE", "LabelNewWave", "LabelNewAlarm", "LabelNewTimeRec" };
    for (int bit = 0; bit < 4; ++bit) {
        QLabel* label = findChild<QLabel*>(QLatin1String(labels[bit]));
        const bool set = (w[0] >> bit & 1) != 0;
        SetText(label, Tr(set ? "Yes" : "No"));
        Colour(label, set ? QColor(255, 0, 0) : QColor(0, 0, 255));
    }
}

void TFrameQR_SystemStatus::ShowPointers(std::uint16_t, const QList<std::uint16_t>& w)
{
    // A pointer of 0 is a full ring: the log's capacity.
    const char* const labels[] = { "LabelSOEPointer", "LabelWavePointer", "LabelAlarmPointer", "LabelTimeRecPointer" };
    // Runs parallel to `labels`: a 0 in w[2] shows 16 for the alarm log. The trending capacity of
    // 336 appears again in ButtonTimeRecStatClick, and the two must agree.
    const int capacities[] = { 20, 5, 16, 336 };
    for (int k = 0; k < 4; ++k)
        SetText(findChild<QLabel*>(QLatin1String(labels[k])), QString::number(w[k] == 0 ? capacities[k] : w[k]));
    QLabel* zones = findChild<QLabel*>(QStringLiteral("LabelTimeZoneSettingsIsRight"));
    // Only the value 1 counts as an error; any other value reads "OK" in blue.
    SetText(zones, w[4] == 1 ? Tr("Error") : Tr("OK"));
    Colour(zones, w[4] == 1 ? QColor(255, 0, 0) : QColor(0, 0, 255));
    // Words 5 and 6 form one 32-bit count in hundredths of an hour: 12345 is shown as 123.45
    // hours.
    const std::uint32_t hours = UnsignedPairAt(w, 5);
    SetText(findChild<QLabel*>(QStringLiteral("LabelDevRunTime")),
        FormatFixed(hours / 100.0, 2) + QLatin1Char(' ') + Tr("Hours"));
}

void TFrameQR_SystemStatus::UpdatePageEnabling(bool running)
{
    // The buttons are looked up by name because the page keeps no pointers to them; a name that is
    // not found is skipped.
    for (const char* name : { "ButtonClearSOEFlag", "ButtonClearAlarmFlag", "ButtonClearWaveFlag", "ButtonTimeRecStat",
             "ButtonDevRunTimeClear" })
        if (auto* button = findChild<QPushButton*>(QLatin1String(name)))
            button->setEnabled(running);
}

void TFrameQR_SystemStatus::ButtonTimeRecStatClick()
{
    bool ok = false;
    // Takes the newest record number back from the label that ShowPointers filled. Text that is
    // not a number, as before a first reply, gives 0. So does 336, which undoes the display rule
    // that turns a pointer of 0 into the capacity; 120 stays 120. The result is thus between 0 and
    // 335 and fits the 16-bit argument.
    int n = findChild<QLabel*>(QStringLiteral("LabelTimeRecPointer"))->text().toInt(&ok);
    if (!ok || n >= 336 || n < 0)
        n = 0;
    Command(Tr(cstQuorvaR::TimeRecStat), QuorvaR::TimeRecordPointerWrite(static_cast<std::uint16_t>(n)));
}

// ---- TFrameQR_MeterInfo ----

TFrameQR_MeterInfo::TFrameQR_MeterInfo(const TQuorvaRPageOwner& owner)
    : TFrameQuorvaRPage(owner)
{
    setObjectName(QStringLiteral("FrameQR_MeterInfo"));
    QFrame* info = AddPanel(QStringLiteral("Panel120"));
    AddValue(info, Tr("Device Type"), QStringLiteral("LabelDevName"), 1);
    AddValue(info, Tr("Hardware Version"), QStringLiteral("LabelFirmVersion"), 1);
    AddValue(info, Tr("Software Version"), QStringLiteral("LabelSoftVersion"), 1);
    AddValue(info, Tr("Default Frequency"), QStringLiteral("LabelSysFreq"), 1);
    QFrame* clock = AddPanel(QStringLiteral("Panel121"));
    QLabel* clockLabel = AddValue(clock, Tr("Device Clock"), QStringLiteral("LabelDevClock"), 1);
    ButtonCaliClock = AddButton(clock, QStringLiteral("ButtonCaliClock"), Tr("Set Device Clock"), clockLabel);
    auto* group = new QGroupBox(clock);
    group->setObjectName(QStringLiteral("GroupBox20"));
    auto* groupLayout = new QGridLayout(group);
    // The two radio buttons exclude each other because they share the group box as parent. PC time
    // is the default.
    RadioButtonPCTime = new QRadioButton(Tr("Use PC Time"), group);
    RadioButtonPCTime->setObjectName(QStringLiteral("RadioButtonPCTime"));
    RadioButtonPCTime->setChecked(true);
    // Has no caption of its own; the date and time fields beside it in the same grid row take that
    // place.
    RadioButtonCustomTime = new QRadioButton(group);
    RadioButtonCustomTime->setObjectName(QStringLiteral("RadioButtonCustomTime"));
    DatePickerCustomTime = new QDateEdit(QDate(2000, 1, 1), group);
    DatePickerCustomTime->setObjectName(QStringLiteral("DatePickerCustomTime"));
    TimePickerCustomTime = new QTimeEdit(QTime(0, 0), group);
    TimePickerCustomTime->setObjectName(QStringLiteral("TimePickerCustomTime"));
    TimePickerCustomTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    groupLayout->addWidget(RadioButtonPCTime, 0, 0, 1, 3);
    groupLayout->addWidget(RadioButtonCustomTime, 1, 0);
    groupLayout->addWidget(DatePickerCustomTime, 1, 1);
    groupLayout->addWidget(TimePickerCustomTime, 1, 2);
    auto* grid = static_cast<QGridLayout*>(clock->layout());
    // The group goes into a new row below the clock and spans three columns: caption, value and
    // the button that AddButton put beside it.
    grid->addWidget(group, grid->rowCount(), 0, 1, 3);
    AddWidthReference();
    connect(ButtonCaliClock, &QPushButton::clicked, this, &TFrameQR_MeterInfo::ButtonCaliClockClick);
    ApplyTextSize(this);
}

void TFrameQR_MeterInfo::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    static const TReplyCase<TFrameQR_MeterInfo> cases[] = {
        TableCase<TFrameQR_MeterInfo>(0x0400, &TFrameQR_MeterInfo::ShowIdentification),
        { 0x052D, 3, 0, &TFrameQR_MeterInfo::ShowFrequency },
        { 0x1080, 6, 0, &TFrameQR_MeterInfo::ShowClock },
    };
    Dispatch<TFrameQR_MeterInfo>(*this, cases, start, words);
}

void TFrameQR_MeterInfo::ShowIdentification(std::uint16_t, const QList<std::uint16_t>& w)
{
    const QString text = RegisterCharsText(w, 0, static_cast<int>(w.size()));
    // Drops characters outside the range from space to tilde, such as zero bytes, so that they do
    // not reach the labels.
    const auto printable = [](QString t) {
        t.removeIf([](QChar c) { return c.unicode() < u' ' || c.unicode() > u'~'; });
        return t;
    };
    const auto version = [&printable](const QString& digits) {
        QString t = printable(digits);
        // The point goes after the first character, so "203" becomes "2.03". Empty text is left
        // alone, since inserting at position 1 would pad it with a space.
        if (!t.isEmpty())
            t.insert(1, QLatin1Char('.'));
        return t;
    };
    // Fields are cut from the raw text by position and cleaned only afterwards; cleaning first
    // would shift the later fields whenever a character was dropped.
    const QString code = text.left(2);
    static const char* const Codes[4] = { "BA", "BB", "BC", "BD" };
    QString model = Tr("Unknown");
    for (int m = 0; m < 4; ++m) {
        if (code != QLatin1String(Codes[m]))
            continue;
        // ModelNames is offset by one from Codes: "BC" at index 2 takes ModelNames[3]. A code not
        // in the table leaves the model as "Unknown", without a rating.
        model = QString::fromLatin1(cstQuorvaR::ModelNames[m + 1]);
        // The fourth character gives the current rating: 1 or 3 adds 5A, 2 or 4 adds 1A, and
        // others add nothing. The text must have at least four characters here.
        const QChar rating = text.at(3);
        if (rating == QLatin1Char('1') || rating == QLatin1Char('3'))
            model += QStringLiteral(" 5A");
        else if (rating == QLatin1Char('2') || rating == QLatin1Char('4'))
            model += QStringLiteral(" 1A");
    }
    // Characters 0 to 3 are the type, 4 to 6 the hardware version and 7 to 9 the software version.
    // "BB01203115" thus shows "BB01" with the name from ModelNames[2] and 5A, hardware 2.03 and
    // software 1.15.
    SetText(findChild<QLabel*>(QStringLiteral("LabelDevName")),
        printable(text.left(4)) + QStringLiteral(" (") + model + QLatin1Char(')'));
    SetText(findChild<QLabel*>(QStringLiteral("LabelFirmVersion")), version(text.mid(4, 3)));
    SetText(findChild<QLabel*>(QStringLiteral("LabelSoftVersion")), version(text.mid(7, 3)));
}

void TFrameQR_MeterInfo::ShowFrequency(std::uint16_t, const QList<std::uint16_t>& w)
{
    // Only the first word is used, and any value other than 1 is displayed as 50 Hz.
    SetText(findChild<QLabel*>(QStringLiteral("LabelSysFreq")),
        w[0] == 1 ? QStringLiteral("60 Hz") : QStringLiteral("50 Hz"));
}

void TFrameQR_MeterInfo::ShowClock(std::uint16_t, const QList<std::uint16_t>& w)
{
    SetText(findChild<QLabel*>(QStringLiteral("LabelDevClock")), Stamp(w, 0));
}

void TFrameQR_MeterInfo::UpdatePageEnabling(bool running)
{
    ButtonCaliClock->setEnabled(running);
}

void TFrameQR_MeterInfo::ButtonCaliClockClick()
{
    // One question covers both time sources; declining leaves the queue and the pending flag
    // untouched.
    if (!Confirmed(Tr(cstQuorvaR::CaliClock)))
        return;
    if (RadioButtonCustomTime->isChecked()) {
        // A custom time is fixed now, as the fields stand after the confirmation, and waits in the
        // queue with that value. With PC time only a flag is set, so the time is not frozen at the
        // click.
        Form().CommandQueue.append(QuorvaR::ClockWrite(DatePickerCustomTime->date(), TimePickerCustomTime->time()));
    } else {
        // The next background request writes the PC's date and time.
        Form().ClockSyncPending = true;
    }
}
