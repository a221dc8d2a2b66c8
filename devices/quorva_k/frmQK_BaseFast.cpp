/*
 * Shows the subset of the metering table that a meter delivers in its fast blocks, with a choice
 * of two sampling periods. The constructor makes labels for the rows that belong here, and
 * ShowBlock fills them from whichever block arrives. RadioGroupSamplingPeriodClick is the single
 * place that records the period in the form and enables the labels; the constructor and a wiring
 * change call it too, so that period and wiring are judged together.
 */
#include "frmQK_BaseFast.h"

#include "frmQK_Base.h"
#include "frmQuorvaKForm.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>

namespace {

constexpr int NotOnPage = -2;

// Carried by the 100 ms block only.
const char* const FullBlockLabels[] = { "LabelSsum_float", "LabelPFavg_float" };
// Without a neutral (line-to-line wiring) these have no meaning.
const char* const PhaseVoltageLabels[] = { "LabelVa_float", "LabelVb_float", "LabelVc_float", "LabelVnavg_float" };
// These need a neutral and the 100 ms block. Together with FullBlockLabels they name the rows
// whose FastWord is -1 in the metering table, so a change there has to be repeated here.
const char* const PhasePowerLabels[] = { "LabelPa_float", "LabelPb_float", "LabelPc_float", "LabelQa_float",
    "LabelQb_float", "LabelQc_float", "LabelSa_float", "LabelSb_float", "LabelSc_float", "LabelPFa_float",
    "LabelPFb_float", "LabelPFc_float", "LabelIn_float" };

} // namespace

TFrameQK_BaseFast::TFrameQK_BaseFast(const TQuorvaKPageOwner& owner)
    : TFrameQuorvaKPage(owner)
{
    setObjectName(QStringLiteral("FrameQK_BaseFast"));
    QFrame* panel = nullptr;
    for (const TQuorvaKMeteringRow& row : QuorvaKMeteringTable()) {
        if (row.FastWord == NotOnPage)
            continue;
        if (!panel || panel->objectName() != QLatin1String(row.Panel)) {
            panel = AddPanel(QString::fromLatin1(row.Panel));
            if (panel->objectName() == QLatin1String("Panel147")) {
                // The radio group is created along with Panel147, and the code after the loop uses
                // it unchecked. The table must therefore keep at least one row of that panel on
                // this page.
                RadioGroupSamplingPeriod = new TQKRadioGroup(QStringLiteral("RadioGroupSamplingPeriod"),
                    QStringLiteral("Sampling Period"), { QStringLiteral("100ms"), QStringLiteral("20ms") }, panel);
                // Below the twelve values, which fill the first three rows.
                static_cast<QGridLayout*>(panel->layout())->addWidget(RadioGroupSamplingPeriod, 3, 0, 1, 2);
            }
        }
        AddValue(panel, QString::fromLatin1(row.Caption), QString::fromLatin1(row.Name), 4);
    }
    AddWidthReference();
    // Selected before the connect, so the handler runs once, through the direct call below.
    RadioGroupSamplingPeriod->SetItemIndex(0);
    connect(RadioGroupSamplingPeriod, &TQKRadioGroup::Clicked, this, &TFrameQK_BaseFast::RadioGroupSamplingPeriodClick);
    // The page always starts at 100 ms, and the logic form polls that block again.
    RadioGroupSamplingPeriodClick();
}

void TFrameQK_BaseFast::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // The sizes cover the highest words used: Pwr Factor Total at 58 and 59 in the 100 ms block,
    // and Frequency at 28 and 29 in the 20 ms block.
    static const TReplyCase<TFrameQK_BaseFast> cases[] = {
        { 0x3000, 60, 0, &TFrameQK_BaseFast::ShowBlock },
        { 0x3400, 30, 0, &TFrameQK_BaseFast::ShowBlock },
    };
    Dispatch<TFrameQK_BaseFast>(*this, cases, start, words);
}

void TFrameQK_BaseFast::ShowBlock(std::uint16_t start, const QList<std::uint16_t>& words)
{
    const TFormQuorvaKForm& form = Form();
    const TQuorvaKFormatInputs in = QuorvaKFormatInputs(form, form.FirmwareVersion);
    for (const TQuorvaKMeteringRow& row : QuorvaKMeteringTable()) {
        if (row.FastWord == NotOnPage)
            continue;
        // Labels the 20 ms block does not carry keep their last text.
        const int word = start == 0x3000 ? row.Word : row.FastWord;
        // The same label is fed from different places: Volts LN Average comes from word 8 of block
        // 0x3000 but word 18 of block 0x3400. A FastWord of -1 is turned away inside
        // ShowMeteringValue.
        ShowMeteringValue(findChild<QLabel*>(QLatin1String(row.Name)), in, row.Kind, form.PrimaryReadings, words, word);
    }
}

void TFrameQK_BaseFast::UpdateWiringDependentLabels()
{
    // Phase powers depend on wiring and period at once, so the whole rule is applied again with
    // the current period.
    RadioGroupSamplingPeriodClick();
}

// Item 0 is 100 ms and item 1 is 20 ms; the item number itself is stored in the form. Labels are
// greyed, not cleared.
void TFrameQK_BaseFast::RadioGroupSamplingPeriodClick()
{
    const int period = RadioGroupSamplingPeriod->ItemIndex();
    TFormQuorvaKForm& form = Form();
    form.FastSamplingPeriod = period;
    const bool full = period == 0;
    const bool neutral = !form.LineToLineWiring;
    const auto enable = [this](std::span<const char* const> names, bool on) {
        for (const char* name : names)
            if (auto* label = findChild<QLabel*>(QLatin1String(name)))
                label->setEnabled(on);
    };
    enable(FullBlockLabels, full);
    enable(PhaseVoltageLabels, neutral);
    // With 20 ms and a neutral, the phase voltages stay enabled while the phase powers are greyed;
    // with line-to-line wiring both are greyed at either period.
    enable(PhasePowerLabels, full && neutral);
}
