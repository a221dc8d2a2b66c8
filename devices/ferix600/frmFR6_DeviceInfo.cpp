/*
 * Builds the device information page and fills its labels from register replies. The constructor
 * lays out the panels and then hides the parts that do not apply to the group and firmware.
 * ShowRegisterReply picks the table of the group, and Dispatch hands the words to one of the Show
 * methods, which slice or format them into labels. In the other direction the buttons ask for
 * confirmation and then queue a write, or, for the PC time, only raise a flag on the form.
 */
#include "frmFR6_DeviceInfo.h"

#include "FormatSettings.h"
#include "Prompts.h"
#include "cstFerix600.h"
#include "frmFerix600Form.h"
#include "glbFerix600Format.h"
#include "glbFerix600Reads.h"
#include "glbFerix600Writes.h"
#include "glbMain.h"

#include <QAbstractItemView>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

using namespace cstFerix600;

using Ferix600::GridOf;

TFrameFR6_DeviceInfo::TFrameFR6_DeviceInfo(const TFerix600PageOwner& owner)
    : TFrameFR6Page(owner)
{
    setObjectName(QStringLiteral("FrameFR6_DeviceInfo"));
    QFrame* info = AddPanel(QStringLiteral("PanelInfo"));
    LabelDevType = AddValue(info, QStringLiteral("Device Type"), QStringLiteral("LabelDevType"), 1);
    LabelSoftVersion = AddValue(info, QStringLiteral("Software Version"), QStringLiteral("LabelSoftVersion"), 1);
    LabelHardVersion = AddValue(info, QStringLiteral("Hardware Version"), QStringLiteral("LabelHardVersion"), 1);
    LabelAOType = AddValue(info, QStringLiteral("AO Type"), QStringLiteral("LabelAOType"), 1);
    ModifyDate = AddValue(info, QStringLiteral("Release Date"), QStringLiteral("ModifyDate"), 1);
    labelSerial = AddValue(info, QStringLiteral("Serial Number"), QStringLiteral("labelSerial"), 1);

    Panel116 = AddPanel(QStringLiteral("Panel116"));
    LabelDevRunTime = AddValue(Panel116, QStringLiteral("Device Run-Time"), QStringLiteral("LabelDevRunTime"), 1);
    LabelLoadRunTime = AddValue(Panel116, QStringLiteral("Load Run-Time"), QStringLiteral("LabelLoadRunTime"), 1);
    ButtonClearRunTime
        = AddButton(Panel116, 0, 2, QStringLiteral("Reset Device Run-Time"), QStringLiteral("ButtonClearRunTime"));
    ButtonResetLoadTime
        = AddButton(Panel116, 1, 2, QStringLiteral("Reset Load Run-Time"), QStringLiteral("ButtonResetLoadTime"));
    // Nothing is queued unless the user confirms; the load run-time button below follows the same
    // pattern with its own text and reset kind.
    connect(ButtonClearRunTime, &QPushButton::clicked, this, [this] {
        if (Confirmed(QString::fromLatin1(ResetRunTimeText)))
            Queue(Ferix600ResetWrite(TFerix600Reset::DeviceRunTime));
    });
    connect(ButtonResetLoadTime, &QPushButton::clicked, this, [this] {
        if (Confirmed(QString::fromLatin1(ResetLoadTimeText)))
            Queue(Ferix600ResetWrite(TFerix600Reset::LoadRunTime));
    });

    PanelClock = AddPanel(QStringLiteral("PanelClock"));
    QGridLayout* clock = GridOf(PanelClock);
    LabelDeviceTime = AddValue(PanelClock, QStringLiteral("Device Clock"), QStringLiteral("LabelDeviceTime"), 1);
    RadioButtonPCTime = new QRadioButton(QStringLiteral("Use PC Time"), PanelClock);
    RadioButtonPCTime->setObjectName(QStringLiteral("RadioButtonPCTime"));
    RadioButtonPCTime->setChecked(true);
    RadioButtonCustomTime = new QRadioButton(PanelClock);
    RadioButtonCustomTime->setObjectName(QStringLiteral("RadioButtonCustomTime"));
    // The date and time editors are filled once, when the page is built, and do not advance on
    // their own. A custom write sends whatever they show at the click.
    DatePickerCustomTime = new QDateEdit(QDate::currentDate(), PanelClock);
    DatePickerCustomTime->setObjectName(QStringLiteral("DatePickerCustomTime"));
    DatePickerCustomTime->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    TimePickerCustomTime = new QTimeEdit(QTime::currentTime(), PanelClock);
    TimePickerCustomTime->setObjectName(QStringLiteral("TimePickerCustomTime"));
    TimePickerCustomTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    clock->addWidget(RadioButtonPCTime, 1, 0, 1, 2);
    auto* custom = new QWidget(PanelClock);
    custom->setObjectName(QStringLiteral("PanelCustomTime"));
    auto* customRow = new QHBoxLayout(custom);
    customRow->setContentsMargins(0, 0, 0, 0);
    RadioButtonCustomTime->setParent(custom);
    DatePickerCustomTime->setParent(custom);
    TimePickerCustomTime->setParent(custom);
    customRow->addWidget(RadioButtonCustomTime);
    customRow->addWidget(DatePickerCustomTime);
    customRow->addWidget(TimePickerCustomTime);
    customRow->addStretch(1);
    clock->addWidget(custom, 2, 0, 1, 3);
    ButtonCaliClock
        = AddButton(PanelClock, 3, 0, QStringLiteral("Set Device Clock"), QStringLiteral("ButtonCaliClock"));
    connect(ButtonCaliClock, &QPushButton::clicked, this, [this] {
        if (!Confirmed(QString::fromLatin1(SetClockText)))
            return;
        // A custom time is fixed, so its write is queued at once. For the PC time no clock value
        // is read here: the form gets a flag, and its ClockWriteRequest builds the write from the
        // time it is given.
        if (RadioButtonCustomTime->isChecked())
            Queue(Ferix600ClockWrite(DatePickerCustomTime->date(), TimePickerCustomTime->time()));
        else
            Form().ClockSyncPending = true;
    });

    // Widgets are hidden rather than left out, because the Show methods write to their labels
    // without a null check. Group 0 loses the date, the serial number and both lower panels.
    if (Form().Group() == 0) {
        ShowValue(ModifyDate, false);
        ShowValue(labelSerial, false);
        Panel116->hide();
        PanelClock->hide();
    } else if (!Ferix600FirmwareFrom(Form().FirmwareVersion, "2.01")) {
        // Other groups keep the run-times whatever their firmware, but the clock panel needs
        // version 2.01 or later.
        PanelClock->hide();
    }
    AddWidthReference();
    FinishPanels();
}

void TFrameFR6_DeviceInfo::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    using Page = TFrameFR6_DeviceInfo;
    // Each row begins with the first register of a block and ends with the method that shows it.
    // The tables are static, so they are built once and hold no state of a page.
    static const TReplyCase<Page> Cases640[] = {
        TableCase<Page>(0xF000, &Page::ShowIdentification),
        { 0xF040, 16, 0, &Page::ShowSerial },
        { 0xF200, 9, 10, &Page::ShowAOType },
        { 0x0280, 4, 0, &Page::ShowRunTimes },
        { 0x0284, 6, 0, &Page::ShowClock },
    };
    // Differs from the table above in the 0xF200 row alone; a change to another block usually has
    // to be made in both.
    static const TReplyCase<Page> Cases620[] = {
        TableCase<Page>(0xF000, &Page::ShowIdentification),
        { 0xF040, 16, 0, &Page::ShowSerial },
        { 0xF200, 6, 0, &Page::ShowAOType },
        { 0x0280, 4, 0, &Page::ShowRunTimes },
        { 0x0284, 6, 0, &Page::ShowClock },
    };
    // Group 1 has its own table; every other group value falls to the second one.
    if (Form().Group() == 1)
        Dispatch<Page>(*this, Cases640, start, words);
    else
        Dispatch<Page>(*this, Cases620, start, words);
}

// The identification is one text cut at fixed places: characters 0-3 are the type, 4-7 the
// hardware version, 8-11 the software version and 12-17 the date without its century. Date
// characters 150312 are shown as 20150312. A short text gives short or empty parts, since left and
// mid stop at its end.
void TFrameFR6_DeviceInfo::ShowIdentification(std::uint16_t, const QList<std::uint16_t>& w)
{
    const QString text = Ferix600IdentText({ w.constData(), static_cast<std::size_t>(w.size()) });
    LabelDevType->setText(PrintableText(text.left(4)) + QStringLiteral(" (") + Ferix600ModelName(text) + ')');
    LabelHardVersion->setText(PrintableText(text.mid(4, 4)));
    LabelSoftVersion->setText(PrintableText(text.mid(8, 4)));
    ModifyDate->setText(QStringLiteral("20") + PrintableText(text.mid(12, 6)));
}

void TFrameFR6_DeviceInfo::ShowSerial(std::uint16_t, const QList<std::uint16_t>& w)
{
    QString serial = Ferix600IdentText({ w.constData(), static_cast<std::size_t>(w.size()) });
    // A QString may hold zero characters, so the padding has to be cut by hand. With "A12"
    // followed by zeros the first zero is at index 3 and "A12" remains; without a zero the whole
    // text is shown.
    const int zero = serial.indexOf(QChar(0));
    if (zero >= 0)
        serial.truncate(zero);
    labelSerial->setText(serial);
}

void TFrameFR6_DeviceInfo::ShowAOType(std::uint16_t, const QList<std::uint16_t>& w)
{
    // Just the first two words of the block are used, together with the group, so the reply must
    // hold at least two.
    LabelAOType->setText(FormatAoType(Form().Group(), w[0], w[1]));
}

void TFrameFR6_DeviceInfo::ShowRunTimes(std::uint16_t, const QList<std::uint16_t>& w)
{
    const QString hours = QString::fromLatin1(Hours);
    // Four words are needed: the first pair is the device run-time, the second pair the load
    // run-time.
    LabelDevRunTime->setText(FormatRunTime(w[0], w[1], hours));
    LabelLoadRunTime->setText(FormatRunTime(w[2], w[3], hours));
}

void TFrameFR6_DeviceInfo::ShowClock(std::uint16_t, const QList<std::uint16_t>& w)
{
    LabelDeviceTime->setText(FormatDeviceClock(w));
}
