/*
 * Shows relay states, digital inputs and pulse readings on one page, whose size is set by the two
 * numbers the derived classes pass in. Register replies are dispatched by start address and length
 * to the counter or settings methods, while relay and input states arrive through their own two
 * methods. The form's DiIsState decides for each input whether its label shows ON/OFF or a count,
 * so ShowCounters and ShowInputStatus share the labels without overwriting each other. A click on
 * Control queues a relay write on the form.
 */
#include "frmOmb850_DIRO.h"

#include "FormatSettings.h"
#include "Prompts.h"
#include "cstOmbrel850.h"
#include "frmOmbrel850Form.h"
#include "glbOmbrel850Format.h"
#include "glbOmbrel850Writes.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <cmath>

using namespace cstOmbrel850;

namespace {

QLabel* ValueLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setMinimumWidth(90);
    return label;
}

// Only the active and inactive colour groups are set, so a disabled label keeps its usual disabled
// colour.
void MarkBlue(QLabel* label)
{
    QPalette palette = label->palette();
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive })
        palette.setColor(group, QPalette::WindowText, QColor(0, 0, 255));
    label->setPalette(palette);
}

} // namespace

TFrameOmbrel850DIROPage::TFrameOmbrel850DIROPage(const TOmbrel850PageOwner& owner, int inputs, int relays)
    : TFrameOmbrel850Page(owner)
    , Inputs(inputs)
    , Relays(relays)
{
    QFrame* relayPanel = AddPanel(QStringLiteral("Panel19"));
    auto* relayGrid = static_cast<QGridLayout*>(relayPanel->layout());
    for (int n = 1; n <= Relays; ++n) {
        const auto k = static_cast<std::size_t>(n - 1);
        // Two relays go in a row with three columns each: relay 4 lands in row 1, starting at
        // column 3.
        const int row = (n - 1) / 2;
        const int column = 3 * ((n - 1) % 2);
        relayGrid->addWidget(new QLabel(QStringLiteral("Relay %1:").arg(n), relayPanel), row, column);
        LabelRO[k] = ValueLabel(QStringLiteral("LabelRO%1").arg(n), relayPanel);
        MarkAsValue(LabelRO[k]);
        relayGrid->addWidget(LabelRO[k], row, column + 1);
        SpeedRO[k] = new QPushButton(QStringLiteral("Control"), relayPanel);
        SpeedRO[k]->setObjectName(QStringLiteral("SpeedRO%1").arg(n));
        MarkCommandControl(SpeedRO[k]);
        relayGrid->addWidget(SpeedRO[k], row, column + 2);
        connect(SpeedRO[k], &QPushButton::clicked, this, [this, n] { SpeedROClick(n); });
    }

    QFrame* diPanel = AddPanel(QStringLiteral("Panel20"));
    auto* diGrid = static_cast<QGridLayout*>(diPanel->layout());
    for (int n = 1; n <= Inputs; ++n) {
        const auto k = static_cast<std::size_t>(n - 1);
        // Four inputs go in a row with three columns each: DI 6 lands in row 1, starting at column
        // 3.
        const int row = (n - 1) / 4;
        const int column = 3 * ((n - 1) % 4);
        diGrid->addWidget(new QLabel(QStringLiteral("DI %1:").arg(n), diPanel), row, column);
        LabelDI[k] = ValueLabel(QStringLiteral("LabelDI%1").arg(n), diPanel);
        MarkAsValue(LabelDI[k]);
        diGrid->addWidget(LabelDI[k], row, column + 1);
        DIValue[k] = ValueLabel(QStringLiteral("DI%1Value").arg(n), diPanel);
        MarkAsValue(DIValue[k]);
        diGrid->addWidget(DIValue[k], row, column + 2);
    }

    QFrame* listPanel = AddPanel(QStringLiteral("Panel1"), QStringLiteral("Pulse Input"));
    ListViewPulseInput = AddListView(QStringLiteral("ListViewPulseInput"),
        { { "Name", 114 }, { "Category", 114 }, { "Reading", 100 }, { "Unit", 100 } }, {}, listPanel);
    static_cast<QGridLayout*>(listPanel->layout())->addWidget(ListViewPulseInput, 1, 0);
    // A relay's caption, state and Control, and an input's caption, count and reading, go together
    // when the panels give up columns at large text sizes, and stay in number order.
    MarkValuePairs(relayPanel, 3, PairOrder::AlongRows);
    MarkValuePairs(diPanel, 3, PairOrder::AlongRows);
    AddWidthReference();
}

QColor TFrameOmbrel850DIROPage::CellColour(const QTreeWidget*, int column, const QString&) const
{
    // Only the readings are values of the meter.
    return column == 2 ? QColor(0, 0, 255) : palette().color(QPalette::Text);
}

void TFrameOmbrel850DIROPage::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    using P = TFrameOmbrel850DIROPage;
    // Each input has two registers of count and two of reading, so 8 inputs take 32 words and 18
    // take 72.
    const int counterCount = Inputs == 8 ? 32 : 72;
    // With 8 inputs the last case gets a length of -1, which no list can have; that size updates
    // the input kinds from ShowDiSettings instead.
    const TReplyCase<P> cases[] = {
        { 0x3A00, counterCount, 0, &P::ShowCounters },
        TableCase<P>(0x080F, &P::ShowDiSettings),
        { 0x08B9, Inputs == 18 ? 56 : -1, 0, &P::ShowDiKinds },
    };
    Dispatch<P>(*this, cases, start, words);
}

// The first half of the words holds the counts and the second half the readings. With 8 inputs, DI
// 8 has its count in words 14 and 15 and its reading in 16 + 14 = 30 and 31.
void TFrameOmbrel850DIROPage::ShowCounters(std::uint16_t, const QList<std::uint16_t>& w)
{
    const TFormOmbrel850Form& form = Form();
    const int readings = Inputs == 8 ? 16 : 36;
    QList<std::int32_t> counts;
    for (int n = 1; n <= Inputs; ++n) {
        const auto k = static_cast<std::size_t>(n - 1);
        const int at = 2 * (n - 1);
        // Appended before the state inputs are skipped, so that counts[n - 1] belongs to DI n in
        // the loop below.
        counts += Ombrel850::LongOf(w[at], w[at + 1]);
        if (form.DiIsState[k])
            continue;
        LabelDI[k]->setText(QString::number(counts.last()));
        DIValue[k]->setText(Ombrel850::FormatFloatPulseCount(w[readings + at], w[readings + at + 1]) + QLatin1Char(' ')
            + form.DiCounterUnit[k]);
    }
    // One row per named pulse input, in DI order; rows stay while the page lives.
    int row = 0;
    // The form may hold fewer columns than there are inputs, so both limits are checked.
    for (int n = 1; n <= Inputs && n <= form.PulseInputColumns.size(); ++n) {
        const TPulseInputColumn& column = form.PulseInputColumns[n - 1];
        if (column.Name.isEmpty())
            continue;
        double ratio = 0;
        bool ok = TryStrToFloat(column.Ratio, ratio);
        if (!ok)
            ratio = column.Ratio.toDouble(&ok);
        const double reading = counts[n - 1] * ratio;
        // Rows are added only when missing and reused on later replies.
        while (ListViewPulseInput->topLevelItemCount() <= row)
            ListViewPulseInput->addTopLevelItem(new QTreeWidgetItem(ListViewPulseInput));
        QTreeWidgetItem* item = ListViewPulseInput->topLevelItem(row);
        SetCell(item, 0, column.Name);
        SetCell(item, 1, column.Category);
        SetCell(item, 2, ok && std::isfinite(reading) ? QString::number(reading, 'g', 15) : QString());
        SetCell(item, 3, column.Unit);
        // Counts named inputs only, so an input without a name leaves no gap in the list.
        ++row;
    }
}

void TFrameOmbrel850DIROPage::ShowDiSettings(std::uint16_t start, const QList<std::uint16_t>& w)
{
    if (Inputs == 8)
        ShowDiKinds(start, w);
    // Bit n - 1 of word 25 disables the Control button of relay n when set: a value of 2 disables
    // relay 2 only.
    for (int n = 1; n <= Relays; ++n)
        SpeedRO[static_cast<std::size_t>(n - 1)]->setEnabled((w[25] >> (n - 1) & 1) == 0);
}

// The words are not read; the kinds come from the form's DiIsState. A state input has no count
// reading, so its value label is hidden.
void TFrameOmbrel850DIROPage::ShowDiKinds(std::uint16_t, const QList<std::uint16_t>&)
{
    for (int n = 1; n <= Inputs; ++n) {
        const auto k = static_cast<std::size_t>(n - 1);
        DIValue[k]->setVisible(!Form().DiIsState[k]);
    }
}

void TFrameOmbrel850DIROPage::ShowCoilStatus(const QList<bool>& values)
{
    for (int n = 1; n <= Relays && n <= values.size(); ++n)
        ShowOnOff(LabelRO[static_cast<std::size_t>(n - 1)], values[n - 1]);
}

// For a counting input only the colour is set here, as its text belongs to ShowCounters.
void TFrameOmbrel850DIROPage::ShowInputStatus(const QList<bool>& values)
{
    for (int n = 1; n <= Inputs && n <= values.size(); ++n) {
        const auto k = static_cast<std::size_t>(n - 1);
        if (Form().DiIsState[k])
            ShowOnOff(LabelDI[k], values[n - 1]);
        else
            MarkBlue(LabelDI[k]);
    }
}

void TFrameOmbrel850DIROPage::UpdatePageEnabling(bool running)
{
    for (int n = 1; n <= Relays; ++n)
        SpeedRO[static_cast<std::size_t>(n - 1)]->setEnabled(running);
}

// The relay number is checked before it is used as an index, and the password before the question
// is asked. The write asks for the opposite of the state shown.
void TFrameOmbrel850DIROPage::SpeedROClick(int relay)
{
    if (relay < 1 || relay > Relays || !Form().CheckDevicePassword())
        return;
    // The state is read back from the label, so any text other than "ON", an empty one included,
    // counts as off and leads to the question for switching on.
    const bool on = LabelRO[static_cast<std::size_t>(relay - 1)]->text() == QLatin1String("ON");
    const QString question = QString::fromLatin1(on ? RelayOffQuestion : RelayOnQuestion).arg(relay);
    if (Prompts::Message(PromptIcon::Confirm, QString::fromLatin1(PromptCaption), question, PromptButtons::YesNo)
        != PromptAnswer::Yes)
        return;
    Form().QueueRequests({ Ombrel850RelayWrite(relay, !on) });
}

// Eight inputs select the 32-word counter reply and the input kinds taken along with the settings
// table.
TFrameOmb850_DIRO::TFrameOmb850_DIRO(const TOmbrel850PageOwner& owner)
    : TFrameOmbrel850DIROPage(owner, 8, 4)
{
    setObjectName(QStringLiteral("FrameOmb850_DIRO"));
}

// Eighteen inputs select the 72-word counter reply and the separate 56-word reply at 0x08B9 for
// the input kinds.
TFrameOmb860_DIRO::TFrameOmb860_DIRO(const TOmbrel850PageOwner& owner)
    : TFrameOmbrel850DIROPage(owner, 18, 2)
{
    setObjectName(QStringLiteral("FrameOmb860_DIRO"));
}
