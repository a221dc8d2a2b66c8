#include "frmQR_AlarmSettings.h"

#include "frmQuorvaRForm.h"
#include "glbQuorvaRAlarmParams.h"
#include "glbQuorvaRFormat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

TFrameQR_AlarmSettings::TFrameQR_AlarmSettings(const TQuorvaRPageOwner& owner)
    : TFrameQRSettingsPage(owner, QStringLiteral("FrameQR_AlarmSettings"))
{
    QGridLayout* grid = Grid();
    PanelAlarmSetAlarm = new QWidget(Grid()->parentWidget());
    PanelAlarmSetAlarm->setObjectName(QStringLiteral("PanelAlarmSetAlarm"));
    auto* a = new QGridLayout(PanelAlarmSetAlarm);
    a->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(PanelAlarmSetAlarm, 0, 0, Qt::AlignTop | Qt::AlignLeft);
    // A rule goes on in a second line where the view is too narrow for its columns.
    MarkWrappingRows(PanelAlarmSetAlarm);
    // The waveform column is a column of the rules' grid, so that each box stands in its rule's row;
    // its heading takes the two heading rows as the others do (an item over both would stay in one
    // line when the rules wrap).
    constexpr int WaveColumn = 11;
    PanelAlarmSetWave1 = new QWidget(PanelAlarmSetAlarm);
    PanelAlarmSetWave1->setObjectName(QStringLiteral("PanelAlarmSetWave1"));
    auto* w1 = new QVBoxLayout(PanelAlarmSetWave1);
    w1->setContentsMargins(0, 0, 0, 0);
    a->addWidget(PanelAlarmSetWave1, 1, WaveColumn);
    auto* trigger = new QLabel(tr("Trigger"), PanelAlarmSetAlarm);
    trigger->setObjectName(QStringLiteral("LabelAlarmSetWaveTrigger"));
    a->addWidget(trigger, 2, WaveColumn);
    QList<QWidget*> waveBoxes { trigger };

    auto* enableAlarm = new QCheckBox(tr("Enable Alarm"), PanelAlarmSetAlarm);
    enableAlarm->setObjectName(QStringLiteral("CheckEnabledAlarm"));
    auto* flash = new QCheckBox(tr("Enable Backlight Flashing"), PanelAlarmSetAlarm);
    flash->setObjectName(QStringLiteral("CheckEnabledAlarmFlashlight"));
    ButtonSetAlarmSettings = AddSendingButton(QStringLiteral("ButtonSetAlarmSettings"), tr("Update Device"),
        PanelAlarmSetAlarm, [this] { ButtonSetAlarmSettingsClick(); });
    a->addWidget(enableAlarm, 0, 0, 1, 3);
    a->addWidget(flash, 0, 3, 1, 3);
    a->addWidget(ButtonSetAlarmSettings, 0, 7, 1, 4);
    TQuorvaRAlarmFields& fields = Form().Settings.Alarm;
    BindCheck(enableAlarm, fields.AlarmEnabled);
    BindCheck(flash, fields.BacklightFlickerEnabled);

    // Header rows: "Limit" above "ID", the arrows above the four outputs; they stay so when the
    // rules go on in a second line.
    MarkHeadingLines(PanelAlarmSetAlarm, 1, 2);
    a->addWidget(new QLabel(tr("Limit"), PanelAlarmSetAlarm), 1, 0);
    const char* const headers[]
        = { "ID", "Enable", "Alarm Channel", "Setting", "Setpoint", "Delay (ms)", "AND", "DO1", "DO2", "RO1", "RO2" };
    for (int c = 0; c < 11; ++c) {
        a->addWidget(new QLabel(tr(headers[c]), PanelAlarmSetAlarm), 2, c);
        if (c >= 7)
            a->addWidget(new QLabel(QStringLiteral("==>>"), PanelAlarmSetAlarm), 1, c);
    }
    w1->addWidget(new QLabel(tr("Waveform"), PanelAlarmSetWave1));

    // The parameter list, built once and given to all sixteen lists.
    QStringList parameters;
    for (int i = 0; i < QuorvaR::AlarmParameterCount; ++i)
        parameters += QuorvaR::AlarmParameterItem(i);
    const QStringList conditions = { QStringLiteral("  >"), QStringLiteral("  ="), QStringLiteral("  <") };

    // One row of controls per rule; the column and field of each check box from one table.
    struct TOutput {
        const char* Name; // the check box name before "_<r>"
        bool TQuorvaRAlarmRule::*Field;
        int Column;
    };
    const TOutput outputs[] = { { "CheckEnabledAlarmOutputDO1", &TQuorvaRAlarmRule::ToDO1, 7 },
        { "CheckEnabledAlarmOutputDO2", &TQuorvaRAlarmRule::ToDO2, 8 },
        { "CheckEnabledAlarmOutputRO1", &TQuorvaRAlarmRule::ToRO1, 9 },
        { "CheckEnabledAlarmOutputRO2", &TQuorvaRAlarmRule::ToRO2, 10 } };
    for (int r = 1; r <= 16; ++r) {
        const int row = 2 + r;
        TQuorvaRAlarmRule& rule = fields.Rules.at(static_cast<std::size_t>(r - 1));
        const QString n = QString::number(r);
        a->addWidget(new QLabel(QStringLiteral("#") + n, PanelAlarmSetAlarm), row, 0);
        auto* on = new QCheckBox(PanelAlarmSetAlarm);
        on->setObjectName(QStringLiteral("CheckEnabledAlarmCh") + n);
        auto* item = new QComboBox(PanelAlarmSetAlarm);
        item->setObjectName(QStringLiteral("ComboAlarmVar") + n);
        item->addItems(parameters);
        auto* condition = new QComboBox(PanelAlarmSetAlarm);
        condition->setObjectName(QStringLiteral("ComboAlarmCondition") + n);
        condition->addItems(conditions);
        auto* target = new QLineEdit(PanelAlarmSetAlarm);
        target->setObjectName(QStringLiteral("EditAlarmTarget") + n);
        target->setToolTip(tr("Please input Setpoint value for the Alarm Channel!"));
        auto* delay = new QLineEdit(PanelAlarmSetAlarm);
        delay->setObjectName(QStringLiteral("EditAlarmDelay") + n);
        delay->setToolTip(tr("Range: 0~30000"));
        a->addWidget(on, row, 1);
        a->addWidget(item, row, 2);
        a->addWidget(condition, row, 3);
        a->addWidget(target, row, 4);
        a->addWidget(delay, row, 5);
        BindCheck(on, rule.Enabled);
        BindIndex(item, rule.Items);
        BindIndex(condition, rule.Operator, 1);
        BindEdit(target, rule.TargetValue);
        BindEdit(delay, rule.Delay);
        for (const TOutput& o : outputs) {
            auto* box = new QCheckBox(PanelAlarmSetAlarm);
            box->setObjectName(QLatin1String(o.Name) + QStringLiteral("_") + n);
            a->addWidget(box, row, o.Column);
            BindCheck(box, rule.*o.Field);
        }
        auto* wave = new QCheckBox(PanelAlarmSetAlarm);
        wave->setObjectName(QStringLiteral("CheckEnabledAlarmWave") + n);
        a->addWidget(wave, row, WaveColumn);
        waveBoxes += wave;
        BindCheck(wave, rule.CaptureWaveform);
    }
    // The AND box of a pair stands between its two rows.
    for (int r = 1; r <= 15; r += 2) {
        const QString pair = QStringLiteral("%1And%2").arg(r).arg(r + 1);
        auto* box = new QCheckBox(PanelAlarmSetAlarm);
        box->setObjectName(QStringLiteral("CheckEnabledAlarm") + pair);
        a->addWidget(box, 2 + r, 6, 2, 1, Qt::AlignVCenter);
        BindCheck(box, fields.RulePairs.at(static_cast<std::size_t>(r / 2)));
    }

    PanelAlarmSetWave2 = new QWidget(Grid()->parentWidget());
    PanelAlarmSetWave2->setObjectName(QStringLiteral("PanelAlarmSetWave2"));
    auto* w2 = new QHBoxLayout(PanelAlarmSetWave2);
    w2->setContentsMargins(0, 0, 0, 0);
    auto* di = new QGroupBox(tr("DI Triggering Waveform Capture"), PanelAlarmSetWave2);
    di->setObjectName(QStringLiteral("GroupBoxDIWave"));
    // Each input with its list stays one pair; the pairs stack in fewer columns where the view is
    // too narrow for all four side by side.
    auto* inputs = new QFrame(di);
    inputs->setObjectName(QStringLiteral("PanelDIWaveInputs"));
    auto* d = new QGridLayout(inputs);
    d->setContentsMargins(0, 0, 0, 0);
    MarkValuePairs(inputs);
    (new QHBoxLayout(di))->addWidget(inputs);
    w2->addWidget(di);
    const QStringList triggers = { tr("Disabled"), tr("From OFF to ON"), tr("From ON to OFF"), tr("Any Change") };
    for (int i = 1; i <= 4; ++i) {
        auto* combo = new QComboBox(inputs);
        combo->setObjectName(QStringLiteral("ComboDI%1Wave").arg(i));
        combo->addItems(triggers);
        auto* caption = new QLabel(tr("DI %1:").arg(i), inputs);
        caption->setObjectName(QStringLiteral("LabelDI%1Wave").arg(i));
        d->addWidget(caption, 0, 2 * (i - 1));
        d->addWidget(combo, 0, 2 * (i - 1) + 1);
        BindIndex(combo, fields.DITriggerWaveformCapture.at(static_cast<std::size_t>(i - 1)));
    }
    grid->addWidget(PanelAlarmSetWave2, 1, 0, 1, 2, Qt::AlignLeft);

    ReloadOn(0x101D, 8);
    ReloadOn(0x103D, 1);
    ReloadOn(0x14F0, 80);
    ReloadOn(0x1025, 1);
    FinishCreate();
    // Headings of columns side by side keep a blank between them at the text size shown (the style's
    // spacing is less than a blank from 20 pt on).
    const int blank = PanelAlarmSetAlarm->fontMetrics().horizontalAdvance(QLatin1Char(' '));
    a->setHorizontalSpacing(qMax(a->horizontalSpacing(), blank + 2));
    // The inputs' lists a blank wider than their longest text: the style's own width cuts it by a
    // pixel from 24 pt on.
    for (QComboBox* combo : di->findChildren<QComboBox*>())
        combo->setMinimumWidth(combo->minimumWidth() + blank);

    // The Quorva-R5 captures no waveforms.
    if (Form().ModelIndex == 2) {
        PanelAlarmSetWave1->hide();
        for (QWidget* box : waveBoxes)
            box->hide();
        PanelAlarmSetWave2->hide();
    }
}

void TFrameQR_AlarmSettings::ButtonSetAlarmSettingsClick()
{
    UpdateDevice(&TFormQuorvaRForm::WriteAlarmSettings);
}
