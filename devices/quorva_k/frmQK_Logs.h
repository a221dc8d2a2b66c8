#pragma once

#include "frmQuorvaKPage.h"

class QLabel;
class QPushButton;
class QTreeWidget;

// The meter's small fixed-size logs, one list row per log slot, filled from the cyclic reads of
// the page on show: the max/min page (11), the SOE page (12) and the alarm log page (13). A reply
// of another word count changes nothing; every cell is rewritten only when its text changes.

class TFrameQK_MaxMin : public TFrameQuorvaKPage {
    Q_OBJECT

public:
    explicit TFrameQK_MaxMin(const TQuorvaKPageOwner& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;

    void ButtonClearMaxMinClick();

    QTreeWidget* ListViewMaxMin = nullptr;
    QPushButton* ButtonClearMaxMin = nullptr;
    QPushButton* ButtonSave = nullptr;

private:
    void FillMaxMinRows(std::uint16_t start, const QList<std::uint16_t>& words);
    void FillDemandCurrentRows(std::uint16_t start, const QList<std::uint16_t>& words);
};

class TFrameQK_SOE : public TFrameQuorvaKPage {
    Q_OBJECT

public:
    explicit TFrameQK_SOE(const TQuorvaKPageOwner& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    QColor CellColour(const QTreeWidget* list, int column, const QString& text) const override;

    QTreeWidget* ListViewSOE = nullptr;
    QLabel* LabelSOEPointer = nullptr;
    QLabel* LabelSOEModule = nullptr;
    QPushButton* ButtonSave = nullptr;

private:
    void FillSoeList(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowStatus(std::uint16_t start, const QList<std::uint16_t>& words);
};

class TFrameQK_Alarm : public TFrameQuorvaKPage {
    Q_OBJECT

public:
    explicit TFrameQK_Alarm(const TQuorvaKPageOwner& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;
    QColor CellColour(const QTreeWidget* list, int column, const QString& text) const override;

    void ButtonClearAlarmFlagClick();

    QTreeWidget* ListViewAlarm = nullptr;
    QLabel* LabelNewAlarm = nullptr;
    QLabel* LabelAlarmPointer = nullptr;
    QPushButton* ButtonClearAlarmFlag = nullptr;
    QPushButton* ButtonSave = nullptr;

private:
    void FillAlarmLogRows(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowStatus(std::uint16_t start, const QList<std::uint16_t>& words);
};
