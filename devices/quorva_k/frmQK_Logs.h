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
    explicit TFrameQK_MaxMin(TFormQuorvaK& owner);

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
    explicit TFrameQK_SOE(TFormQuorvaK& owner);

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
    explicit TFrameQK_Alarm(TFormQuorvaK& owner);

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

// The SOE source module's name (1-6), "??" for any other value.
QString QuorvaKSoeModuleText(std::uint16_t value);
// The newest-record number of the status block: 0 stands for the last slot below "3.01".
QString QuorvaKNewestRecordText(std::uint16_t value, int slotCount, const QString& firmware);
// An alarm record's status text: "Out"/"In", with "AND " before it for an AND-combined rule.
QString QuorvaKAlarmStatusText(std::uint16_t word0);
