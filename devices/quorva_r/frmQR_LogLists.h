#pragma once

#include "frmQuorvaRPage.h"

class QPushButton;
class TWrapRow;
class QTreeWidget;

// The meter's alarm and SOE logs and its present and prior max/min values: fixed-row lists that
// the page's cyclic reads keep current, saved to a file with "Save".
class TFrameQR_LogList : public TFrameQuorvaRPage {
    Q_OBJECT

public:
    QTreeWidget* List = nullptr;
    QPushButton* ButtonSave = nullptr;

protected:
    TFrameQR_LogList(const TQuorvaRPageOwner& owner, const QString& name, const QString& listName,
        const QList<std::pair<const char*, int>>& columns, const QStringList& rows);
    // Sets the cells of row `row` from cell 0 on (a cell is written only when its text changes).
    void SetRow(int row, const QStringList& cells);

    // The row of buttons above the list.
    TWrapRow* Buttons = nullptr;
};

// "Alarm Log" (page 38): sixteen alarm records.
class TFrameQR_Alarm : public TFrameQR_LogList {
    Q_OBJECT

public:
    explicit TFrameQR_Alarm(const TQuorvaRPageOwner& owner);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    QColor CellColour(const QTreeWidget* list, int column, const QString& text) const override;
};

// "SOE Log" (page 37): twenty records of the four digital inputs.
class TFrameQR_SOE : public TFrameQR_LogList {
    Q_OBJECT

public:
    explicit TFrameQR_SOE(const TQuorvaRPageOwner& owner);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    QColor CellColour(const QTreeWidget* list, int column, const QString& text) const override;
};

// "Max and Min" > "Current" (page 30) and "Prior" (page 31): 25 channels, their maxima and minima
// with time stamps. The present period's page can reset them.
class TFrameQR_MaxMin : public TFrameQR_LogList {
    Q_OBJECT

public:
    explicit TFrameQR_MaxMin(const TQuorvaRPageOwner& owner, bool prior = false);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;
    void ButtonClearMaxMinClick();

    QPushButton* ButtonClearMaxMin = nullptr;

private:
    bool Prior;
};

class TFrameQR_LastMaxMin : public TFrameQR_MaxMin {
    Q_OBJECT

public:
    explicit TFrameQR_LastMaxMin(const TQuorvaRPageOwner& owner)
        : TFrameQR_MaxMin(owner, true)
    {
    }
};
