/*
 * Builds a settings page that edits a meter's alarm rules in a grid with one row per rule. Build
 * creates the controls and keeps their pointers in Rows and AndChecks; LoadSettings copies the
 * form's AlarmSettings into them and StoreSettings copies them back. ComboAlarmVarChange fits a
 * row's condition and set-point to the selected channel, when the user picks one and again for the
 * whole grid at the end of a load. The controls must exist before the first load, so the
 * constructor builds first. The button hands the form's write to ConfirmedWrite.
 */
#include "frmQK_AlarmSettings.h"

#include "frmQuorvaKForm.h"
#include "glbQuorvaKAlarms.h"
#include "glbQuorvaKReads.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Grid columns from left to right. The four DO boxes take cDO1 to cDO1 + 3, that is 6 to 9, which
// puts cRO at 10 and cAnd at 11; the twelve headings in Build must keep this order.
enum Column { cRule, cEnable, cVar, cCondition, cTarget, cDelay, cDO1, cRO = cDO1 + 4, cAnd };

} // namespace

TFrameQK_AlarmSettings::TFrameQK_AlarmSettings(const TQuorvaKPageOwner& owner)
    : TFrameQuorvaKSettingsPage(owner)
{
    // LoadSettings dereferences the pointers that Build fills, so it has to stay last.
    Build();
    AddWidthReference();
    ReloadOn(0x1046, 88);
    LoadSettings();
}

void TFrameQK_AlarmSettings::Build()
{
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("PanelContent"));
    // No wider than the bottom strip.
    TFrameDevicePage::CapToDesignWidth(content);
    layout()->addWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(4, 4, 4, 4);

    auto* globals = new QHBoxLayout;
    CheckEnabledAlarm = new QCheckBox(QStringLiteral("Enable Alarm"), content);
    CheckEnabledAlarm->setObjectName(QStringLiteral("CheckEnabledAlarm"));
    CheckEnabledAlarmFlashlight = new QCheckBox(QStringLiteral("Enable Backlight Flashing"), content);
    CheckEnabledAlarmFlashlight->setObjectName(QStringLiteral("CheckEnabledAlarmFlashlight"));
    globals->addWidget(CheckEnabledAlarm);
    globals->addWidget(CheckEnabledAlarmFlashlight);
    globals->addStretch();
    column->addLayout(globals);

    // The rules' table: each rule goes on in a second line where the view is too narrow for it.
    auto* rules = new QWidget(content);
    rules->setObjectName(QStringLiteral("PanelAlarmRules"));
    auto* grid = new QGridLayout(rules);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(1);
    // Headings over narrow lists ("Setting" over the condition) stand a blank or two apart.
    grid->setHorizontalSpacing(10);
    column->addWidget(rules);
    MarkWrappingRows(rules);
    const char* headers[] = { "", "Enable", "Alarm Channel", "Setting", "Setpoint", "Delay (ms)", "DO211", "DO212",
        "DO221", "DO222", "RO***", "AND" };
    // Headings take grid row 0, which lets rule k sit in grid row k without an offset.
    for (int c = 0; c <= cAnd; ++c)
        grid->addWidget(new QLabel(QString::fromLatin1(headers[c]), content), 0, c);

    const QString& firmware = Form().FirmwareVersion;
    const QStringList parameters = QuorvaKAlarmTypeItems(firmware);
    const QString delayHint
        = FirmwareFrom(firmware, "A.01") ? QStringLiteral("Range: 0~600000") : QStringLiteral("Range: 0~30000");
    // The position in this list is what LoadSettings and StoreSettings exchange with ToRO, so
    // entries must not be reordered. The blank first entry is position 0, "111" is 1 and "402" is
    // 10.
    const QStringList relays = { QString(), QStringLiteral("111"), QStringLiteral("112"), QStringLiteral("311"),
        QStringLiteral("312"), QStringLiteral("121"), QStringLiteral("122"), QStringLiteral("321"),
        QStringLiteral("322"), QStringLiteral("401"), QStringLiteral("402") };
    for (int k = 1; k <= QuorvaKAlarmRuleCount; ++k) {
        // Rules are numbered from 1 in captions, object names and grid rows, but Rows counts from
        // 0.
        TRow& r = Rows[static_cast<std::size_t>(k - 1)];
        const QString n = QString::number(k);
        grid->addWidget(new QLabel(QStringLiteral("#") + n, content), k, cRule);
        r.Enabled = new QCheckBox(content);
        r.Enabled->setObjectName(QStringLiteral("CheckEnabledAlarmCh") + n);
        grid->addWidget(r.Enabled, k, cEnable);
        r.Var = new QComboBox(content);
        r.Var->setObjectName(QStringLiteral("ComboAlarmVar") + n);
        r.Var->addItems(parameters);
        // Adding items to an empty combo box selects the first one, so the selection is cleared
        // again. This has to happen before the connect below: the handler uses Condition and
        // Target, which are still null at this point of the row.
        r.Var->setCurrentIndex(-1);
        grid->addWidget(r.Var, k, cVar);
        connect(r.Var, &QComboBox::currentIndexChanged, this, [this, k] { ComboAlarmVarChange(k); });
        r.Condition = new QComboBox(content);
        r.Condition->setObjectName(QStringLiteral("ComboAlarmCondition") + n);
        // ComboAlarmVarChange picks conditions by their position here: 0 is ">", 1 is "=" and 2 is
        // "<".
        r.Condition->addItems({ QStringLiteral("  >"), QStringLiteral("  ="), QStringLiteral("  <") });
        grid->addWidget(r.Condition, k, cCondition);
        r.Target = new QLineEdit(content);
        r.Target->setObjectName(QStringLiteral("EditAlarmTarget") + n);
        r.Target->setToolTip(QStringLiteral("Please input Setpoint value for the Alarm Channel!"));
        grid->addWidget(r.Target, k, cTarget);
        r.Delay = new QLineEdit(content);
        r.Delay->setObjectName(QStringLiteral("EditAlarmDelay") + n);
        r.Delay->setToolTip(delayHint);
        grid->addWidget(r.Delay, k, cDelay);
        for (int d = 0; d < 4; ++d) {
            auto* check = new QCheckBox(content);
            check->setObjectName(QStringLiteral("CheckEnabledAlarmOutputDO%1_%2").arg(d + 1).arg(k));
            r.DO[static_cast<std::size_t>(d)] = check;
            grid->addWidget(check, k, cDO1 + d);
        }
        r.RO = new QComboBox(content);
        r.RO->setObjectName(QStringLiteral("ComboAlarmOutputRO_") + n);
        r.RO->addItems(relays);
        grid->addWidget(r.RO, k, cRO);
        // An odd rule opens a pair with the next one, so the box is made once per two rows. Rule 1
        // gives AndChecks[0] for rules 1 and 2, rule 3 gives AndChecks[1], and rule 15 gives
        // AndChecks[7].
        if (k % 2 == 1) {
            auto* joined = new QCheckBox(content);
            joined->setObjectName(QStringLiteral("CheckEnabledAlarm%1And%2").arg(k).arg(k + 1));
            AndChecks[static_cast<std::size_t>(k / 2)] = joined;
            // Between the two rows of its pair.
            grid->addWidget(joined, k, cAnd, 2, 1);
        }
    }

    ButtonSetAlarmSettings
        = AddSendingButton(QStringLiteral("ButtonSetAlarmSettings"), QStringLiteral("Update Device"), content);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonSetAlarmSettings);
    column->addLayout(buttons);
    connect(ButtonSetAlarmSettings, &QPushButton::clicked, this, &TFrameQK_AlarmSettings::ButtonSetAlarmSettingsClick);
}

// Copies the form's settings into the controls without touching the form. The channel rules are
// applied last, because they may replace a loaded condition or set-point with the fixed one of the
// channel.
void TFrameQK_AlarmSettings::LoadSettings()
{
    const TQuorvaKAlarmSettings& a = Form().AlarmSettings;
    ShowFlag(CheckEnabledAlarm, a.AlarmEnabled);
    ShowFlag(CheckEnabledAlarmFlashlight, a.BacklightFlickerEnabled);
    for (std::size_t k = 0; k < Rows.size(); ++k) {
        const TQuorvaKAlarmRule& rule = a.Rules[k];
        TRow& r = Rows[k];
        r.Enabled->setChecked(rule.Enabled);
        {
            // The handlers run once for all rows below, on the loaded values.
            const QSignalBlocker blocker(r.Var);
            ShowListIndex(r.Var, rule.Items);
        }
        // The meter counts its conditions from 1.
        ShowListIndex(r.Condition, rule.Operator, 1);
        r.Target->setText(rule.TargetValue);
        r.Delay->setText(rule.Delay);
        for (std::size_t d = 0; d < 4; ++d)
            r.DO[d]->setChecked(rule.ToDO[d]);
        ShowListIndex(r.RO, rule.ToRO);
    }
    for (std::size_t j = 0; j < AndChecks.size(); ++j)
        AndChecks[j]->setChecked(a.And[j]);
    // Runs after the conditions and set-points are in place; run earlier, the values forced for a
    // channel would be overwritten by the loaded ones. It also covers rows whose channel did not
    // change, for which the combo box would send no signal.
    for (int k = 1; k <= QuorvaKAlarmRuleCount; ++k)
        ComboAlarmVarChange(k);
}

// Reads hidden and disabled controls as well, so the values ComboAlarmVarChange forces into them
// reach the form like typed ones. Set-point and delay are passed on as text, with no range check
// here.
void TFrameQK_AlarmSettings::StoreSettings()
{
    TQuorvaKAlarmSettings& a = Form().AlarmSettings;
    StoreFlag(CheckEnabledAlarm, a.AlarmEnabled);
    StoreFlag(CheckEnabledAlarmFlashlight, a.BacklightFlickerEnabled);
    for (std::size_t k = 0; k < Rows.size(); ++k) {
        TQuorvaKAlarmRule& rule = a.Rules[k];
        const TRow& r = Rows[k];
        rule.Enabled = r.Enabled->isChecked();
        StoreListIndex(r.Var->currentIndex(), rule.Items);
        StoreListIndex(r.Condition->currentIndex(), rule.Operator);
        rule.TargetValue = r.Target->text();
        rule.Delay = r.Delay->text();
        for (std::size_t d = 0; d < 4; ++d)
            rule.ToDO[d] = r.DO[d]->isChecked();
        StoreListIndex(r.RO->currentIndex(), rule.ToRO);
    }
    for (std::size_t j = 0; j < AndChecks.size(); ++j)
        a.And[j] = AndChecks[j]->isChecked();
}

// Takes the rule number from 1, not the index into Rows. It sets visibility and enabling anew on
// each call, so a row recovers when its channel changes from a restricted one to an ordinary one.
void TFrameQK_AlarmSettings::ComboAlarmVarChange(int rule)
{
    TRow& r = Rows[static_cast<std::size_t>(rule - 1)];
    const int parameter = r.Var->currentIndex();
    // A channel the meter holds without a type: its set point is the meter's raw word, which no
    // unit converts, so it goes back untouched until the user picks a channel.
    r.Target->setEnabled(parameter >= 0);
    if (parameter == 51) {
        // The phase sequence alarm has no condition and no set-point of its own.
        r.Condition->setVisible(false);
        // The hidden controls are still read by StoreSettings, so they get defined values in place
        // of leftovers from the previous channel.
        r.Condition->setCurrentIndex(0);
        r.Target->setVisible(false);
        r.Target->setText(QStringLiteral("0"));
        return;
    }
    r.Condition->setVisible(true);
    r.Target->setVisible(true);
    // Positions 52 to 79 of the channel list allow just "=", and 80 to 84 just ">". The condition
    // is set and locked, while the set-point stays editable: channel 60 locks on "=", channel 82
    // on ">".
    if (parameter >= 52 && parameter <= 79) {
        r.Condition->setEnabled(false);
        r.Condition->setCurrentIndex(1);
    } else if (parameter >= 80 && parameter <= 84) {
        r.Condition->setEnabled(false);
        r.Condition->setCurrentIndex(0);
    } else {
        // Also reached with no channel selected (-1): the condition can be chosen then, but the
        // set-point was disabled above.
        r.Condition->setEnabled(true);
    }
}

void TFrameQK_AlarmSettings::ButtonSetAlarmSettingsClick()
{
    // The write is passed as a callable, so it runs when ConfirmedWrite calls it and not on the
    // click itself.
    ConfirmedWrite([this] { Form().WriteAlarmSettings(); });
}
