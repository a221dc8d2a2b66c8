#pragma once

#include "frmQuorvaKSettingsPage.h"

class QListWidget;
class QPushButton;

// The custom read page (page 34, from firmware "3.53"): which registers, 64 bytes in all, the
// meter maps into its custom read block. It works like the data-log settings pages: a category,
// its catalogue, the chosen items and the space left. The controls mirror the logic form's
// CustomReadSettings and CustomReadItems.
class TFrameQKN_CustomReadSettings : public TFrameQuorvaKSettingsPage {
    Q_OBJECT

public:
    explicit TFrameQKN_CustomReadSettings(const TQuorvaKPageOwner& owner);

    void LoadSettings() override;
    void StoreSettings() override;

    void ComboDataTypeChange();
    void ButtonAddClick();
    void ButtonRemoveClick();
    void ButtonClearAllClick();
    void ButtonUpdateClick();

    QComboBox* ComboDataType = nullptr;
    QListWidget* ListData = nullptr;
    QPushButton* ButtonAdd = nullptr;
    QPushButton* ButtonRemove = nullptr;
    QPushButton* ButtonClearAll = nullptr;
    QListWidget* ListDataSet = nullptr;
    QLineEdit* EditBytesUsed = nullptr;
    QLineEdit* EditBytesRemaining = nullptr;
    QPushButton* ButtonUpdate = nullptr;

    // Bytes the chosen items take, and what is left of 64; rebuilt by every load.
    int ItemBytes = 0;
    int BytesLeft = 64;

private:
    void ShowCounters();
};
