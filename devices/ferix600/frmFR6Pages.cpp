#include "frmFR6Pages.h"

#include "FormatSettings.h"
#include "Prompts.h"
#include "cstFerix600.h"
#include "frmDevice.h"
#include "frmDeviceUI.h"
#include "frmFerix600.h"
#include "frmFerix600Form.h"
#include "glbMain.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

using namespace cstFerix600;

namespace {

constexpr int PageWidth = 765;
using F = TFerix600Fields;

void Blue(QLabel* label)
{
    QPalette palette = label->palette();
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        palette.setColor(group, QPalette::WindowText, QColor(0, 0, 255));
    label->setPalette(palette);
}

void SetTextIfChanged(QTreeWidgetItem* item, int column, const QString& text)
{
    if (item->text(column) != text)
        item->setText(column, text);
}

QString Ascii(std::span<const std::uint16_t> words)
{
    return Ferix600IdentText(words);
}

std::span<const std::uint16_t> Span(const QList<std::uint16_t>& words)
{
    return { words.constData(), static_cast<std::size_t>(words.size()) };
}

} // namespace

// ---- Page base ----

TFrameFR6Page::TFrameFR6Page(TFormFerix600& owner)
    : QWidget(owner.PageHost)
    , Owner(owner)
{
    Column = new QVBoxLayout(this);
    Column->setContentsMargins(4, 4, 4, 4);
}

TFormFerix600Form& TFrameFR6Page::Form() const
{
    return Owner.Ferix600Form();
}

void TFrameFR6Page::ShowRegisterReply(std::uint16_t, const QList<std::uint16_t>&) { }

void TFrameFR6Page::ShowCoilStatus(const QList<bool>& values)
{
    if (LabelRO1 && values.size() >= 1)
        ShowState(LabelRO1, values[0]);
    if (LabelRO2 && values.size() >= 2)
        ShowState(LabelRO2, values[1]);
}

void TFrameFR6Page::UpdatePageEnabling(bool running)
{
    for (QWidget* control : DeviceActions)
        control->setEnabled(running);
}

void TFrameFR6Page::ShowState(QLabel* label, bool on)
{
    label->setText(QString::fromLatin1(on ? cstFerix600::On : cstFerix600::Off));
    QPalette palette = label->palette();
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        palette.setColor(group, QPalette::WindowText, on ? QColor(255, 0, 0) : QColor(0, 255, 0));
    label->setPalette(palette);
}

bool TFrameFR6Page::Confirmed(const QString& question)
{
    // Nothing confirmed while the connection is stopped may wait to be sent at the next Connect.
    if (!Form().Connection || !Form().Connection->IsRunning() || !Form().CheckDevicePassword())
        return false;
    return Prompts::Message(PromptIcon::Confirm, QString::fromLatin1(ConfirmCaption), question, PromptButtons::YesNo)
        == PromptAnswer::Yes;
}

void TFrameFR6Page::Queue(const QString& request)
{
    Form().CommandQueue += request;
}

void TFrameFR6Page::Preset(
    QLabel* label, const QString& unitMark, const char* caption, const char* prompt, std::uint16_t reg)
{
    if (!Form().CheckDevicePassword())
        return;
    QString value = label->text();
    const int cut = value.indexOf(unitMark);
    if (cut >= 0)
        value.truncate(cut);
    if (!InputTextDialog(QString::fromLatin1(caption), QString::fromLatin1(prompt), value, &Form().font()))
        return;
    try {
        const std::int32_t hundredths = TextToHundredths(value);
        Queue(QStringLiteral("01,10") + WordHexFields(reg) + QStringLiteral(",00,02,04")
            + LongHexFields(static_cast<std::uint32_t>(hundredths)));
    } catch (const std::exception& e) {
        Prompts::Message(PromptIcon::Error, QString::fromLatin1(ErrorCaption), QString::fromUtf8(e.what()));
    }
}

void TFrameFR6Page::ToggleRelay(int relay, QLabel* state)
{
    const bool on = state && state->text() == QLatin1String(cstFerix600::On);
    if (!Confirmed(QString::fromLatin1(on ? RelayOffText : RelayOnText).arg(relay)))
        return;
    Queue(QStringLiteral("01,05,00,%1,%2,00").arg(relay - 1, 2, 10, QLatin1Char('0')).arg(on ? "00" : "FF"));
}

QGridLayout* TFrameFR6Page::AddPanel(const QString& name, const QString& title)
{
    QWidget* panel = title.isEmpty() ? static_cast<QWidget*>(new QFrame(this)) : new QGroupBox(title, this);
    panel->setObjectName(name);
    if (auto* frame = qobject_cast<QFrame*>(panel))
        frame->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 4, 8, 4);
    Column->addWidget(panel, 0, Qt::AlignTop);
    return grid;
}

QLabel* TFrameFR6Page::AddValue(QGridLayout* grid, int row, int column, const QString& caption, const QString& name)
{
    QWidget* panel = grid->parentWidget();
    auto* text = new QLabel(caption, panel);
    text->setObjectName(name + QStringLiteral("Caption"));
    auto* value = new QLabel(panel);
    value->setObjectName(name);
    value->setMinimumWidth(110);
    Blue(value);
    grid->addWidget(text, row, column * 2);
    grid->addWidget(value, row, column * 2 + 1);
    return value;
}

QPushButton* TFrameFR6Page::AddButton(
    QGridLayout* grid, int row, int column, const QString& caption, const QString& name)
{
    auto* button = new QPushButton(caption, grid->parentWidget());
    button->setObjectName(name);
    grid->addWidget(button, row, column);
    DeviceActions += button;
    return button;
}

void TFrameFR6Page::FinishLayout()
{
    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("PanelButtom"));
    bottom->setGeometry(0, 0, PageWidth, 0);
    bottom->hide();
    Column->addStretch(1);
    for (QWidget* panel : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (panel != bottom)
            panel->setMaximumWidth(bottom->width());
    ApplyTextSize(this);
}

// ---- Real-time metering, 620 group ----

TFrameFR62_RTMetering::TFrameFR62_RTMetering(TFormFerix600& owner)
    : TFrameFR6Page(owner)
{
    setObjectName(QStringLiteral("FrameFR62_RTMetering"));
    QGridLayout* values = AddPanel(QStringLiteral("PanelValues"));
    LabelVa = AddValue(values, 0, 0, QStringLiteral("Voltage"), QStringLiteral("LabelVa"));
    LabelIa = AddValue(values, 1, 0, QStringLiteral("Current"), QStringLiteral("LabelIa"));
    LabelPsum = AddValue(values, 2, 0, QStringLiteral("Watt"), QStringLiteral("LabelPsum"));
    LabelAO = AddValue(values, 3, 0, QStringLiteral("Analog Output:"), QStringLiteral("LabelAO"));

    QGridLayout* energy = AddPanel(QStringLiteral("PanelEnergy"));
    LabelEp_total = new TDeviceClickLabel(energy->parentWidget());
    LabelEp_total->setObjectName(QStringLiteral("LabelEp_total"));
    LabelEp_total->setCursor(Qt::PointingHandCursor);
    LabelEp_total->setToolTip(QStringLiteral("Click and modify it!"));
    QFont underlined = LabelEp_total->font();
    underlined.setUnderline(true);
    LabelEp_total->setFont(underlined);
    Blue(LabelEp_total);
    energy->addWidget(new QLabel(QStringLiteral("kWh"), energy->parentWidget()), 0, 0);
    energy->addWidget(LabelEp_total, 0, 1);
    ButtonClearEnergy = AddButton(energy, 0, 2, QStringLiteral("Reset Energy"), QStringLiteral("ButtonClearEnergy"));
    DeviceActions += LabelEp_total;
    connect(LabelEp_total, &TDeviceClickLabel::Clicked, this,
        [this] { Preset(LabelEp_total, QStringLiteral(" k"), EnergyPresetCaption, EnergyPresetPrompt, 0x0115); });
    connect(ButtonClearEnergy, &QPushButton::clicked, this, [this] {
        if (Confirmed(QString::fromLatin1(ResetEnergyText)))
            Queue(QStringLiteral("01,10,01,15,00,02,04,00,00,00,00"));
    });

    QGridLayout* io = AddPanel(QStringLiteral("PanelIO"));
    LabelRO1 = AddValue(io, 0, 0, QStringLiteral("Relay 1:"), QStringLiteral("LabelRO1"));
    LabelRO2 = AddValue(io, 1, 0, QStringLiteral("Relay 2:"), QStringLiteral("LabelRO2"));
    QToolButton** speeds[2] = { &SpeedRO1, &SpeedRO2 };
    for (int k = 0; k < 2; ++k) {
        auto* button = new QToolButton(io->parentWidget());
        button->setObjectName(QStringLiteral("SpeedRO%1").arg(k + 1));
        button->setText(QStringLiteral("Control"));
        button->setToolTip(QStringLiteral("Control Relay"));
        io->addWidget(button, k, 2);
        DeviceActions += button;
        *speeds[k] = button;
        connect(button, &QToolButton::clicked, this, [this, k] { ToggleRelay(k + 1, k == 0 ? LabelRO1 : LabelRO2); });
    }
    for (int k = 0; k < 4; ++k)
        LabelDI[k] = AddValue(io, k, 2, QStringLiteral("DI %1:").arg(k + 1), QStringLiteral("LabelDI%1").arg(k + 1));
    FinishLayout();
}

void TFrameFR62_RTMetering::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& w)
{
    if (start == 0x0200 && w.size() == 8) {
        LabelVa->setText(FormatDcVoltage(w[0], w[1]));
        LabelIa->setText(FormatDcCurrent(w[2], w[3]));
        LabelAO->setText(FormatDcAnalogOutput(0, Form().AoTypeCode, w[4], w[5]));
        LabelPsum->setText(FormatDcPower(w[6], w[7]));
    } else if (start == 0x0115 && w.size() == 2) {
        LabelEp_total->setText(FormatDcEnergy(w[0], w[1]));
    }
}

void TFrameFR62_RTMetering::ShowInputStatus(const QList<bool>& values)
{
    for (int k = 0; k < 4 && k < values.size(); ++k)
        ShowState(LabelDI[k], values[k]);
}

// ---- Real-time metering, 640 group ----

TFrameFR64_RTMetering::TFrameFR64_RTMetering(TFormFerix600& owner)
    : TFrameFR6Page(owner)
{
    setObjectName(QStringLiteral("FrameFR64_RTMetering"));
    const QString firmware = Form().FirmwareVersion;
    const bool from201 = Ferix600FirmwareFrom(firmware, "2.01");
    const bool from220 = Ferix600FirmwareFrom(firmware, "2.20");

    QGridLayout* values = AddPanel(QStringLiteral("PanelValues"));
    LabelVa = AddValue(values, 0, 0, QStringLiteral("Voltage"), QStringLiteral("LabelVa"));
    LabelIa = AddValue(values, 1, 0, QStringLiteral("Current"), QStringLiteral("LabelIa"));
    LabelPsum = AddValue(values, 2, 0, QStringLiteral("Watt"), QStringLiteral("LabelPsum"));
    LabelAO1 = AddValue(values, 0, 1, QStringLiteral("Analog Output 1:"), QStringLiteral("LabelAO1"));
    LabelAO2 = AddValue(values, 1, 1, QStringLiteral("Analog Output 2:"), QStringLiteral("LabelAO2"));
    LabelAI1 = AddValue(values, 2, 1, QStringLiteral("Analog Input 1:"), QStringLiteral("LabelAI1"));
    LabelAI2 = AddValue(values, 3, 1, QStringLiteral("Analog Input 2:"), QStringLiteral("LabelAI2"));
    if (!from220)
        for (QLabel* label : { LabelAI1, LabelAI2 }) {
            label->hide();
            findChild<QLabel*>(label->objectName() + QStringLiteral("Caption"))->hide();
        }

    const auto presetRow = [this](QGridLayout* grid, TDeviceClickLabel** labels, const char* const names[4],
                               const QString& mark, const char* caption, const char* prompt, std::uint16_t base) {
        for (int k = 0; k < 4; ++k) {
            auto* label = new TDeviceClickLabel(grid->parentWidget());
            label->setObjectName(QLatin1String(names[k]));
            label->setProperty("tag", 2 * k);
            label->setCursor(Qt::PointingHandCursor);
            label->setToolTip(QStringLiteral("Click and modify it!"));
            Blue(label);
            grid->addWidget(new QLabel(QString::fromLatin1(names[k]).mid(5), grid->parentWidget()), k, 0);
            grid->addWidget(label, k, 1);
            DeviceActions += label;
            labels[k] = label;
            connect(label, &TDeviceClickLabel::Clicked, this, [=, this] {
                Preset(label, mark, caption, prompt, static_cast<std::uint16_t>(base + label->property("tag").toInt()));
            });
        }
    };
    QGridLayout* energy = AddPanel(QStringLiteral("PanelEnergy"));
    static const char* const ENames[4] = { "LabelE_imp", "LabelE_exp", "LabelE_total", "LabelE_net" };
    presetRow(energy, LabelE, ENames, QStringLiteral(" k"), EnergyPresetCaption, EnergyPresetPrompt, 0x0300);
    ButtonClearEnergy = AddButton(energy, 4, 1, QStringLiteral("Reset Energy"), QStringLiteral("ButtonClearEnergy"));
    connect(ButtonClearEnergy, &QPushButton::clicked, this, [this] {
        if (Confirmed(QString::fromLatin1(ResetEnergyText)))
            Queue(QStringLiteral("01,10,01,22,00,01,02,00,0A"));
    });

    QGridLayout* charge = AddPanel(QStringLiteral("PanelCharge"));
    PanelCharge = charge->parentWidget();
    static const char* const QNames[4] = { "LabelQ_imp", "LabelQ_exp", "LabelQ_total", "LabelQ_net" };
    presetRow(charge, LabelQ, QNames, QStringLiteral(" A"), ChargePresetCaption, ChargePresetPrompt, 0x0308);
    ButtonClearCharge = AddButton(charge, 4, 1, QStringLiteral("Reset Charge"), QStringLiteral("ButtonClearCharge"));
    connect(ButtonClearCharge, &QPushButton::clicked, this, [this] {
        if (Confirmed(QString::fromLatin1(ResetChargeText)))
            Queue(QStringLiteral("01,10,01,27,00,01,02,00,0A"));
    });

    QGridLayout* io = AddPanel(QStringLiteral("PanelIO"));
    LabelRO1 = AddValue(io, 0, 0, QStringLiteral("Relay 1:"), QStringLiteral("LabelRO1"));
    LabelRO2 = AddValue(io, 1, 0, QStringLiteral("Relay 2:"), QStringLiteral("LabelRO2"));
    LabelDI1 = AddValue(io, 2, 0, QStringLiteral("DI 1:"), QStringLiteral("LabelDI1"));
    LabelDI2 = AddValue(io, 3, 0, QStringLiteral("DI 2:"), QStringLiteral("LabelDI2"));
    QToolButton** speeds[4] = { &SpeedRO1, &SpeedRO2, &SpeedClearDI1, &SpeedClearDI2 };
    for (int k = 0; k < 4; ++k) {
        auto* button = new QToolButton(io->parentWidget());
        const bool relay = k < 2;
        button->setObjectName(
            relay ? QStringLiteral("SpeedRO%1").arg(k + 1) : QStringLiteral("SpeedClearDI%1").arg(k - 1));
        button->setText(relay ? QStringLiteral("Control") : QStringLiteral("Reset"));
        button->setToolTip(relay ? QStringLiteral("Control Relay") : QStringLiteral("Reset Counter"));
        io->addWidget(button, k, 2);
        DeviceActions += button;
        *speeds[k] = button;
        if (relay)
            connect(
                button, &QToolButton::clicked, this, [this, k] { ToggleRelay(k + 1, k == 0 ? LabelRO1 : LabelRO2); });
        else
            connect(button, &QToolButton::clicked, this, [this, k] {
                if (Confirmed(QString::fromLatin1(ResetCounterText).arg(k - 1)))
                    Queue(QStringLiteral("01,10,01,26,00,01,02,00,0%1").arg(k - 1));
            });
    }

    QGridLayout* maxMin = AddPanel(QStringLiteral("PanelMaxMin"));
    PanelMaxMin = maxMin->parentWidget();
    ListViewMaxMin = new QTreeWidget(PanelMaxMin);
    ListViewMaxMin->setObjectName(QStringLiteral("ListViewMaxMin"));
    ListViewMaxMin->setRootIsDecorated(false);
    ListViewMaxMin->setHeaderLabels({ QStringLiteral("Channel"), QStringLiteral("Maximum"),
        QStringLiteral("Time Stamp"), QStringLiteral("Minimum"), QStringLiteral("Time Stamp") });
    const int widths[5] = { 140, 80, 120, 80, 120 };
    for (int c = 0; c < 5; ++c)
        ListViewMaxMin->setColumnWidth(c, widths[c]);
    for (const char* row : { "Voltage", "Current", "Watt" }) {
        auto* item = new QTreeWidgetItem(ListViewMaxMin, { QString::fromLatin1(row), {}, {}, {}, {} });
        for (int c = 1; c < 5; ++c)
            item->setForeground(c, QColor(0, 0, 255));
    }
    maxMin->addWidget(ListViewMaxMin, 0, 0);
    ButtonClearMaxandMin
        = AddButton(maxMin, 1, 0, QStringLiteral("Reset Max and Min "), QStringLiteral("ButtonClearMaxandMin"));
    connect(ButtonClearMaxandMin, &QPushButton::clicked, this, [this] {
        if (Confirmed(QString::fromLatin1(ResetMaxMinText)))
            Queue(QStringLiteral("01,10,01,28,00,01,02,00,0A"));
    });

    if (!from201) {
        PanelCharge->hide();
        SpeedClearDI1->hide();
        SpeedClearDI2->hide();
        PanelMaxMin->hide();
    } else if (!Form().LoggingOptionPresent) {
        PanelMaxMin->hide();
    }
    FinishLayout();
}

void TFrameFR64_RTMetering::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& w)
{
    const TFormFerix600Form& form = Form();
    const int n = static_cast<int>(w.size());
    if (start == 0x0200 && (n == 10 || n == 14 || n == 18)) {
        LabelVa->setText(FormatDcVoltage(w[0], w[1]));
        LabelIa->setText(FormatDcCurrent(w[2], w[3]));
        LabelPsum->setText(FormatDcPower(w[4], w[5]));
        LabelAO1->setText(FormatDcAnalogOutput(1, form.AoTypeCode, w[6], w[7]));
        LabelAO2->setText(FormatDcAnalogOutput(1, form.AoTypeCode, w[8], w[9]));
        if (n >= 14) {
            const auto counter = [](QLabel* label, QToolButton* reset, std::uint16_t hi, std::uint16_t lo) {
                label->setText(FormatUInt32(hi, lo));
                Blue(label);
                reset->show();
            };
            if (form.Di1IsCounter == 1)
                counter(LabelDI1, SpeedClearDI1, w[10], w[11]);
            if (form.Di2IsCounter == 1)
                counter(LabelDI2, SpeedClearDI2, w[12], w[13]);
        }
        if (n == 18) {
            LabelAI1->setText(FormatDcAnalogInput(1, form.AiHardwareType, w[14], w[15]));
            LabelAI2->setText(FormatDcAnalogInput(1, form.AiHardwareType, w[16], w[17]));
        }
    } else if (start == 0x0300 && (n == 8 || n == 16)) {
        for (int k = 0; k < 4; ++k)
            LabelE[k]->setText(FormatDcEnergy(w[2 * k], w[2 * k + 1]));
        if (n == 16)
            for (int k = 0; k < 4; ++k)
                LabelQ[k]->setText(FormatDcCharge(w[8 + 2 * k], w[9 + 2 * k]));
    } else if ((start == 0x0400 || start == 0x0460) && n == 15) {
        ShowMaxMin(w, start == 0x0400 ? 1 : 3);
    }
}

void TFrameFR64_RTMetering::ShowMaxMin(const QList<std::uint16_t>& w, int firstColumn)
{
    for (int row = 0; row < 3; ++row) {
        const int k = 5 * row;
        QString value;
        if (row == 0)
            value = FormatDcVoltage(w[k], w[k + 1]);
        else if (row == 1)
            value = FormatDcCurrent(w[k], w[k + 1]);
        else
            value = FormatDcPower(w[k], w[k + 1]);
        QTreeWidgetItem* item = ListViewMaxMin->topLevelItem(row);
        SetTextIfChanged(item, firstColumn, value);
        SetTextIfChanged(item, firstColumn + 1, PackedDateTimeText(w[k + 2], w[k + 3], w[k + 4]));
    }
}

void TFrameFR64_RTMetering::ShowInputStatus(const QList<bool>& values)
{
    if (values.size() >= 1 && Form().Di1IsCounter == 0) {
        ShowState(LabelDI1, values[0]);
        SpeedClearDI1->hide();
    }
    if (values.size() >= 2 && Form().Di2IsCounter == 0) {
        ShowState(LabelDI2, values[1]);
        SpeedClearDI2->hide();
    }
}

// ---- Device information ----

TFrameFR6_DeviceInfo::TFrameFR6_DeviceInfo(TFormFerix600& owner)
    : TFrameFR6Page(owner)
{
    setObjectName(QStringLiteral("FrameFR6_DeviceInfo"));
    QGridLayout* info = AddPanel(QStringLiteral("PanelInfo"));
    LabelDevType = AddValue(info, 0, 0, QStringLiteral("Device Type"), QStringLiteral("LabelDevType"));
    LabelSoftVersion = AddValue(info, 1, 0, QStringLiteral("Software Version"), QStringLiteral("LabelSoftVersion"));
    LabelHardVersion = AddValue(info, 2, 0, QStringLiteral("Hardware Version"), QStringLiteral("LabelHardVersion"));
    LabelAOType = AddValue(info, 3, 0, QStringLiteral("AO Type"), QStringLiteral("LabelAOType"));
    ModifyDate = AddValue(info, 4, 0, QStringLiteral("Release Date"), QStringLiteral("ModifyDate"));
    labelSerial = AddValue(info, 5, 0, QStringLiteral("Serial Number"), QStringLiteral("labelSerial"));

    QGridLayout* runTimes = AddPanel(QStringLiteral("Panel116"));
    Panel116 = runTimes->parentWidget();
    LabelDevRunTime = AddValue(runTimes, 0, 0, QStringLiteral("Device Run-Time"), QStringLiteral("LabelDevRunTime"));
    LabelLoadRunTime = AddValue(runTimes, 1, 0, QStringLiteral("Load Run-Time"), QStringLiteral("LabelLoadRunTime"));
    ButtonClearRunTime
        = AddButton(runTimes, 0, 2, QStringLiteral("Reset Device Run-Time"), QStringLiteral("ButtonClearRunTime"));
    ButtonResetLoadTime
        = AddButton(runTimes, 1, 2, QStringLiteral("Reset Load Run-Time"), QStringLiteral("ButtonResetLoadTime"));
    connect(ButtonClearRunTime, &QPushButton::clicked, this, [this] {
        if (Confirmed(QString::fromLatin1(ResetRunTimeText)))
            Queue(QStringLiteral("01,10,01,23,00,01,02,00,0A"));
    });
    connect(ButtonResetLoadTime, &QPushButton::clicked, this, [this] {
        if (Confirmed(QString::fromLatin1(ResetLoadTimeText)))
            Queue(QStringLiteral("01,10,01,24,00,01,02,00,0A"));
    });

    QGridLayout* clock = AddPanel(QStringLiteral("PanelClock"));
    PanelClock = clock->parentWidget();
    LabelDeviceTime = AddValue(clock, 0, 0, QStringLiteral("Device Clock"), QStringLiteral("LabelDeviceTime"));
    RadioButtonPCTime = new QRadioButton(QStringLiteral("Use PC Time"), PanelClock);
    RadioButtonPCTime->setObjectName(QStringLiteral("RadioButtonPCTime"));
    RadioButtonPCTime->setChecked(true);
    RadioButtonCustomTime = new QRadioButton(PanelClock);
    RadioButtonCustomTime->setObjectName(QStringLiteral("RadioButtonCustomTime"));
    DatePickerCustomTime = new QDateEdit(QDate::currentDate(), PanelClock);
    DatePickerCustomTime->setObjectName(QStringLiteral("DatePickerCustomTime"));
    TimePickerCustomTime = new QTimeEdit(QTime::currentTime(), PanelClock);
    TimePickerCustomTime->setObjectName(QStringLiteral("TimePickerCustomTime"));
    clock->addWidget(RadioButtonPCTime, 1, 0);
    clock->addWidget(RadioButtonCustomTime, 2, 0);
    clock->addWidget(DatePickerCustomTime, 2, 1);
    clock->addWidget(TimePickerCustomTime, 2, 2);
    ButtonCaliClock = AddButton(clock, 3, 0, QStringLiteral("Set Device Clock"), QStringLiteral("ButtonCaliClock"));
    connect(ButtonCaliClock, &QPushButton::clicked, this, [this] {
        if (!Confirmed(QString::fromLatin1(SetClockText)))
            return;
        if (RadioButtonCustomTime->isChecked())
            Queue(QStringLiteral("01,10,02,84,00,06,0C")
                + DateHexFields(QDateTime(DatePickerCustomTime->date(), QTime(0, 0)))
                + TimeHexFields(QDateTime(QDate(2000, 1, 1), TimePickerCustomTime->time())));
        else
            Form().ClockSyncPending = true;
    });

    if (Form().Group() == 0) {
        for (QWidget* w : std::initializer_list<QWidget*> { ModifyDate, labelSerial, Panel116, PanelClock })
            w->hide();
        findChild<QLabel*>(QStringLiteral("ModifyDateCaption"))->hide();
        findChild<QLabel*>(QStringLiteral("labelSerialCaption"))->hide();
    } else if (!Ferix600FirmwareFrom(Form().FirmwareVersion, "2.01")) {
        PanelClock->hide();
    }
    FinishLayout();
}

void TFrameFR6_DeviceInfo::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& w)
{
    const int n = static_cast<int>(w.size());
    const bool g640 = Form().Group() == 1;
    if (start == 0xF000 && n == 9) {
        const QString text = Ascii(Span(w));
        LabelDevType->setText(PrintableText(text.left(4)) + QStringLiteral(" (") + Ferix600ModelName(text) + ')');
        LabelHardVersion->setText(PrintableText(text.mid(4, 4)));
        LabelSoftVersion->setText(PrintableText(text.mid(8, 4)));
        ModifyDate->setText(QStringLiteral("20") + PrintableText(text.mid(12, 6)));
    } else if (start == 0xF040 && n == 16) {
        QString serial = Ascii(Span(w));
        const int zero = serial.indexOf(QChar(0));
        if (zero >= 0)
            serial.truncate(zero);
        labelSerial->setText(serial);
    } else if (start == 0xF200 && ((g640 && (n == 9 || n == 10)) || (!g640 && n == 6))) {
        if (g640)
            LabelAOType->setText(w[0] == 1 ? (w[1] == 1 ? QStringLiteral("4 ~ 20mA") : QStringLiteral("0 ~ 20mA"))
                                           : (w[1] == 1 ? QStringLiteral("1 ~ 5V") : QStringLiteral("0 ~ 5V")));
        else
            LabelAOType->setText(w[0] == 1 ? QStringLiteral("0 ~ 5V") : QStringLiteral("4 ~ 20mA"));
    } else if (start == 0x0280 && n == 4) {
        const QString hours = QString::fromLatin1(Hours);
        LabelDevRunTime->setText(FormatFixed(Int32FromRegisters(w[0], w[1]) / 100.0, 2) + ' ' + hours);
        LabelLoadRunTime->setText(FormatFixed(Int32FromRegisters(w[2], w[3]) / 100.0, 2) + ' ' + hours);
    } else if (start == 0x0284 && n == 6) {
        LabelDeviceTime->setText(
            QString::asprintf("%.4d-%.2d-%.2d %.2d:%.2d:%.2d", w[0], w[1], w[2], w[3], w[4], w[5]));
    }
}
