#pragma once

// The network Modbus master: the timed query loop of the serial master over the TCP link, with
// requests framed by the Modbus TCP header (MBAP) and a broken link connected again at the
// start of the next request.

#include "SmCommTcp.h"
#include "SmModbusEvents.h"
#include "SmModbusRequest.h"
#include "SmPollingCore.h"

#include <QString>

#include <cstdint>
#include <functional>

class TSmPollingTcp : public TSmPollingCore {
    Q_OBJECT
public:
    explicit TSmPollingTcp(QObject* parent = nullptr);
    ~TSmPollingTcp() override;

    // Connects and starts the link; false when it cannot (OpenError tells why). The connect may
    // take up to ConnectTimeout while the event loop keeps running.
    virtual bool Open();
    // Opens the link without a connection, marked broken, so that the next request connects as after
    // a lost link (a host that refused the connection at an unattended start is tried again so).
    // False when the link's threads cannot start.
    bool OpenDisconnected();
    // Aborts querying (and a connect under way) and closes the link.
    virtual void Close();
    // The link was lost or reset: the next request connects again (with AutoConnect).
    virtual void MarkLinkBroken();
    // Drops the TCP connection and marks the link broken; the threads keep running.
    void ResetLink();

    QString GetHost() const { return Client->Host(); }
    // A different host or port closes the link first.
    void SetHost(const QString& Value);
    int GetPort() const { return Client->Port(); }
    void SetPort(int Value);
    std::uint32_t GetConnectTimeout() const { return Link->ConnectTimeout; }
    void SetConnectTimeout(std::uint32_t Value) { Link->ConnectTimeout = Value; }

    bool AutoConnect = true;
    bool LinkOpen = false;
    bool LinkBroken = false;
    // The connection was lost (not dropped by ResetLink) and has not been connected again yet.
    bool LinkDropped = false;
    bool NoData = false; // nothing was received in the last exchange
    QString OpenError;

    TSmTcpClient* Client = nullptr;
    TSmCommTcp* Link = nullptr;

protected:
    bool TransportOpen() const override { return LinkOpen; }
    bool TransportWrite(const QByteArray& Frame) override { return Link->Write(Frame); }
    bool BeforeQuery() override;
    bool HoldReceived() override;
    std::vector<TReceived> TakeHeld() override;
    void ReleaseHeld() override { Link->ReleaseHeld(); }

private:
    bool Opening = false;
    bool Reconnecting = false;
};

class TSmModbusTcp : public TSmPollingTcp, public TSmModbusEvents {
    Q_OBJECT
public:
    explicit TSmModbusTcp(QObject* parent = nullptr);
    ~TSmModbusTcp() override;

    // Numbering starts again at 0 with every open.
    bool Open() override;

    // Only the newer rule set is built on the network.
    TProtocolVersion GetProtocolVersion() const { return pvGB19582_2008; }
    void SetProtocolVersion(TProtocolVersion) { }

    bool AutoMsgId = true; // number the requests; else every request carries 0
    int TransactionId = -1;

    // The request in progress: unit id and PDU, and the lengths with the 6 header bytes.
    QByteArray RequestFrame;
    int RequestLen = 0;
    int ReplyLen = 0;
    int ExceptionLen = 0;

    // The outcome of the last exchange.
    QByteArray RxFrame;
    QByteArray Reply; // unit id and PDU
    std::uint8_t ErrorKind = ekNone;
    int ExceptionCode = -1;

protected:
    void BuildQuery() override;
    void CheckFrameComplete(bool Initial) override;
    void ProcessResponse() override;
    int ReceiveLimit() const override;
    int WholeReplyLength() const override;

private:
    bool HeaderMatches();
    bool OwnFrameArrived() const;
};

// A hex-text command as a Modbus TCP request (without the transaction id filled in): false for a
// text the rules refuse. Exposed for the tests and the benchmark.
struct TTcpRequestLengths {
    QByteArray Bytes; // unit id and PDU
    int RequestLen = 0;
    int ReplyLen = 0;
    int ExceptionLen = 0;
    bool Broadcast = false;
};
bool ParseTcpRequestText(const QString& text, TTcpRequestLengths& out);
