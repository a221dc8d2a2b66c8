#pragma once

#include "frmQuorvaKPage.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;

// The event log page (page 31): the meter's voltage sags and swells. In mode 0 it keeps the
// newest ten events on screen by itself; modes 1 and 2 read the newest 50, or up to 1000 from a
// chosen record, in windows of ten with a progress bar and Stop. The read state lives in the
// logic form (NewestEventRecord, EventReadStart, EventReadCount, EventsReceived, EventReadStop).
class TFrameQKF_EventLog : public TFrameQuorvaKPage {
    Q_OBJECT

public:
    explicit TFrameQKF_EventLog(const TQuorvaKPageOwner& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;

    void ButtonReadClick();
    void ButtonStopClick();
    void ComboDataCountChange();
    void ButtonClearLogClick();
    // Ends a read: the page is idle again.
    void FinishEventRead();

    int EventReadMode = 0;
    QLabel* LabelEventPointer = nullptr;
    QComboBox* ComboDataCount = nullptr;
    QLineEdit* EditStartRecord = nullptr;
    QPushButton* ButtonRead = nullptr;
    QPushButton* ButtonStop = nullptr;
    QPushButton* ButtonSave = nullptr;
    QPushButton* ButtonClearLog = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QTreeWidget* ListViewEvent = nullptr;

private:
    void ShowEvents(std::uint16_t start, const QList<std::uint16_t>& words);
    void RequestWindow(int first, int count);
    void WindowGivenUp();
};
