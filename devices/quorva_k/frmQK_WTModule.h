#pragma once

#include "frmQuorvaKSettingsPage.h"

#include <array>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QTreeWidget;

// The wireless temperature page (page 40, from firmware "A.01"): the QEM-RT module's identity, its
// 18 sensors, the sensor commands sent one memo line (sensor MAC) after another, and the module's
// three settings. A batch of connect, disconnect or delete commands runs from the memo: each result
// that settles a sensor sends the next line, and a command without a settling result is sent again
// after 20 s. Only a batch the user confirmed (password gate and question, once) goes on by itself;
// the batch lives in the page and ends when the page goes.
class TFrameQK_WTModule : public TFrameQuorvaKSettingsPage {
    Q_OBJECT

public:
    explicit TFrameQK_WTModule(const TQuorvaKPageOwner& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;
    void UpdateModuleDependents() override;
    void LoadSettings() override;
    void StoreSettings() override;

    void ButtonStatusClick();
    void ButtonConnectClick();
    void ButtonDisconnectClick();
    void ButtonCancelClick();
    void ButtonDeleteClick();
    void TimerOperatingTimeoutTimer();
    void ButtonSetWTModuleSettingsClick();
    void ListViewWTModuleDblClick();

    QTreeWidget* ListViewWTModule = nullptr;
    QLabel* LabelMACAddressOfModule = nullptr;
    QLabel* LabelPANID = nullptr;
    QLabel* LabelChannelNumber = nullptr;
    QLabel* LabelLocalAddress = nullptr;
    QLabel* LabelNumberOfSensors = nullptr;
    QPushButton* ButtonSave = nullptr;
    QLineEdit* EditUpdateInterval = nullptr;
    QLineEdit* EditAlarmUpdateInterval = nullptr;
    QLineEdit* EditAlarmTemp = nullptr;
    QPushButton* ButtonSetWTModuleSettings = nullptr;
    QPlainTextEdit* MemoMACAddressOfSensors = nullptr;
    QLabel* LabelOperatingStatus = nullptr;
    QLabel* LabelNetworkingStatus = nullptr;
    QLabel* LabelMACAddressOfSensor = nullptr;
    QPushButton* ButtonStatus = nullptr;
    QPushButton* ButtonConnect = nullptr;
    QPushButton* ButtonDisconnect = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QPushButton* ButtonDelete = nullptr;
    QTimer* TimerOperatingTimeout = nullptr;

    // The sensor of the command sent last, until its result settles it.
    QString OperationMac;
    // The last command sent: -1 none, else a TQuorvaKSensorCommand.
    int PendingOperation = -1;
    // No command waits for its result.
    bool OperationDone = true;
    // The user passed the gate for the running connect, disconnect or delete batch.
    bool BatchConfirmed = false;

private:
    void ShowModule(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowSensorCount(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowSensors(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowOperation(std::uint16_t start, const QList<std::uint16_t>& words);
    void FillWirelessSensorRows(int firstRow, const QList<std::uint16_t>& words);

    // Connect, disconnect or delete for the first memo line; `byUser` asks first.
    void SensorCommand(int command, bool byUser);
    // Status or cancel for the first memo line.
    void StatusOrCancel(int command);
    // Drops empty leading memo lines and reads the first one: false (after telling the user when
    // the line is no sensor MAC) when there is nothing to send.
    bool FirstMemoMac(std::array<std::uint8_t, 8>& mac);
    QStringList MemoLines() const;
    QString MemoLine(int index) const;
    void SetMemoLines(const QStringList& lines);
    void Send(const std::array<std::uint8_t, 8>& mac, int command);
    void EndBatch();
    void UpdateButtons();
    QPushButton* CommandButton(int command) const;

    bool Running = false;
    bool ModuleFitted = false;
    // Connect, disconnect and delete wait for the time-out or a settling result.
    bool CommandsHeld = false;
};
