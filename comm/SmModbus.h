#pragma once

// The serial Modbus RTU master: builds each request from the hex-text command of OnQueryData,
// runs it through the polling loop, checks the reply and raises one event per outcome.

#include "SmModbusEvents.h"
#include "SmModbusRequest.h"
#include "SmPolling.h"

#include <cstdint>

enum TTransmissionMode { tmRtu, tmAscii };
enum TAsciiMode { amLowerCase, amUpperCase };

class TSmModbus : public TSmPolling, public TSmModbusEvents {
    Q_OBJECT
public:
    explicit TSmModbus(QObject* parent = nullptr);
    ~TSmModbus() override;

    TProtocolVersion GetProtocolVersion() const { return ProtocolVersion; }
    // Also switches the port's parity checking (on only under the newer rules with a parity bit).
    void SetProtocolVersion(TProtocolVersion Value);
    void SetParity(TParity Value) override;

    void CommReceiveError(unsigned EventMask) override;

    // Only RTU framing is built; Mode, EndCheck and AsciiOutput are kept for the settings.
    TTransmissionMode Mode = tmRtu;
    bool EndCheck = true;
    TAsciiMode AsciiOutput = amUpperCase;

    // The request in progress (see ParseRequestText).
    QByteArray RequestFrame;
    int RequestLen = 0;
    int ReplyLen = 0;
    int ExceptionLen = 0;

    // The outcome of the last exchange.
    QByteArray RxFrame;
    QByteArray Reply;
    std::uint8_t ErrorKind = ekNone;
    int ExceptionCode = -1;
    bool LineError = false;

protected:
    void BuildQuery() override;
    void CheckFrameComplete(bool Initial) override;
    void ProcessResponse() override;
    void UpdateSendTime() override;
    void UpdateFrameGap() override;
    int ReceiveLimit() const override;

private:
    bool ExtractReply();
    bool ExceptionReplyArrived() const;
    bool OwnFrameArrived() const;
    bool LineTimingApplies() const;
    void UpdateParityCheck();

    TProtocolVersion ProtocolVersion = pvGB19582_2008;
};
