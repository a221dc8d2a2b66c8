#pragma once

// The serial polling master: the timed query loop of TSmPollingCore over our serial port.

#include "SmPollingCore.h"
#include "SmSerialPort.h"

#include <QString>

#include <cstdint>

class TSmPolling : public TSmPollingCore {
    Q_OBJECT
public:
    explicit TSmPolling(QObject* parent = nullptr);
    ~TSmPolling() override;

    // Opens the port of PortNum; false (and PortOpen false) when it cannot be opened.
    virtual bool Open();
    // Aborts querying and closes the port.
    virtual void Close();

    std::uint16_t GetPortNum() const { return PortNum; }
    // A different number closes the port first; the same number leaves it open.
    void SetPortNum(std::uint16_t Value);
    // The port name the program shows: "COM" n.
    QString PortName() const { return QStringLiteral("COM%1").arg(PortNum); }
    // Port number -> device path (section [SerialPorts] of Logrift.ini), passed in by the connection.
    void SetPortPaths(const TPortPathMap& Paths) { PortPaths = Paths; }
    const TPortPathMap& GetPortPaths() const { return PortPaths; }
    // Why the last Open failed, for the caller's message.
    QString OpenError() const { return Comm->LastError; }

    int GetBaudrate() const { return Comm->GetBaudRate(); }
    void SetBaudrate(int Value)
    {
        Comm->SetBaudRate(Value);
        ForgetTurnLength();
    }
    // 5, 6, 7 or 8; any other value sets 8.
    std::uint16_t GetDataBits() const;
    void SetDataBits(std::uint16_t Value) { Comm->SetByteSize(Value); }
    TParity GetParity() const { return Comm->GetParity(); }
    virtual void SetParity(TParity Value);
    TStopBits GetStopBits() const { return Comm->GetStopBits(); }
    void SetStopBits(TStopBits Value) { Comm->SetStopBits(Value); }
    bool GetRtsCtsFlow() const { return Comm->GetRtsCtsFlow(); }
    void SetRtsCtsFlow(bool Value) { Comm->SetRtsCtsFlow(Value); }

    bool PortOpen = false;
    TSmSerialPort* Comm = nullptr;

    // The port's receive-error event, with the line-error flags (CE_...).
    virtual void CommReceiveError(unsigned EventMask);
    // The port hung up and was closed: the exchange in flight fails, and every exchange from now
    // on tries to open the port again (the adapter may have come back).
    virtual void CommRequestHangup();

    bool PortLost = false; // closed by a hang-up, not by Close

protected:
    bool TransportOpen() const override { return PortOpen; }
    bool TransportWrite(const QByteArray& Frame) override { return Comm->WriteCommData(Frame); }
    bool BeforeQuery() override;

private:
    std::uint16_t PortNum = 4;
    TPortPathMap PortPaths;
};
