/*
 * Builds a settings page whose controls mirror the logic form's WaveformSettings and moves the
 * values between the two. The constructor creates every control, then fills them once through
 * LoadSettings; StoreSettings is its counterpart and copies the controls back. The two handle the
 * same fields, so a field added to one belongs in the other as well. Sending to the meter starts
 * at the update button, which hands the form's write to ConfirmedWrite.
 */
#include "frmQKF_WaveSettings.h"

#include "frmQuorvaKForm.h"
#include "glbQuorvaKReads.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The position is shared with ComboDI and the form's DIWave: entry 6, "211", belongs to ComboDI[6]
// and DIWave[6]. Reordering would attach stored choices to other inputs. The text also ends the
// control's object name, as in ComboDI211.
const char* const TriggerInputs[QuorvaKWaveTriggerCount]
    = { "111", "112", "113", "114", "115", "116", "211", "212", "213", "214", "311", "312", "313", "314" };

// The group must already carry a QGridLayout, because the cast is unchecked. rowCount() is one
// past the last row, so the box goes below whatever was added before it, and the order of the
// calls is the order on screen.
QCheckBox* AddCheck(QGroupBox* group, const QString& name, const QString& caption)
{
    auto* check = new QCheckBox(caption, group);
    check->setObjectName(name);
    auto* grid = static_cast<QGridLayout*>(group->layout());
    grid->addWidget(check, grid->rowCount(), 0, 1, 3);
    return check;
}

} // namespace

TFrameQKF_WaveSettings::TFrameQKF_WaveSettings(const TQuorvaKPageOwner& owner)
    : TFrameQuorvaKSettingsPage(owner)
{
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("PanelContent"));
    // No wider than the bottom strip.
    TFrameDevicePage::CapToDesignWidth(content);
    layout()->addWidget(content);
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(4, 4, 4, 4);

    QGroupBox* inputs
        = AddGroup(grid, QStringLiteral("GroupDI"), QStringLiteral("DI Triggering Waveform Capture"), 0, 0, 4);
    // The list position is the value exchanged with DIWave, so "From ON to OFF" stands for 2.
    // Inserting a choice in the middle would change the meaning of stored values.
    const QStringList triggers = { QStringLiteral("Disabled"), QStringLiteral("From OFF to ON"),
        QStringLiteral("From ON to OFF"), QStringLiteral("Any Change") };
    for (int k = 0; k < QuorvaKWaveTriggerCount; ++k) {
        const QString input = QString::fromLatin1(TriggerInputs[k]);
        ComboDI[static_cast<std::size_t>(k)]
            = AddCombo(inputs, QStringLiteral("DI %1:").arg(input), QStringLiteral("ComboDI") + input, triggers);
    }

    QGroupBox* rated = AddGroup(grid, QStringLiteral("GroupRated"), QString(), 0, 1);
    EditRatedU = AddEdit(rated, QStringLiteral("Rated Voltage:"), QStringLiteral("EditRatedU"), QStringLiteral("V"),
        QStringLiteral("Range: 50~400 or 50~690(3LL)"));
    EditRatedI = AddEdit(rated, QStringLiteral("Rated Current:"), QStringLiteral("EditRatedI"), QStringLiteral("A"),
        QStringLiteral("Range: 0.5~5"));

    QGroupBox* sag = AddGroup(grid, QStringLiteral("GroupVSag"), QStringLiteral("Voltage Sag"), 1, 1);
    CheckVSag = AddCheck(sag, QStringLiteral("CheckVSag"), QStringLiteral("Triggering Waveform Capture"));
    EditSAGLevel = AddEdit(sag, QStringLiteral("Level Threshold:"), QStringLiteral("EditSAGLevel"), QStringLiteral("%"),
        QStringLiteral("Range: 20~100"));
    EditSAGHalfcycle = AddEdit(sag, QStringLiteral("Half-cycle Threshold:"), QStringLiteral("EditSAGHalfcycle"),
        QStringLiteral("Half-cycle"), QStringLiteral("Range: 4~200"));

    QGroupBox* swell = AddGroup(grid, QStringLiteral("GroupVSwell"), QStringLiteral("Voltage Swell"), 2, 1);
    CheckVSwell = AddCheck(swell, QStringLiteral("CheckVSwell"), QStringLiteral("Triggering Waveform Capture"));
    EditVSwell = AddEdit(swell, QStringLiteral("Threshold:"), QStringLiteral("EditVSwell"), QStringLiteral("%"),
        QStringLiteral("Range: 50~140"));

    QGroupBox* over = AddGroup(grid, QStringLiteral("GroupOverCurrent"), QString(), 3, 1);
    CheckOverCurrent = AddCheck(
        over, QStringLiteral("CheckOverCurrent"), QStringLiteral("Over-Current Triggering Waveform Capture"));
    EditOverCurrent = AddEdit(over, QStringLiteral("Threshold:"), QStringLiteral("EditOverCurrent"),
        QStringLiteral("%"), QStringLiteral("Range: 50~150"));

    QGroupBox* sampling = AddGroup(grid, QStringLiteral("GroupSampling"), QString(), 4, 0, 1, 2);
    // Index 1 has to remain "128 Points": the waveform page compares WaveSamplingType with 1 to
    // choose its sample counts.
    ComboSamplingType = AddCombo(sampling, QStringLiteral("Waveform Sampling Type:"),
        QStringLiteral("ComboSamplingType"), { QStringLiteral("64 Points"), QStringLiteral("128 Points") });

    auto* note
        = new QLabel(QStringLiteral("Note: \n\nVoltage swells and voltage sags will trigger the event log."), content);
    note->setObjectName(QStringLiteral("LabelNote"));
    grid->addWidget(note, 5, 0, 1, 2);
    ButtonUpdate = AddSendingButton(QStringLiteral("ButtonUpdate"), QStringLiteral("Update Device"), content);
    grid->addWidget(ButtonUpdate, 6, 1, Qt::AlignRight);
    connect(ButtonUpdate, &QPushButton::clicked, this, &TFrameQKF_WaveSettings::ButtonUpdateClick);

    AddWidthReference();
    ReloadOn(0x8001, 13);
    // Comes after the last control is created, since LoadSettings uses them all without a null
    // test, and before the firmware check, whose index 0 must win over the loaded sampling type.
    LoadSettings();
    if (!FirmwareFrom(Form().FirmwareVersion, "A.01")) {
        // Older meters sample 64 points per cycle only.
        sampling->hide();
        ComboSamplingType->setCurrentIndex(0);
    }
}

// Replaces whatever the controls hold, so edits that were not stored before are lost.
void TFrameQKF_WaveSettings::LoadSettings()
{
    const TQuorvaKWaveformSettings& w = Form().WaveformSettings;
    for (std::size_t k = 0; k < ComboDI.size(); ++k)
        ShowListIndex(ComboDI[k], w.DIWave[k]);
    EditRatedU->setText(w.RatedUWave);
    EditRatedI->setText(w.RatedIWave);
    ShowFlag(CheckVSag, w.VSagEnabled);
    EditSAGLevel->setText(w.VSagLevel);
    EditSAGHalfcycle->setText(w.VSagHalfcycle);
    ShowFlag(CheckVSwell, w.VSwellEnabled);
    EditVSwell->setText(w.VSwellValue);
    ShowFlag(CheckOverCurrent, w.OverCurrentEnabled);
    EditOverCurrent->setText(w.OverCurrentValue);
    ShowListIndex(ComboSamplingType, w.WaveSamplingType);
}

// Edits are stored as the text they hold, without conversion; an empty edit becomes an empty
// string in the form. The ranges beside the edits are captions and take no part here.
void TFrameQKF_WaveSettings::StoreSettings()
{
    TQuorvaKWaveformSettings& w = Form().WaveformSettings;
    for (std::size_t k = 0; k < ComboDI.size(); ++k)
        StoreListIndex(ComboDI[k]->currentIndex(), w.DIWave[k]);
    w.RatedUWave = EditRatedU->text();
    w.RatedIWave = EditRatedI->text();
    StoreFlag(CheckVSag, w.VSagEnabled);
    w.VSagLevel = EditSAGLevel->text();
    w.VSagHalfcycle = EditSAGHalfcycle->text();
    StoreFlag(CheckVSwell, w.VSwellEnabled);
    w.VSwellValue = EditVSwell->text();
    StoreFlag(CheckOverCurrent, w.OverCurrentEnabled);
    w.OverCurrentValue = EditOverCurrent->text();
    // Runs for a hidden sampling group too; the combo then supplies the index 0 set by the
    // constructor.
    StoreListIndex(ComboSamplingType->currentIndex(), w.WaveSamplingType);
}

void TFrameQKF_WaveSettings::ButtonUpdateClick()
{
    // The write is passed as a callable, so Form() is looked up and the request built when
    // ConfirmedWrite runs it, not at the click itself.
    ConfirmedWrite([this] { Form().WriteWaveformSettings(); });
}
