#pragma once

#include "DeviceHost.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TModbusDevice;

// Counts the device forms among the MDI children into the four totals (what the main window's
// error summary keeps as its DeviceTotals).
TDeviceTotals CountDeviceTotals();

// The Device Manager: one row per device form with its connection, address, description, logging
// state, communication status and counters; the totals; "Reset Counters"; the Device Properties
// dialog for a device; bringing a device window to the front. While it is shown it is the open
// Device Manager (Shown()), whose rows the main window refreshes after every request handed out.
class TFormDeviceManager : public QDialog {
    Q_OBJECT

public:
    explicit TFormDeviceManager(QWidget* parent = nullptr);
    ~TFormDeviceManager() override;

    // The Device Manager on show, or nullptr.
    static TFormDeviceManager* Shown();
    // The row of `device` in the Device Manager on show, refreshed; nothing without one or for a
    // device no form hosts.
    static void RefreshShownRow(TModbusDevice& device);

    void FormShow();
    void RefreshDeviceRow(QWidget* form);
    void RefreshDeviceTotals();
    void ButtonResetClick();
    void ButtonPropertiesClick();
    void ButtonSelectClick();
    // The form "Select Window" chose (nullptr when none was, or it is gone).
    QWidget* SelectedForm() const { return Selected; }
    // Brings a device form's window to the front, active and with the focus: a parked or
    // minimised one comes back as from its icon.
    static void BringForward(QWidget* form);
    void ListViewMetersDblClick();
    void ListViewMetersSelectItem(QTreeWidgetItem* item, bool selected);
    // The font colour of a cell (an invalid colour: the default).
    static QColor ListViewMetersCustomDrawSubItem(const QTreeWidgetItem* item, int column);

    // The device form of a row, or nullptr.
    QWidget* RowForm(int row) const;

    QTreeWidget* ListViewMeters = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* LabelDevTotalNum = nullptr;
    QLabel* LabelLoggingEnabled = nullptr;
    QLabel* LabelLoggingEnabledNum = nullptr;
    QLabel* LabelCommNorm = nullptr;
    QLabel* LabelCommNormNum = nullptr;
    QLabel* LabelCommFail = nullptr;
    QLabel* LabelCommFailNum = nullptr;
    QLabel* LabelLogFail = nullptr;
    QLabel* LabelLogFailNum = nullptr;
    QPushButton* ButtonReset = nullptr;
    QPushButton* ButtonProperties = nullptr;
    QPushButton* ButtonSelect = nullptr;
    QPushButton* ButtonCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void SetCell(QTreeWidgetItem* item, int column, const QString& text);
    void FillIdentityColumns(QTreeWidgetItem* item, QWidget* form);
    void FillStatusColumns(QTreeWidgetItem* item, QWidget* form);

    // The form of each row, in row order: a row keeps its device even when other windows have none.
    QList<QPointer<QWidget>> Forms;
    QPointer<QWidget> Selected;
};
