#pragma once

// One connection (a serial line or a network host): its two masters, the devices attached to it,
// the choice of the next request over those devices, the routing of replies back to the device
// that was served, and starting, stopping and checking the connection. It is never shown.

#include "DeviceBackoff.h"
#include "DeviceConnection.h"
#include "ModbusDevice.h"
#include "SmModbus.h"
#include "SmModbusTcp.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

#include <cstdint>
#include <vector>

class TModbusDevice;

class TFormPModbus : public QObject, public TDeviceConnection, public TDeviceSchedule {
    Q_OBJECT
public:
    explicit TFormPModbus(QObject* parent = nullptr);
    ~TFormPModbus() override;

    // TDeviceConnection.
    QString Name() const override { return ConnectionName; }
    bool IsNetworkConnection() const override { return IsNetwork; }
    bool IsRunning() const override { return Running && !Stopping; }
    void ResetNetworkLink() override;
    int QueryIntervalMs() const override;

    // Control.
    bool StartPolling();
    bool StopPolling();
    void QueueAllDeviceReads();
    void ResetAllDeviceQueues();
    void RefreshDeviceCaptions();
    void AttachDevice(TModbusDevice* Form);
    void DetachDevice(TModbusDevice* Form);
    void DetachAllDevices();
    bool CheckUniqueAddresses() const;
    bool IsAddressFree(std::uint8_t Address, const TModbusDevice* Form) const;
    bool CheckLoggingCapacity() const;
    bool IsPortOpen() const;
    bool IsPortOpenWithDevices() const { return IsPortOpen() && !Devices.isEmpty(); }
    bool IsRunningWithDevices() const { return IsPortOpenWithDevices() && IsRunning(); }
    bool IsLoggingConnection() const;

    // The device whose form is the main window's active MDI child becomes the active device.
    void DeviceFormActivate();

    // Turns not woken for (see TSmPollingCore::BringToNow): the turns that have passed are taken
    // before anything may give a device work. TDeviceSchedule.
    void DeviceGotWork() override { BringScheduleToNow(); }
    // A device's window became the active one (TDeviceSchedule): DeviceFormActivate.
    void DeviceActivated() override { DeviceFormActivate(); }
    // A device is going (TDeviceSchedule): it is forgotten, and nothing of it is touched.
    void DeviceGone(TModbusDevice& device) override;
    void BringScheduleToNow();
    // How many turns after the one just chosen (which sends nothing) would send nothing and change
    // nothing: every device's priority turn idle, nothing sat out or backed off, no caption to
    // rebuild, no traffic text to clear, and each device whose background turn comes next idle
    // (BackgroundIdle); a device waiting out its back-off counts as idle until its wait ends, which
    // `DueInMs` gives (-1: nothing due without an event). Those turns are not woken for. 0 when none
    // is certain. `FromNextTurn`: asked at the end of an exchange that sent a request, counting from
    // the turn after it (no back-off at all then).
    long IdleTurnsAhead(std::int64_t& DueInMs, bool FromNextTurn = false);
    // `Count` such turns have passed: the request choice stands where they left it.
    void IdleTurnsPassed(long Count);
    // A turn begins: nothing sent, routed or failed yet.
    void ClearExchangeFlags();

    // Handlers of both masters' events.
    void ModbusRtuQueryData(QObject* Sender, QString& FmtData);
    void ModbusRtuSendData(QObject* Sender, const QByteArray& Data);
    void ModbusRtuRecvData(QObject* Sender, const QByteArray& Data);
    void ModbusRtuF01Response(
        QObject* Sender, std::uint8_t Slave, std::uint16_t StartAddr, const QVector<bool>& Values);
    void ModbusRtuF02Response(
        QObject* Sender, std::uint8_t Slave, std::uint16_t StartAddr, const QVector<bool>& Values);
    void ModbusRtuF03Response(
        QObject* Sender, std::uint8_t Slave, std::uint16_t StartAddr, const QVector<std::uint16_t>& Values);
    void ModbusRtuF10Response(QObject* Sender, std::uint8_t Slave, std::uint16_t StartAddr, std::uint16_t DataCount);
    void ModbusRtuFExResponse(QObject* Sender, std::uint8_t Slave, std::uint8_t FuncCode, int AExceptionCode);
    void ModbusRtuResponseError(QObject* Sender);
    void ModbusRtuAfterResponse(QObject* Sender);
    void ModbusRtuQueryFinish(QObject* Sender);

    TSmModbus* ModbusRtu = nullptr;
    TSmModbusTcp* ModbusTcp = nullptr;

    int RoundRobinIndex = -1;
    TModbusDevice* CurrentDevice = nullptr;
    QString SavedCaption;
    QString ConnectionName;
    bool IsNetwork = false;
    TModbusDevice* ActiveDevice = nullptr;
    QList<TModbusDevice*> Devices;
    bool Running = false;
    bool Stopping = false;

private:
    void Advance();
    bool IsActiveChild(TModbusDevice* device) const;
    bool SittingOut(TModbusDevice* device) const { return !SitOut.isEmpty() && SitOut.value(device) > 0; }
    void HoldBack(TModbusDevice* device);
    // Polling started or ended, or the device list changed: tells the host.
    void NoteStateChanged();
    void ForgetDevice(TModbusDevice* device);
    // Gives every attached device its byte in PriorityMarks again (all "may have work").
    void ResetPriorityMarks();
    // The device at `index` has told us it has no priority work.
    bool PriorityIdle(int index) const { return PriorityMarks[static_cast<std::size_t>(index)] != 0; }
    void ClearTrafficTexts();
    void UpdateErrorSummary();
    void RouteDone(bool delivered);
    // Whether a reply from Slave belongs to the device served (counted as routed either way);
    // AlsoFrom254: register replies of a device that answers from address 254 count as its own.
    bool RouteToCurrent(std::uint8_t Slave, bool AlsoFrom254 = false);

    // Back-off of devices that keep timing out (with one device on the line nobody needs the turns).
    bool BackoffApplies() const { return Devices.size() > 1; }
    // The device's wait holds at `now`: it backs off among others, or its refused attempt is paced.
    bool Waiting(const TDeviceBackoff& state, std::uint32_t now) const { return state.Waiting(now, BackoffApplies()); }
    // Books the exchange in the device's back-off; true when it makes a run of time-outs after
    // which the meter is to identify itself again.
    bool NoteExchangeOutcome(TModbusDevice* device);

    // Fairness: a device that keeps asking for the same priority request (a silent meter's
    // identification, a retry) sits out this many choices so that every other device gets a turn.
    QHash<TModbusDevice*, int> SitOut;
    QHash<TModbusDevice*, QString> LastPriorityRequest;
    QHash<TModbusDevice*, TDeviceBackoff> Backoffs;
    // One byte per device, in the order of Devices (see TModbusDevice::NotePriorityIdle).
    std::vector<std::uint8_t> PriorityMarks;
    // The exchange in progress: whether a request went out, came from the priority pass, and what
    // the routing made of its reply.
    bool ExchangeSent = false;
    std::uint8_t ExchangeSlave = 0; // the slave address the request went to
    bool ExchangeFromPriority = false;
    bool ExchangeRouted = false;
    bool ExchangeFailed = false;
    bool ExchangeTimedOut = false; // nothing was received
    // How the turns not woken for move the choice: each to the next device (every window refreshed),
    // each to the active device, or none (only priority turns, or no device eligible).
    enum class TCoastStep { Stay, Next, ToActive };
    TCoastStep CoastStep = TCoastStep::Stay;
    int CoastActiveIndex = -1;
    const TModbusDevice* Going = nullptr; // a device being forgotten, perhaps mid-destruction
    bool ExchangeRefused = false; // an exception reply left the request unanswered (or said no meter answered)
    std::uint32_t ExchangeStart = 0; // Clock ticks when the request was chosen
    // The device served was freed during the exchange: its end is not a reason to stop.
    bool CurrentDeviceGone = false;
};

// Every connection object, in the order of the connection list. The connection manager creates,
// configures and frees them; this list never owns them.
extern QList<TFormPModbus*> Connections;

// Some connection is polling.
bool AnyConnectionRunning();
// The error shown when a connection cannot carry its logging reads in time.
QString LoggingCapacityMessage(const QString& connectionName);
// Checks every connection's logging load; at the first one that fails, shows the capacity message
// (caption "Error") and returns false.
bool CheckAllLoggingCapacity();
// Every connection's turns not woken for are brought to now: the options or the logging run that
// decide which turns send something are about to change.
void BringSchedulesToNow();
