/*
 * Builds the system status page, fills it from register replies and sends the meter's clock, reset
 * and restart commands. The constructor creates all labels under fixed object names, links each
 * value to its caption and then hides the pairs that the firmware or model does not have. Replies
 * go through a dispatch table to small handlers that find their labels by those names. The buttons
 * ask for confirmation first and then hand requests to the form, which owns the queue.
 */
#include "frmQK_SystemStatus.h"

#include "Prompts.h"
#include "cstQuorvaK.h"
#include "frmQuorvaKForm.h"
#include "glbMain.h"
#include "glbQuorvaKFormat.h"
#include "glbQuorvaKNetModule.h"
#include "glbQuorvaKReads.h"
#include "glbQuorvaKWrites.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

using namespace cstQuorvaK;

namespace {

// The position in this array is the bit number in the module word that ShowStatus reads, and the
// constructor's captions follow the same order. Reordering one without the other would show a
// module's state under the wrong caption.
const char* const ModuleStatusLabels[8] = { "LabelM11Status", "LabelM12Status", "LabelM21Status", "LabelM22Status",
    "LabelM31Status", "LabelM32Status", "LabelMTStatus", "LabelMRTStatus" };

// Sets the text colour for the active and the inactive window state, so the label keeps its colour
// when the window loses the focus. The disabled state keeps its own palette colour.
void Colour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive })
        palette.setColor(group, QPalette::WindowText, colour);
    label->setPalette(palette);
}

// A caption label and its value label, both hidden or shown.
void ShowPair(QWidget* page, const char* valueName, bool shown)
{
    // The name must belong to an existing label, since the result is used without a check.
    auto* value = page->findChild<QLabel*>(QLatin1String(valueName));
    value->setVisible(shown);
    // The caption comes from the qkCaption property, which the constructor sets after all labels
    // exist. Called before that, this would hide the value and leave its caption standing.
    if (QWidget* caption = value->property("qkCaption").value<QWidget*>())
        caption->setVisible(shown);
}

// The panel must already have a grid layout, as the cast is unchecked. The button spans two
// columns from the given one and belongs to the panel.
QPushButton* Button(QFrame* panel, const QString& name, const QString& caption, int row, int column)
{
    auto* button = new QPushButton(caption, panel);
    button->setObjectName(name);
    static_cast<QGridLayout*>(panel->layout())->addWidget(button, row, column, 1, 2);
    return button;
}

} // namespace

TFrameQK_SystemStatus::TFrameQK_SystemStatus(const TQuorvaKPageOwner& owner)
    : TFrameQuorvaKPage(owner)
{
    setObjectName(QStringLiteral("FrameQK_SystemStatus"));
    QFrame* clock = AddPanel(QStringLiteral("PanelClock"));
    QLabel* devClock = AddValue(clock, QStringLiteral("Device Clock"), QStringLiteral("LabelDevClock"), 1);
    QFont larger = devClock->font();
    larger.setPointSize(larger.pointSize() + 4);
    devClock->setFont(larger);
    auto* clockGrid = static_cast<QGridLayout*>(clock->layout());
    RadioButtonPCTime = new QRadioButton(QStringLiteral("Use PC Time"), clock);
    RadioButtonPCTime->setObjectName(QStringLiteral("RadioButtonPCTime"));
    // Both radio buttons have the clock panel as parent, which makes them exclude each other, so
    // checking this one is enough to make PC time the default.
    RadioButtonPCTime->setChecked(true);
    RadioButtonCustomTime = new QRadioButton(clock);
    RadioButtonCustomTime->setObjectName(QStringLiteral("RadioButtonCustomTime"));
    // The pickers get the PC's date and time once, when the page is built, and do not run on from
    // there.
    DatePickerCustomTime = new QDateEdit(QDate::currentDate(), clock);
    DatePickerCustomTime->setObjectName(QStringLiteral("DatePickerCustomTime"));
    DatePickerCustomTime->setCalendarPopup(true);
    TimePickerCustomTime = new QTimeEdit(QTime::currentTime(), clock);
    TimePickerCustomTime->setObjectName(QStringLiteral("TimePickerCustomTime"));
    TimePickerCustomTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    clockGrid->addWidget(RadioButtonPCTime, 1, 0);
    clockGrid->addWidget(RadioButtonCustomTime, 2, 0);
    clockGrid->addWidget(DatePickerCustomTime, 2, 1);
    clockGrid->addWidget(TimePickerCustomTime, 2, 2);
    ButtonCaliClock = Button(clock, QStringLiteral("ButtonCaliClock"), QStringLiteral("Set Device Clock"), 3, 0);

    QFrame* run = AddPanel(QStringLiteral("PanelRunTime"));
    AddValue(run, QStringLiteral("Device Run-Time"), QStringLiteral("LabelDevRunTime"));
    AddValue(run, QStringLiteral("Device Temperature"), QStringLiteral("LabelDevTemp"));
    ButtonClearRunTime
        = Button(run, QStringLiteral("ButtonClearRunTime"), QStringLiteral("Reset Device Run-Time"), 1, 0);

    QFrame* modules = AddPanel(QStringLiteral("PanelModules"));
    const char* captions[8] = { "QEM-IOA1 Status", "QEM-IOA2 Status", "QEM-IOB1 Status", "QEM-IOB2 Status",
        "QEM-IOC1 Status", "QEM-IOC2 Status", "QEM-T Status", "QEM-RT Status" };
    for (int k = 0; k < 6; ++k)
        AddValue(modules, QString::fromLatin1(captions[k]), QString::fromLatin1(ModuleStatusLabels[k]));
    // The seal label is added between the sixth and seventh module, which is why the module loop
    // is split in two. It has no bit in the module word and is filled by ShowSeal.
    QLabel* seal = AddValue(modules, QStringLiteral("Seals Status"), QStringLiteral("LabelSealStatus"));
    QFont bold = seal->font();
    bold.setBold(true);
    seal->setFont(bold);
    for (int k = 6; k < 8; ++k)
        AddValue(modules, QString::fromLatin1(captions[k]), QString::fromLatin1(ModuleStatusLabels[k]));

    QFrame* network = AddPanel(QStringLiteral("PanelNetwork"));
    AddValue(network, QStringLiteral("QEM-Profi Address"), QStringLiteral("LabelProfibusAddr"));
    ComboDIModule = new QComboBox(network);
    ComboDIModule->setObjectName(QStringLiteral("ComboDIModule"));
    // The item's position is the module number passed to QuorvaKResetDICountersWrite. This order
    // differs from the status labels: index 1 is QEM-IOB1 here but QEM-IOA2 there, so the two
    // lists cannot share an index.
    ComboDIModule->addItems({ QStringLiteral("QEM-IOA1"), QStringLiteral("QEM-IOB1"), QStringLiteral("QEM-IOC1"),
        QStringLiteral("QEM-IOA2"), QStringLiteral("QEM-IOB2"), QStringLiteral("QEM-IOC2") });
    ComboDIModule->setCurrentIndex(0);
    static_cast<QGridLayout*>(network->layout())->addWidget(ComboDIModule, 1, 0);
    ButtonResetDICounters
        = Button(network, QStringLiteral("ButtonResetDICounters"), QStringLiteral("Reset DI Counters"), 1, 1);
    ButtonRestartNetModule
        = Button(network, QStringLiteral("ButtonRestartNetModule"), QStringLiteral("Restart QEM-Net"), 2, 0);
    AddWidthReference();

    // Each value label knows its caption (the label before it in its grid) for the rules below.
    for (QLabel* value : findChildren<QLabel*>()) {
        // Labels outside a grid get index -1, and the first item of a grid has nothing before it;
        // both are skipped, as are labels without an object name.
        auto* grid = value->parentWidget() ? qobject_cast<QGridLayout*>(value->parentWidget()->layout()) : nullptr;
        const int index = grid ? grid->indexOf(value) : -1;
        if (index > 0 && !value->objectName().isEmpty())
            if (QWidget* caption = grid->itemAt(index - 1)->widget())
                value->setProperty("qkCaption", QVariant::fromValue(caption));
    }
    const QString firmware = Form().FirmwareVersion;
    const int model = Form().ModelIndex;
    // Below "3.01" there is no seal status, and the temperature is hidden for models 1 to 3 only:
    // model 0 keeps it, model 2 does not. From "3.01" the seal status stays and the temperature
    // goes for all models.
    if (!FirmwareFrom(firmware, "3.01")) {
        ShowPair(this, "LabelSealStatus", false);
        ShowPair(this, "LabelDevTemp", !(model >= 1 && model <= 3));
    } else {
        ShowPair(this, "LabelDevTemp", false);
    }
    if (!FirmwareFrom(firmware, "A.01")) {
        ShowPair(this, "LabelMTStatus", false);
        ShowPair(this, "LabelMRTStatus", false);
    }

    MarkCommandControl(ButtonCaliClock);
    connect(ButtonCaliClock, &QPushButton::clicked, this, &TFrameQK_SystemStatus::ButtonCaliClockClick);
    MarkCommandControl(ButtonClearRunTime);
    connect(ButtonClearRunTime, &QPushButton::clicked, this, &TFrameQK_SystemStatus::ButtonClearRunTimeClick);
    MarkCommandControl(ButtonResetDICounters);
    connect(ButtonResetDICounters, &QPushButton::clicked, this, &TFrameQK_SystemStatus::ButtonResetDICountersClick);
    MarkCommandControl(ButtonRestartNetModule);
    connect(ButtonRestartNetModule, &QPushButton::clicked, this, &TFrameQK_SystemStatus::ButtonRestartNetModuleClick);
}

// The clock arrives in two forms, seven words from 0x103F or six from 0x1040, both ending at
// register 0x1045. One handler serves both, and the start address tells it which form it got.
void TFrameQK_SystemStatus::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    static const TReplyCase<TFrameQK_SystemStatus> cases[] = {
        TableCase<TFrameQK_SystemStatus>(0x102E, &TFrameQK_SystemStatus::ShowStatus),
        { 0x101D, 3, 0, &TFrameQK_SystemStatus::ShowSeal },
        { 0x103F, 7, 0, &TFrameQK_SystemStatus::ShowClock },
        { 0x1040, 6, 0, &TFrameQK_SystemStatus::ShowClock },
        { 0xFF00, 1, 0, &TFrameQK_SystemStatus::ShowProfiAddress },
    };
    Dispatch<TFrameQK_SystemStatus>(*this, cases, start, words);
}

// Reads words 6 to 9 of the block, that is registers 0x1034 to 0x1037, so the reply must have at
// least ten words. Labels that the constructor hid are written too, which does no harm as they
// stay hidden.
void TFrameQK_SystemStatus::ShowStatus(std::uint16_t, const QList<std::uint16_t>& words)
{
    findChild<QLabel*>(QStringLiteral("LabelDevRunTime"))->setText(QuorvaKRunTimeText(words[6], words[7]));
    for (int bit = 0; bit < 8; ++bit) {
        auto* label = findChild<QLabel*>(QLatin1String(ModuleStatusLabels[bit]));
        // Bit 0 belongs to LabelM11Status and bit 7 to LabelMRTStatus; a fitted module is shown in
        // green, a missing one in red.
        const bool fitted = QuorvaKModuleFitted(words[8], bit);
        label->setText(QuorvaKModuleStatusText(fitted));
        Colour(label, fitted ? QColor(0, 255, 0) : QColor(255, 0, 0));
    }
    findChild<QLabel*>(QStringLiteral("LabelDevTemp"))->setText(QuorvaKDeviceTemperatureText(words[9]));
}

void TFrameQK_SystemStatus::ShowSeal(std::uint16_t, const QList<std::uint16_t>& words)
{
    // Only from "3.01" does the block carry the seal word.
    if (!FirmwareFrom(Form().FirmwareVersion, "3.01"))
        return;
    // The seal word is the third of the block, register 0x101F. Sealed is shown in red, unsealed
    // in blue.
    auto* label = findChild<QLabel*>(QStringLiteral("LabelSealStatus"));
    const bool sealed = QuorvaKSealed(words[2]);
    label->setText(QuorvaKSealText(sealed));
    Colour(label, sealed ? QColor(255, 0, 0) : QColor(0, 0, 255));
}

void TFrameQK_SystemStatus::ShowClock(std::uint16_t start, const QList<std::uint16_t>& words)
{
    findChild<QLabel*>(QStringLiteral("LabelDevClock"))->setText(QuorvaKClockText(start, words));
}

void TFrameQK_SystemStatus::ShowProfiAddress(std::uint16_t, const QList<std::uint16_t>& words)
{
    findChild<QLabel*>(QStringLiteral("LabelProfibusAddr"))->setText(QString::number(words[0]));
}

// Only the four command buttons follow the running state; the time pickers and the module list
// stay usable, so a choice can be prepared beforehand.
void TFrameQK_SystemStatus::UpdatePageEnabling(bool running)
{
    for (QPushButton* button : { ButtonCaliClock, ButtonClearRunTime, ButtonResetDICounters, ButtonRestartNetModule })
        button->setEnabled(running);
}

// PC time and custom time take different ways: the first only sets a flag on the form, so the time
// is taken when it is sent, while the second queues a fixed time at once.
void TFrameQK_SystemStatus::ButtonCaliClockClick()
{
    if (!Confirmed(QString::fromLatin1(SetClockQuestion)))
        return;
    TFormQuorvaKForm& form = Form();
    if (RadioButtonPCTime->isChecked()) {
        // The logic form sends the PC's time in place of its next cyclic read.
        form.ClockSyncPending = true;
        return;
    }
    // Rebuilding the time from hour, minute and second drops any milliseconds the picker took over
    // from the PC clock: 14:05:09.730 becomes 14:05:09.
    const QDateTime picked(DatePickerCustomTime->date(),
        QTime(TimePickerCustomTime->time().hour(), TimePickerCustomTime->time().minute(),
            TimePickerCustomTime->time().second()));
    form.QueueRequests(QuorvaKCustomClockRequests(picked, form.FirmwareVersion, form.ModelIndex));
}

void TFrameQK_SystemStatus::ButtonClearRunTimeClick()
{
    if (Confirmed(QString::fromLatin1(ResetRunTimeQuestion)))
        Form().QueueRequests({ QuorvaKResetRunTimeWrite() });
}

void TFrameQK_SystemStatus::ButtonResetDICountersClick()
{
    // The index is -1 when the list has no selection; then there is no module to name in the
    // question or to reset.
    const int module = ComboDIModule->currentIndex();
    if (module < 0)
        return;
    if (Confirmed(
            QString::fromLatin1(ResetDICountersQuestion).replace(QLatin1String("%s"), ComboDIModule->currentText())))
        Form().QueueRequests({ QuorvaKResetDICountersWrite(module) });
}

// The request is a constant text, independent of firmware and model, unlike the custom clock
// setting.
void TFrameQK_SystemStatus::ButtonRestartNetModuleClick()
{
    if (Confirmed(QString::fromLatin1(RestartNetModuleQuestion)))
        Form().QueueRequests({ QString::fromLatin1(QuorvaKNetModuleRestart) });
}
