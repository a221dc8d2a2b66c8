#pragma once

#include "frmQuorvaKPage.h"
#include "glbQuorvaKWaveform.h"

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class TSmAlarmTrend;
class TFormQuorvaKForm;

// What the sample scaling takes of the logic form.
TQuorvaKWaveScaling QuorvaKWaveScalingOf(const TFormQuorvaKForm& form);

// The waveform log page (page 30): the captures the meter holds, the retrieval of one capture's
// samples (with progress and Stop from "3.01"), its chart, and saving it as text, CSV or a
// workbook; "Capture Waveform" and "Clear Log". The rules live in TQuorvaKWaveformLog, the
// transfer state in the logic form (WaveformLogState).
class TFrameQKF_Waveform : public TFrameQuorvaKPage {
    Q_OBJECT

public:
    explicit TFrameQKF_Waveform(const TQuorvaKPageOwner& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;

    void ButtonReadWaveClick();
    void ButtonStopClick();
    void ButtonSaveWaveClick();
    void ButtonRecCurWaveClick();
    void ButtonClearLogClick();
    void ListViewWaveSelectItem();
    // The last G1 sample block arrived: the row takes the samples.
    bool G1SamplesComplete() override;
    // A request of the G1 read was given up: the read has ended without samples.
    void G1ReadGivenUp();

    // The lines of the export of the selected row (time, reason, frequency in G3, the dash line,
    // the titles, then one line per sample from -N).
    QList<QStringList> ExportRows() const;
    bool ExportText(const QString& fileName) const;
    bool ExportCsv(const QString& fileName) const;
    bool ExportExcel(const QString& fileName) const;

    std::unique_ptr<TQuorvaKWaveformLog> Log;
    QTreeWidget* ListViewWave = nullptr;
    QLabel* LabelWavePointer = nullptr;
    QPushButton* ButtonReadWave = nullptr;
    QPushButton* ButtonStop = nullptr;
    QPushButton* ButtonSaveWave = nullptr;
    QPushButton* ButtonClearLog = nullptr;
    QPushButton* ButtonRecCurWave = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* LabelWaveCaption = nullptr;
    TSmAlarmTrend* SmAlarmTrend1 = nullptr;

private:
    void Apply(const QStringList& requests);
    void ShowRows();
    void ShowWaveform();
    void EndWaveformRetrieval();
    void ShowChart(bool shown);
    int SelectedRow() const;
    // Samples per channel before the trigger of the selected row's layout.
    int HalfSamples() const;
    TQuorvaKWaveScaling Scaling() const;
};
