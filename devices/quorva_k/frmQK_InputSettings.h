#pragma once

#include "frmQuorvaKPage.h"

#include <vector>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// The program-side input pages "Pulse Input" (28) and "Analog Input" (29): a name, category, unit
// and ratio (and for analog inputs an offset) per input, kept in the logic form and the
// device-settings file and used for the log columns; nothing of it is sent to the meter.
// Read-only when data logging runs at the page's creation. "Apply" checks every number before it
// stores anything.
class TFrameQKInputSettingsPage : public TFrameQuorvaKPage {
    Q_OBJECT

public:
    void LoadSettings() override;
    void StoreSettings() override;

    void FillCategoryLists();
    void LockWhileLogging();
    void ButtonUpdateClick();
    void ButtonAdvancedClick();

    QPushButton* ButtonAdvanced = nullptr;
    QPushButton* ButtonUpdate = nullptr;

protected:
    enum class TKind { Pulse, Analog };
    struct TRow {
        QString Id; // "111", "AI" inputs "311"
        QLabel* Type = nullptr; // pulse inputs only
        QLineEdit* Name = nullptr;
        QComboBox* Category = nullptr;
        QComboBox* Unit = nullptr;
        QLineEdit* Ratio = nullptr;
        QLineEdit* Offset = nullptr; // analog inputs only
    };

    TFrameQKInputSettingsPage(const TQuorvaKPageOwner& owner, TKind kind);
    // Enables a row's editing controls, greyed when off (and never while locked for logging).
    void SetRowEnabled(TRow& row, bool enabled);

    TKind Kind;
    std::vector<TRow> Rows;
    QGridLayout* Grid = nullptr;
    bool Locked = false;

private:
    // Checks every ratio and offset, then stores; false (one message, nothing stored) when a text is
    // no number.
    bool StorePage();
};

class TFrameQK_PulseInputSettings : public TFrameQKInputSettingsPage {
    Q_OBJECT

public:
    explicit TFrameQK_PulseInputSettings(const TQuorvaKPageOwner& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdateModuleDependents() override;
    void ButtonResetDICountersClick();

    QComboBox* ComboDIModule = nullptr;
    QPushButton* ButtonResetDICounters = nullptr;

private:
    void ShowDITypes(std::uint16_t start, const QList<std::uint16_t>& words);
    // Counters of present modules stay editable, once the meter has told the DI types.
    void UpdateRows();
    bool TypesKnown = false;
};

class TFrameQK_AnalogInputSettings : public TFrameQKInputSettingsPage {
    Q_OBJECT

public:
    explicit TFrameQK_AnalogInputSettings(const TQuorvaKPageOwner& owner);

    void UpdateModuleDependents() override;
};
