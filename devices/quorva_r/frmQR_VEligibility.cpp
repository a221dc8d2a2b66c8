/*
 * Builds one of five display-only pages from a table and fills it from register replies. The
 * constructor picks the table row for the page index, adds a panel for each block in it and stores
 * the block's register addresses next to the labels just created. ShowRegisterReply later finds
 * the block by start address and word count and writes the formatted values to those labels. The
 * table addresses must therefore equal the start addresses of the reads whose replies arrive here.
 */
#include "frmQR_VEligibility.h"

#include "frmDeviceUI.h"
#include "glbMain.h"
#include "glbQuorvaRFormat.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("cstQuorvaR", text);
}

// One period block of a page.
struct TBlock {
    const char* RunCaption;
    const char* EndCaption; // prior periods: when it ended
    const char* Prefix; // label prefix after "Label"
    std::uint16_t Times; // x 10: run time, A, B, C, all three
    std::uint16_t Ratios; // x 8: A, B, C, all three
    std::uint16_t Stamp; // x 6, 0: none
    bool ClockForm;
};

struct TPage {
    int PageIndex;
    const char* Name;
    // Goes at the end of the value label names, so the frozen page has LabelDayVRunTime_frz where
    // the daily page has LabelDayVRunTime.
    const char* Suffix;
    QList<TBlock> Blocks;
};

const QList<TPage>& Pages()
{
    // Blocks of one kind lie end to end: the day times at 0x32CE take 10 registers, so the month
    // times start at 0x32D8, and the day ratios at 0x32F6 take 8, so the month ratios start at
    // 0x32FE.
    static const QList<TPage> pages = {
        { 32, "FrameQR_DayVEligibility", "",
            { { "Current Day: Run-Time", nullptr, "Day", 0x32CE, 0x32F6, 0, true },
                { "Prior Day: Run-Time", "Prior Day ended at", "YesterDay", 0x335E, 0x337C, 0x3394, true } } },
        { 33, "FrameQR_MonthVEligibility", "",
            { { "Current Month: Run-Time", nullptr, "Month", 0x32D8, 0x32FE, 0, false },
                { "Prior Month: Run-Time", "Prior Month ended at", "Ultimo", 0x3368, 0x3384, 0x339A, false } } },
        { 34, "FrameQR_YearVEligibility", "",
            { { "Current Year: Run-Time", nullptr, "Year", 0x32E2, 0x3306, 0, false },
                { "Prior Year: Run-Time", "Prior Year ended at", "LastYear", 0x3372, 0x338C, 0x33A0, false } } },
        { 35, "FrameQR_SumVEligibility", "",
            { { "Accumulation: Run-Time", nullptr, "Sum", 0x32EC, 0x330E, 0, false } } },
        { 36, "FrameQR_VEligibilityFreeze", "_frz",
            { { "Current Day: Run-Time", nullptr, "Day", 0x3316, 0x333E, 0, true },
                { "Current Month: Run-Time", nullptr, "Month", 0x3320, 0x3346, 0, false },
                { "Current Year: Run-Time", nullptr, "Year", 0x332A, 0x334E, 0, false },
                { "Accumulation: Run-Time", nullptr, "Sum", 0x3334, 0x3356, 0, false } } },
    };
    return pages;
}

// Rows 2-5 of a block: the eligible time and ratio of A, B, C and all three.
const char* const TimeCaptions[4]
    = { "Volts AN/AB Elig. Time", "Volts BN/BC Elig. Time", "Volts CN/CA Elig. Time", "Three-Phase V Elig. Time" };
const char* const RatioCaptions[4]
    = { "Volts AN/AB Elig. Ratio", "Volts BN/BC Elig. Ratio", "Volts CN/CA Elig. Ratio", "Three-Phase V Elig. Ratio" };
// Entry 0 is the run time, which has no ratio, so time k + 1 stands beside ratio k.
const char* const TimeStems[5] = { "VRunTime", "VaETime", "VbETime", "VcETime", "VETime" };
const char* const RatioStems[4] = { "VaERatio", "VbERatio", "VcERatio", "VERatio" };

} // namespace

TFrameQR_VEligibilityPage::TFrameQR_VEligibilityPage(const TQuorvaRPageOwner& owner, int pageIndex)
    : TFrameQuorvaRPage(owner)
{
    // An index the table does not hold falls back to the first row, page 32.
    const TPage* page = &Pages().front();
    for (const TPage& p : Pages())
        if (p.PageIndex == pageIndex)
            page = &p;
    setObjectName(QLatin1String(page->Name));
    const QString suffix = QLatin1String(page->Suffix);
    int n = 0;
    for (const TBlock& b : page->Blocks) {
        // The order of the initializers must follow the fields of TBlockLabels; the label pointers
        // stay null until filled below.
        TBlockLabels labels { b.Times, b.Ratios, b.Stamp, b.ClockForm };
        QFrame* panel = AddPanel(QStringLiteral("Panel%1").arg(++n));
        const QString stem = QStringLiteral("Label") + QLatin1String(b.Prefix);
        // In the prior month block, "VaETime" becomes LabelUltimoVaETime.
        const auto name = [&](const char* what) { return stem + QLatin1String(what) + suffix; };
        labels.TimeLabels[0] = AddValue(panel, Tr(b.RunCaption), name(TimeStems[0]));
        if (b.EndCaption)
            labels.StampLabel = AddValue(panel, Tr(b.EndCaption), name("VERecTime"));
        else
            AddValue(panel, QString(), QString())->hide(); // keeps the time and ratio rows paired
        for (int k = 0; k < 4; ++k) {
            labels.TimeLabels[k + 1] = AddValue(panel, Tr(TimeCaptions[k]), name(TimeStems[k + 1]));
            labels.RatioLabels[k] = AddValue(panel, Tr(RatioCaptions[k]), name(RatioStems[k]));
        }
        // The list takes a copy, so the block is added only when its label pointers are set.
        Blocks.append(labels);
    }
    AddPanel(QStringLiteral("PanelClient"));
    AddWidthReference();
    ApplyTextSize(this);
}

// The size tests keep the indexes below in range; a reply that matches no block changes nothing.
void TFrameQR_VEligibilityPage::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& w)
{
    for (const TBlockLabels& b : Blocks) {
        if (start == b.Times && w.size() == 10) {
            // Value k takes words 2k and 2k + 1: for phase C, k = 3, these are w[6] and w[7].
            for (int k = 0; k < 5; ++k)
                SetText(b.TimeLabels[k],
                    QuorvaR::FormatFloatDuration(QuorvaR::RegisterFloat(w[2 * k], w[2 * k + 1]), b.ClockForm));
        } else if (start == b.Ratios && w.size() == 8) {
            for (int k = 0; k < 4; ++k)
                SetText(b.RatioLabels[k], QuorvaR::FormatEligibilityRatio(w[2 * k], w[2 * k + 1]));
        } else if (b.Stamp && start == b.Stamp && w.size() == 6 && b.StampLabel) {
            // A block without a stamp has address 0, and the test for it keeps a six-word reply
            // from address 0 out.
            SetText(b.StampLabel, DateTimeText(w[0], w[1], w[2], w[3], w[4], w[5]));
        }
    }
}
