#pragma once

#include "frmQuorvaRPage.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class TSmAlarmTrend;

// "Waveform Log" (page 39): the meter's five captures, kept current by the cyclic header reads; the
// samples of the selected one are retrieved on request (in the logic form), drawn and saved. The
// meter can be made to capture now.
class TFrameQR_Wave : public TFrameQuorvaRPage {
    Q_OBJECT

public:
    explicit TFrameQR_Wave(const TQuorvaRPageOwner& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;
    bool ShowsLog(QuorvaR::TRetrievedLog log) const override { return log == QuorvaR::TRetrievedLog::Wave; }
    // The samples of the record the logic form retrieved.
    void LogRetrieved() override;
    void ListViewWaveSelectItem();
    void ButtonReadWaveClick();
    void ButtonRecCurWaveClick();
    void ButtonSaveWaveClick();
    // The samples of `row` have arrived while the page is on show.
    void WaveRetrieved(int row, const QString& samples);
    void ShowWaveGraph();
    int SelectedRow() const;
    // The rows of a saved waveform: five header lines, the captions and 160 samples.
    QList<QStringList> WaveRows() const;

    QTreeWidget* ListViewWave = nullptr;
    QPushButton* ButtonReadWave = nullptr;
    QPushButton* ButtonSaveWave = nullptr;
    QPushButton* ButtonRecCurWave = nullptr;
    QLabel* LabelWaveCaption = nullptr;
    TSmAlarmTrend* SmAlarmTrend1 = nullptr;

private:
    void ShowChart(bool shown);
};
