/*
 * Builds the energy pages from one table and runs their values. The constructor takes the row for
 * its page index, lays out one label per energy and keeps the labels in block order, each carrying
 * its register, caption and unit as properties. A reply for the page's block is decoded pair by
 * pair into those labels, and a click on an editable page turns the label's properties into a
 * preset write on the form's command queue. The position in the block ties tables, labels and
 * registers together, so the order of the quantity and tariff tables must follow the registers.
 */
#include "frmQR_Energy.h"

#include "DeviceFormWidget.h"
#include "Prompts.h"
#include "cstQuorvaR.h"
#include "frmDeviceUI.h"
#include "frmInputTextDialog.h"
#include "frmQuorvaRForm.h"
#include "glbEnergyPreset.h"
#include "glbMain.h"
#include "glbQuorvaRWrites.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>

using namespace QuorvaR;

namespace {

// Each value takes two registers, so a phase block is 4 tariffs x 4 quantities x 2 = 32 long
// (0x1398 to 0x13B8) and a totals block 5 x 5 x 2 = 50 (0x13F8 to 0x142A). The first row is also
// the constructor's fallback.
const TQuorvaREnergyPage EnergyPages[] = {
    { 8, "FrameQR_RTEnergy", 0, "", 0, 0x11B2, true },
    { 9, "FrameQR_MonthTimeEnergy", 1, "MT", 0, 0x13F8, true },
    { 10, "FrameQR_MonthTimeEnergy_A", 2, "MT", 'A', 0x1398, true },
    { 11, "FrameQR_MonthTimeEnergy_B", 2, "MT", 'B', 0x13B8, true },
    { 12, "FrameQR_MonthTimeEnergy_C", 2, "MT", 'C', 0x13D8, true },
    { 13, "FrameQR_UltimoTimeEnergy", 1, "UT", 0, 0x1366, false },
    { 14, "FrameQR_UltimoTimeEnergy_A", 2, "UT", 'A', 0x1306, false },
    { 15, "FrameQR_UltimoTimeEnergy_B", 2, "UT", 'B', 0x1326, false },
    { 16, "FrameQR_UltimoTimeEnergy_C", 2, "UT", 'C', 0x1346, false },
    { 17, "FrameQR_SumTimeEnergy", 1, "ST", 0, 0x148A, true },
    { 18, "FrameQR_SumTimeEnergy_A", 2, "ST", 'A', 0x142A, true },
    { 19, "FrameQR_SumTimeEnergy_B", 2, "ST", 'B', 0x144A, true },
    { 20, "FrameQR_SumTimeEnergy_C", 2, "ST", 'C', 0x146A, true },
    { 21, "FrameQR_RTEnergyFreeze", 0, "_frz", 0, 0x12EE, false },
    { 22, "FrameQR_MonthTimeEnergyFreeze", 1, "MTF", 0, 0x12BC, false },
    { 23, "FrameQR_MonthTimeEnergyFreeze_A", 2, "MTF", 'A', 0x125C, false },
    { 24, "FrameQR_MonthTimeEnergyFreeze_B", 2, "MTF", 'B', 0x127C, false },
    { 25, "FrameQR_MonthTimeEnergyFreeze_C", 2, "MTF", 'C', 0x129C, false },
    { 26, "FrameQR_SumTimeEnergyFreeze", 1, "STF", 0, 0x122A, false },
    { 27, "FrameQR_SumTimeEnergyFreeze_A", 2, "STF", 'A', 0x11CA, false },
    { 28, "FrameQR_SumTimeEnergyFreeze_B", 2, "STF", 'B', 0x11EA, false },
    { 29, "FrameQR_SumTimeEnergyFreeze_C", 2, "STF", 'C', 0x120A, false },
};

// Quantities in block order: caption, label stem, energy kind (0 kWh, 1 kvarh, 2 kVAh).
struct TQuantity {
    const char* Caption;
    const char* Quantity; // "Ep", "Eq", "Es"
    const char* Direction; // "pos", "neg", "L", "C" or ""
    int Unit;
};

// The order is that of the registers within one tariff. Phase pages use the first four entries, so
// Es has to stay last.
const TQuantity TouQuantities[] = {
    { "Ep_imp", "Ep", "pos", 0 },
    { "Ep_exp", "Ep", "neg", 0 },
    { "Eq_imp", "Eq", "L", 1 },
    { "Eq_exp", "Eq", "C", 1 },
    { "Es", "Es", "", 2 },
};

// The real-time block: Ep_imp, Ep_exp, Eq_imp, Eq_exp, Ep_total, Ep_net, Eq_total, Eq_net, Es.
struct TRealTime {
    const char* Caption;
    const char* Stem;
    int Unit;
    int Panel;
};

// The index of an entry is its position in the block, whatever place it gets on the screen; Panel
// picks the first or the second panel.
const TRealTime RealTimeValues[] = {
    { "Ep_imp", "Ep_pos", 0, 0 },
    { "Ep_exp", "Ep_neg", 0, 0 },
    { "Eq_imp", "Eq_L", 1, 0 },
    { "Eq_exp", "Eq_C", 1, 0 },
    { "Ep_total", "Ep_total", 0, 1 },
    { "Ep_net", "Ep_net", 0, 1 },
    { "Eq_total", "Eq_total", 1, 1 },
    { "Eq_net", "Eq_net", 1, 1 },
    { "Es", "Es", 2, 0 },
};

struct TTariff {
    const char* Caption;
    const char* Stem;
};

// Also in block order. The phase pages stop before Total, which therefore has to stay last.
const TTariff Tariffs[] = {
    { "Sharp", "spike" },
    { "Peak", "peak" },
    { "Valley", "valley" },
    { "Normal", "usual" },
    { "Total", "total" },
};

QString Tr(const char* text)
{
    return QCoreApplication::translate("cstQuorvaR", text);
}

// The high word comes first. A unit other than 0 or 1 is formatted as apparent energy.
QString EnergyText(int unit, std::uint16_t high, std::uint16_t low)
{
    return unit == 0 ? FormatActiveEnergy(high, low)
        : unit == 1  ? FormatReactiveEnergy(high, low)
                     : FormatApparentEnergy(high, low);
}

constexpr const char* UnitProperty = "energyUnit";
constexpr const char* CaptionProperty = "energyCaption";

} // namespace

// Returns null for an index without a row. The rows are static, so a page may keep the pointer.
const TQuorvaREnergyPage* QuorvaREnergyPage(int pageIndex)
{
    for (const TQuorvaREnergyPage& page : EnergyPages)
        if (page.PageIndex == pageIndex)
            return &page;
    return nullptr;
}

TFrameQR_EnergyPage::TFrameQR_EnergyPage(const TQuorvaRPageOwner& owner, int pageIndex)
    : TFrameQuorvaRPage(owner)
    , Page(QuorvaREnergyPage(pageIndex))
{
    // An unknown index falls back to the real-time page, so that Page is never null in the other
    // methods.
    if (!Page)
        Page = &EnergyPages[0];
    setObjectName(QString::fromLatin1(Page->Name));
    // The position counts values in the block, not on the screen: on page 9, Eq_imp of Peak stands
    // at 1 x 5 + 2 = 7, so its Tag is 0x13F8 + 14 = 0x1406.
    const auto add = [this](QFrame* panel, const QString& caption, const QString& name, int unit, int position) {
        QLabel* label = nullptr;
        if (Page->Editable) {
            TDeviceClickLabel* click = AddClickValue(panel, caption, name);
            connect(click, &TDeviceClickLabel::Clicked, this, [this, click] { LabelEp_posClick(click); });
            label = click;
        } else {
            label = AddValue(panel, caption, name);
        }
        label->setProperty("Tag", Page->Block + 2 * position);
        label->setProperty(CaptionProperty, caption);
        label->setProperty(UnitProperty, unit);
        // Labels are added in screen order, so a higher position can come before a lower one; the
        // gap stays null until its own label is added.
        if (Values.size() <= position)
            Values.resize(position + 1);
        Values[position] = label;
    };
    if (Page->Kind == 0) {
        QFrame* panels[2] = { AddPanel(QStringLiteral("Panel1")), AddPanel(QStringLiteral("Panel2")) };
        // Laid out Ep_imp, Ep_exp, Eq_imp, Eq_exp, Es; then the totals and nets.
        for (int order : { 0, 2, 1, 3, 8, 4, 6, 5, 7 }) {
            const TRealTime& v = RealTimeValues[order];
            add(panels[v.Panel], Tr(v.Caption),
                QStringLiteral("Label") + QLatin1String(v.Stem) + QLatin1String(Page->Prefix), v.Unit, order);
        }
    } else {
        const bool phase = Page->Kind == 2;
        const int tariffs = phase ? 4 : 5;
        const int quantities = phase ? 4 : 5;
        const QString letter = phase ? QString(QLatin1Char(Page->Phase)) : QString();
        for (int t = 0; t < tariffs; ++t) {
            QFrame* panel = AddPanel(QStringLiteral("Panel%1").arg(t + 1));
            // Active energies in the left column, reactive in the right, Es below.
            for (int q : { 0, 2, 1, 3, 4 }) {
                // Phase blocks hold no Es, and its index would run into the next tariff's values.
                if (q >= quantities)
                    continue;
                const TQuantity& quantity = TouQuantities[q];
                QString stem = QLatin1String(quantity.Quantity) + letter;
                // Es has no direction and so gets no second part: LabelMT_EpA_pos_peak on a phase
                // page, but LabelMT_Es_total.
                if (*quantity.Direction)
                    stem += QLatin1Char('_') + QLatin1String(quantity.Direction);
                const QString name = QStringLiteral("Label%1_%2_%3")
                                         .arg(QLatin1String(Page->Prefix), stem, QLatin1String(Tariffs[t].Stem));
                QString caption = Tr(quantity.Caption);
                if (phase)
                    caption += QLatin1Char(' ') + letter;
                caption += QStringLiteral(" (") + Tr(Tariffs[t].Caption) + QLatin1Char(')');
                add(panel, caption, name, quantity.Unit, t * quantities + q);
            }
        }
    }
    AddWidthReference();
    ApplyTextSize(this);
}

// Takes a reply only when it starts at this page's block and has the full length (18, 50 or 32
// words by kind), which keeps the indexing below inside w.
void TFrameQR_EnergyPage::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& w)
{
    const int count = static_cast<int>(Values.size()) * 2;
    if (start != Page->Block || w.size() != count)
        return;
    for (int k = 0; k < Values.size(); ++k)
        if (QLabel* label = Values.at(k))
            SetText(label, EnergyText(label->property(UnitProperty).toInt(), w[2 * k], w[2 * k + 1]));
}

void TFrameQR_EnergyPage::UpdatePageEnabling(bool running)
{
    // Only the live pages' values take a click; the others show what the meter keeps.
    if (!Page->Editable)
        return;
    for (QLabel* label : Values)
        if (label)
            label->setEnabled(running);
}

// Asks for a new value and queues its write. The label keeps its old text until a later reply for
// the block is shown.
void TFrameQR_EnergyPage::LabelEp_posClick(QLabel* label)
{
    if (!Page->Editable || !label || !Form().CheckDevicePassword())
        return;
    // The prompt starts from the number alone: a text such as "12.5 kWh" is cut before the unit.
    QString value = label->text();
    if (const int unit = value.indexOf(QLatin1String(" k")); unit >= 0)
        value.truncate(unit);
    const QFont font = TDeviceFormWidget::FontOf(Form());
    if (!InputTextDialog(Tr(cstQuorvaR::PresetCaption), Tr(cstQuorvaR::PresetPrompt), value, &font))
        return;
    // The register pair holds 0 to 4294967295 tenths: anything else would be written as another value.
    const TFieldDomain domain = EnergyPresetDomain(label->property(CaptionProperty).toString(), 10, false);
    // An entry that cannot be taken ends in EConvertError; it is reported and nothing is queued.
    std::int64_t tenths = 0;
    try {
        tenths = TakeEnergyPreset(domain, value);
    } catch (const EConvertError& error) {
        Prompts::Message(PromptIcon::Error, Tr(cstQuorvaR::CaptionError), QString::fromStdString(error.what()));
        return;
    }
    // The Tag is the first register of the pair, and the value goes out in tenths: 12.5 is queued
    // as 125.
    const int tag = label->property("Tag").toInt();
    Form().CommandQueue.append(
        QuorvaR::EnergyPresetWrite(static_cast<std::uint16_t>(tag), static_cast<std::uint32_t>(tenths)));
}
