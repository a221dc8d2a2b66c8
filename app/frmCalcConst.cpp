/*
 * Works out a meter's pulse constants from typed numbers; the edit fields themselves hold the
 * state. The two button handlers read the fields' text, pass it through small reading and dividing
 * steps, and write the results back as text. A step that fails returns an empty optional and the
 * handler stops there, leaving in place what it wrote before. The event filter adds the one other
 * piece of state, the conversion field left last, from which the Update handler takes its
 * direction.
 */
#include "frmCalcConst.h"

#include "FormatSettings.h"
#include "Prompts.h"
#include "cstMain.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Pulse width and interval are typed in milliseconds, so dividing this by their sum gives pulses
// per hour.
constexpr double MsPerHour = 3600000.0;

} // namespace

TFormCalcConst::TFormCalcConst(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("FormCalcConst");
    setWindowTitle(tr("Calculate Pulse Constant"));

    auto edit = [this](const char* name, const QString& text, bool editable) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(name);
        e->setReadOnly(!editable);
        // Wide enough for a result of 15 significant digits ("0.00236406619385343").
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0.000000000000000000")) + 12);
        if (!editable) {
            // A result looks like one: the window's colour, not an edit's white.
            QPalette palette = e->palette();
            palette.setColor(QPalette::Base, palette.color(QPalette::Window));
            e->setPalette(palette);
            // Tab skips the result fields, but a click still focuses them, so that a result can be
            // selected and copied.
            e->setFocusPolicy(Qt::ClickFocus);
        }
        return e;
    };
    EditPT1 = edit("EditPT1", "400", true);
    EditPT2 = edit("EditPT2", "400", true);
    EditCT1 = edit("EditCT1", "5", true);
    EditCT2 = edit("EditCT2", "5", true);
    EditMaxPower1 = edit("EditMaxPower1", "", true);
    EditMaxPower2 = edit("EditMaxPower2", "", false);
    EditPulseWidth = edit("EditPulseWidth", "80", true);
    EditMinInterval = edit("EditMinInterval", "5", true);
    EditMaxPulseConst2 = edit("EditMaxPulseConst2", "", false);
    EditMinPulseConst2 = edit("EditMinPulseConst2", "", false);
    EditMaxPulseConst1 = edit("EditMaxPulseConst1", "", false);
    EditMinPulseConst1 = edit("EditMinPulseConst1", "", false);
    EditCurPulseConst2 = edit("EditCurPulseConst2", "", true);
    EditCurPulseConst1 = edit("EditCurPulseConst1", "", true);
    EditCurPulseConst1->installEventFilter(this);
    EditCurPulseConst2->installEventFilter(this);

    ButtonCalcConst = new QPushButton(tr("Calculate Pulse Constant"), this);
    ButtonCalcConst->setObjectName("ButtonCalcConst");
    // Push buttons in a dialog are auto-default, so without this Enter in a field could press one,
    // and a calculation clears the conversion fields.
    ButtonCalcConst->setAutoDefault(false);
    ButtonUpdate = new QPushButton(tr("Update"), this);
    ButtonUpdate->setObjectName("ButtonUpdate");
    ButtonUpdate->setAutoDefault(false);
    connect(ButtonCalcConst, &QPushButton::clicked, this, &TFormCalcConst::ButtonCalcConstClick);
    connect(ButtonUpdate, &QPushButton::clicked, this, &TFormCalcConst::ButtonUpdateClick);

    // Rows of label, field and unit.
    auto row = [this](QGridLayout* grid, int r, const QString& label, QLineEdit* field, const QString& unit) {
        grid->addWidget(new QLabel(label, this), r, 0);
        grid->addWidget(field, r, 1);
        grid->addWidget(new QLabel(unit, this), r, 2);
    };
    auto* ratios = new QGroupBox(tr("PT and CT Ratios"), this);
    auto* ratioGrid = new QGridLayout(ratios);
    row(ratioGrid, 0, tr("PT1"), EditPT1, tr("V"));
    row(ratioGrid, 1, tr("PT2"), EditPT2, tr("V"));
    ratioGrid->addWidget(new QLabel(tr("CT1"), this), 0, 3);
    ratioGrid->addWidget(EditCT1, 0, 4);
    ratioGrid->addWidget(new QLabel(tr("A"), this), 0, 5);
    ratioGrid->addWidget(new QLabel(tr("CT2"), this), 1, 3);
    ratioGrid->addWidget(EditCT2, 1, 4);
    ratioGrid->addWidget(new QLabel(tr("A"), this), 1, 5);

    auto* inputs = new QGridLayout;
    row(inputs, 0, tr("Primary Maximum Power:"), EditMaxPower1, tr("kW(kvar)"));
    row(inputs, 1, tr("Secondary Maximum Power:"), EditMaxPower2, tr("kW(kvar)"));
    row(inputs, 2, tr("Output Energy Pulse Width:"), EditPulseWidth, tr("ms"));
    row(inputs, 3, tr("Minimum Interval:"), EditMinInterval, tr("ms"));

    auto* secondary = new QGroupBox(tr("Output Energy Pulse Constant:") + " " + tr("(Secondary)"), this);
    auto* secondaryGrid = new QGridLayout(secondary);
    row(secondaryGrid, 0, tr("Max: 1 kWh(kvarh) ="), EditMaxPulseConst2, tr("Pulse"));
    row(secondaryGrid, 1, tr("Min: 1 kWh(kvarh) ="), EditMinPulseConst2, tr("Pulse"));
    auto* primary = new QGroupBox(tr("Output Energy Pulse Constant:") + " " + tr("(Primary)"), this);
    auto* primaryGrid = new QGridLayout(primary);
    row(primaryGrid, 0, tr("Max: 1 Pulse ="), EditMaxPulseConst1, tr("kWh(kvarh)"));
    row(primaryGrid, 1, tr("Min: 1 Pulse ="), EditMinPulseConst1, tr("kWh(kvarh)"));

    auto* conversion = new QGridLayout;
    conversion->addWidget(new QLabel(tr("(Secondary)"), this), 0, 0, 1, 3);
    conversion->addWidget(new QLabel(tr("(Primary)"), this), 0, 5, 1, 3);
    row(conversion, 1, tr("1 kWh(kvarh) ="), EditCurPulseConst2, tr("Pulse"));
    conversion->addWidget(new QLabel("----->", this), 0, 4, Qt::AlignCenter);
    conversion->addWidget(ButtonUpdate, 1, 4);
    conversion->addWidget(new QLabel("<-----", this), 2, 4, Qt::AlignCenter);
    conversion->addWidget(new QLabel(tr("1 Pulse ="), this), 1, 5);
    conversion->addWidget(EditCurPulseConst1, 1, 6);
    conversion->addWidget(new QLabel(tr("kWh(kvarh)"), this), 1, 7);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ratios);
    layout->addLayout(inputs);
    layout->addWidget(ButtonCalcConst);
    auto* results = new QHBoxLayout;
    results->addWidget(secondary);
    results->addWidget(primary);
    layout->addLayout(results);
    layout->addLayout(conversion);
}

bool TFormCalcConst::eventFilter(QObject* watched, QEvent* event)
{
    // Pressing "Update" takes the focus first, so the field typed in last has been left by then.
    if (event->type() == QEvent::FocusOut) {
        // Leaving a field counts even if nothing was typed in it. The event is passed on
        // afterwards, as the edit needs it too.
        if (watched == EditCurPulseConst1)
            LastEdited = 1;
        else if (watched == EditCurPulseConst2)
            LastEdited = 2;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormCalcConst::Fail(const QString& text)
{
    Prompts::Message(PromptIcon::Error, QCoreApplication::translate("cstMain", cstMain::SCaptionError), text);
}

// Infinity and NaN get the same message as unreadable text, so the arithmetic that follows starts
// from finite numbers.
std::optional<double> TFormCalcConst::ReadFloat(const QLineEdit* edit)
{
    double value = 0;
    if (!TryStrToFloat(edit->text(), value) || !std::isfinite(value)) {
        Fail(tr("'%1' is not a valid floating point value").arg(edit->text()));
        return std::nullopt;
    }
    return value;
}

// Returns a double although it accepts whole numbers only: the caller adds two of these, and two
// values near 2147483647 would overflow as int. Zero and negative numbers pass.
std::optional<double> TFormCalcConst::ReadInt(const QLineEdit* edit)
{
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok);
    if (!ok) {
        Fail(tr("'%1' is not a valid integer value").arg(edit->text()));
        return std::nullopt;
    }
    return value;
}

// The divisor is tested first because a floating point division by zero yields infinity or NaN,
// which the second test would report as overflow. The second test is for quotients too large for a
// double, such as 1e300 / 1e-300.
std::optional<double> TFormCalcConst::Divide(double dividend, double divisor)
{
    if (divisor == 0) {
        Fail(tr("Floating point division by zero"));
        return std::nullopt;
    }
    const double quotient = dividend / divisor;
    if (!std::isfinite(quotient)) {
        Fail(tr("Floating point overflow"));
        return std::nullopt;
    }
    return quotient;
}

// Primary over secondary for voltage and for current, multiplied: PT 10000/100 and CT 200/5 give
// 100 * 40 = 4000. The four fields are read before either division, so an unreadable field is
// reported ahead of a zero divisor.
std::optional<double> TFormCalcConst::Ratio()
{
    const auto pt1 = ReadFloat(EditPT1);
    if (!pt1)
        return std::nullopt;
    const auto pt2 = ReadFloat(EditPT2);
    if (!pt2)
        return std::nullopt;
    const auto ct1 = ReadFloat(EditCT1);
    if (!ct1)
        return std::nullopt;
    const auto ct2 = ReadFloat(EditCT2);
    if (!ct2)
        return std::nullopt;
    const auto pt = Divide(*pt1, *pt2);
    if (!pt)
        return std::nullopt;
    const auto ct = Divide(*ct1, *ct2);
    if (!ct)
        return std::nullopt;
    return *pt * *ct;
}

// Example with the default ratio 1, 80 ms and 5 ms, and 100 kW primary: the secondary power is 100
// kW, 3600000 / 85 = 42352.94 pulses fit in an hour, and 42352.94 / 100 = 423.53 is cut to 423
// pulses per kWh. The primary minimum is then 1 / 423 = 0.00236406619385343 kWh per pulse.
void TFormCalcConst::ButtonCalcConstClick()
{
    const auto p1 = ReadFloat(EditMaxPower1);
    if (!p1)
        return;
    const auto ratio = Ratio();
    if (!ratio)
        return;
    const auto p2 = Divide(*p1, *ratio);
    if (!p2)
        return;
    EditMaxPower2->setText(FloatToStr(*p2));

    const auto width = ReadInt(EditPulseWidth);
    if (!width)
        return;
    const auto interval = ReadInt(EditMinInterval);
    if (!interval)
        return;
    // The most pulses per kWh for which, at the largest secondary power, an hour never needs more
    // pulses than fit with one pulse and one pause each.
    const auto pulsesPerHour = Divide(MsPerHour, *width + *interval);
    if (!pulsesPerHour)
        return;
    const auto perKwh = Divide(*pulsesPerHour, *p2);
    if (!perKwh)
        return;
    // Cut, not rounded: 424 pulses per kWh at 100 kW would need 42400 pulses an hour where 42352
    // fit, while 423 need 42300.
    const double maxConst2 = std::trunc(*perKwh);
    EditMaxPulseConst2->setText(FloatToStr(maxConst2));
    EditMinPulseConst2->setText("1");
    // The sides mirror each other: the smallest secondary constant, 1, gives the largest primary
    // one, and the largest secondary constant gives the smallest primary one.
    EditMaxPulseConst1->setText(FloatToStr(*ratio / 1));
    // A power so large that less than one pulse per kWh fits makes maxConst2 0, for instance
    // 42352.94 / 50000. Divide then reports it, and the last result and the conversion fields stay
    // untouched.
    const auto minConst1 = Divide(*ratio, maxConst2);
    if (!minConst1)
        return;
    EditMinPulseConst1->setText(FloatToStr(*minConst1));

    // Emptied fields and a direction of 0 belong together: Update does nothing now until a
    // conversion field has been left again.
    LastEdited = 0;
    EditCurPulseConst2->clear();
    EditCurPulseConst1->clear();
}

void TFormCalcConst::ButtonUpdateClick()
{
    const auto ratio = Ratio();
    if (!ratio)
        return;
    // The same relation both ways: C pulses per kWh secondary is ratio / C kWh primary per pulse.
    QLineEdit* from = nullptr;
    QLineEdit* to = nullptr;
    if (LastEdited == 2) {
        from = EditCurPulseConst2;
        to = EditCurPulseConst1;
    } else if (LastEdited == 1) {
        from = EditCurPulseConst1;
        to = EditCurPulseConst2;
    }
    if (!from || from->text().trimmed().isEmpty())
        return;
    const auto value = ReadFloat(from);
    if (!value)
        return;
    // With a ratio of 4000, 1000 pulses per kWh become 4 kWh per pulse, and 4 typed on the primary
    // side gives 1000 back. A source of 0 is refused by Divide.
    const auto converted = Divide(*ratio, *value);
    if (!converted)
        return;
    // Setting text moves no focus, so LastEdited keeps its value: after a changed PT or CT,
    // another Update recomputes the same target from the same source.
    to->setText(FloatToStr(*converted));
}
