#pragma once

#include "frmQuorvaPPage.h"

class QPushButton;
class QTreeWidget;

// The log list pages: rows fixed by the page, cells written by the replies of the page's cyclic
// reads, colours by column and text, Save through the shared list export, and the clears of the
// max/min, alarm and power-quality event logs (no read-back: the next cyclic read shows the cleared
// log).

// Max and Min (page 5): the extremes since the last reset with their time stamps; 31 rows from
// firmware "3.01", 15 before (no neutral current, totals, THD or predicted rows).
class TFrameQP5_MaxMin : public TFrameQuorvaPPage {
    Q_OBJECT

public:
    explicit TFrameQP5_MaxMin(const TQuorvaPPageOwner& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;
    void ButtonClearMaxandMinClick();

    QTreeWidget* ListViewMaxMin = nullptr;
    QPushButton* ButtonClearMaxandMin = nullptr;
    QPushButton* ButtonSave = nullptr;

private:
    void ShowOldBlock(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowStampedBlock(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowMaxima(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowMinima(std::uint16_t start, const QList<std::uint16_t>& words);
    void SetRow(int row, int valueColumn, const QString& value, const QString& stamp);
};

// SOE Log (page 6): the last 20 changes of the digital inputs, two blocks of 10 records.
class TFrameQP5_SOE : public TFrameQuorvaPPage {
    Q_OBJECT

public:
    explicit TFrameQP5_SOE(const TQuorvaPPageOwner& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    QColor CellColour(const QTreeWidget* list, int column, const QString& text) const override;
    // Records 0-9 of a block into rows `firstRow` to `firstRow` + 9.
    void FillSoeList(const QList<std::uint16_t>& words, int firstRow);

    QTreeWidget* ListViewSOE = nullptr;
    QLabel* LabelSOEPointer = nullptr;
    QPushButton* ButtonSave = nullptr;

private:
    void ShowFirstBlock(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowSecondBlock(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowPointer(std::uint16_t start, const QList<std::uint16_t>& words);
};

// Alarm Log from firmware "3.01" (page 20): 16 records of the channel that crossed its limit.
class TFrameQP9_Alarm : public TFrameQuorvaPPage {
    Q_OBJECT

public:
    explicit TFrameQP9_Alarm(const TQuorvaPPageOwner& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;
    QColor CellColour(const QTreeWidget* list, int column, const QString& text) const override;
    void ButtonClearLogClick();

    QTreeWidget* ListViewAlarm = nullptr;
    QLabel* LabelAlarmPointer = nullptr;
    QPushButton* ButtonClearLog = nullptr;
    QPushButton* ButtonSave = nullptr;

private:
    void ShowRecords(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowPointer(std::uint16_t start, const QList<std::uint16_t>& words);
};

// PQ Event Log from firmware "3.01" (page 21): 16 records of voltage sags, over-currents, voltage
// failures and phase-sequence errors.
class TFrameQP9_PQEvent : public TFrameQuorvaPPage {
    Q_OBJECT

public:
    explicit TFrameQP9_PQEvent(const TQuorvaPPageOwner& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;
    void ButtonClearLogClick();

    QTreeWidget* ListViewPQEvent = nullptr;
    QLabel* LabelPQEventPointer = nullptr;
    QPushButton* ButtonClearLog = nullptr;
    QPushButton* ButtonSave = nullptr;

private:
    void ShowRecords(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowPointer(std::uint16_t start, const QList<std::uint16_t>& words);
};
