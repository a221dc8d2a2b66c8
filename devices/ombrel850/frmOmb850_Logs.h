#pragma once

#include "frmOmbrel850Page.h"

class QPushButton;
class QRadioButton;
class QTreeWidget;

// The SOE, alarm and system event log pages. The meter keeps each record behind a selector
// register: the logic form's cyclic read writes the index and reads the record (SOE and alarm,
// 20 records over and over); the event page asks for its own records after each newest-record
// reply. Each page clears its log through the clear register 0x0837 and saves its list.

// The SOE page (model index 0-1): 20 records of a time stamp with milliseconds and DI 1-8.
class TFrameOmb850_SOE : public TFrameOmbrel850Page {
    Q_OBJECT

public:
    explicit TFrameOmb850_SOE(const TOmbrel850PageOwner& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;
    QColor CellColour(const QTreeWidget* list, int column, const QString& text) const override;

    void ButtonClearSOEClick();

    QTreeWidget* ListViewSOE = nullptr;
    QLabel* LabelSOENewestPointer = nullptr;
    QPushButton* ButtonClearSOE = nullptr;
    QPushButton* ButtonSave = nullptr;

private:
    void ShowRecord(std::uint16_t, const QList<std::uint16_t>& w);
};

// The alarm page: 20 records of the parameter that crossed its limit, its value, state and limit.
class TFrameOmb850_Alarm : public TFrameOmbrel850Page {
    Q_OBJECT

public:
    explicit TFrameOmb850_Alarm(const TOmbrel850PageOwner& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;
    QColor CellColour(const QTreeWidget* list, int column, const QString& text) const override;

    void ButtonClearAlarmClick();

    QTreeWidget* ListViewAlarm = nullptr;
    QLabel* LabelAlarmPointer = nullptr;
    QPushButton* ButtonClearAlarm = nullptr;
    QPushButton* ButtonSave = nullptr;

private:
    void ShowRecord(std::uint16_t, const QList<std::uint16_t>& w);
};

// The system event page: the newest 20 events after every newest-record reply, or on request all
// 100 records once, which Stop cuts short.
class TFrameOmb850_Event : public TFrameOmbrel850Page {
    Q_OBJECT

public:
    explicit TFrameOmb850_Event(const TOmbrel850PageOwner& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void ShowWriteReply(std::uint16_t start) override;
    void UpdatePageEnabling(bool running) override;
    QColor CellColour(const QTreeWidget* list, int column, const QString& text) const override;

    void ButtonClearEventClick();
    // The user's click (byUser) arms an "All Records" read; a newest-record reply (not byUser)
    // queues the records of the chosen mode.
    void ButtonReadEventClick(bool byUser);
    void StopReadingClick();

    // The text of an event code ("" for a code without one).
    static QString EventText(int code);
    // The event page's own record requests: the selector write or the record read.
    static bool IsEventRecordRequest(const QString& request);

    QTreeWidget* ListViewEvent = nullptr;
    QLabel* LabelAlarmPointer = nullptr;
    QPushButton* ButtonClearEvent = nullptr;
    QPushButton* ButtonSave = nullptr;
    QRadioButton* RadioNewest20 = nullptr;
    QRadioButton* RadioAllRecords = nullptr;
    QPushButton* ButtonReadEvent = nullptr;
    QPushButton* StopReading = nullptr;

    int NewestRecordNumber = 0;
    int NextRowNumber = 0;
    int FirstRecordIndex = 0;

private:
    void ShowPointer(std::uint16_t, const QList<std::uint16_t>& w);
    void ShowRecord(std::uint16_t, const QList<std::uint16_t>& w);
    void EnableReadControls(bool enabled);
};
