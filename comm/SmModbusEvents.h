#pragma once

// Reply events, reply checks and reply decoding shared by the serial and the network Modbus
// masters. Both work on the reply in its RTU shape without CRC: slave address (unit id),
// function code, data. The network master strips its 6 header bytes before calling these.

#include "SmModbusRequest.h"
#include "SmPollingCore.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <cstdint>
#include <functional>

// One file record of functions 14 and 15.
struct TFileSubResp {
    std::uint8_t RefType = 0;
    std::uint16_t FileNumber = 0;
    std::uint16_t RecordNumber = 0;
    QVector<std::uint16_t> RecordData;
    std::uint16_t RecordLength = 0; // number of words
};

using TQueryDataEvent = std::function<void(QObject* Sender, QString& FmtData)>;
using TF02ResponseEvent
    = std::function<void(QObject* Sender, std::uint8_t Slave, std::uint16_t StartAddr, const QVector<bool>& Values)>;
using TF03ResponseEvent = std::function<void(
    QObject* Sender, std::uint8_t Slave, std::uint16_t StartAddr, const QVector<std::uint16_t>& Values)>;
using TF05ResponseEvent
    = std::function<void(QObject* Sender, std::uint8_t Slave, std::uint16_t StartAddr, std::uint16_t Value)>;
using TF10ResponseEvent
    = std::function<void(QObject* Sender, std::uint8_t Slave, std::uint16_t StartAddr, std::uint16_t DataCount)>;
using TF14ResponseEvent
    = std::function<void(QObject* Sender, std::uint8_t Slave, const QVector<TFileSubResp>& SubResps)>;
using TF28ResponseEvent
    = std::function<void(QObject* Sender, std::uint8_t Slave, std::uint16_t StartAddr, const QByteArray& Values)>;
using TFC3ResponseEvent = std::function<void(QObject* Sender, std::uint8_t Slave, std::uint16_t DevStatus,
    std::uint16_t RTDLength, const QVector<std::uint16_t>& Values)>;
using TFC4ResponseEvent = std::function<void(QObject* Sender, std::uint8_t Slave, std::uint16_t DevStatus)>;
using TExceptionResponseEvent = std::function<void(QObject* Sender, std::uint8_t Slave, int AExceptionCode)>;
using TFExResponseEvent
    = std::function<void(QObject* Sender, std::uint8_t Slave, std::uint8_t FuncCode, int AExceptionCode)>;

// Failure kinds of an exchange (ErrorKind).
enum : std::uint8_t {
    ekNone = 0,
    ekNoReply = 1, // nothing (or, under the old rules, too little) received
    ekDamaged = 2, // damaged or incomplete
    ekNotAnswer = 3, // not the answer to the request
    ekException = 4, // Modbus exception reply
};

// The published events of a Modbus master. Unassigned events are skipped.
struct TSmModbusEvents {
    TQueryDataEvent OnQueryData;
    TNotifyEvent OnResponseError;
    TF02ResponseEvent OnF01Response;
    TF02ResponseEvent OnF02Response;
    TF03ResponseEvent OnF03Response;
    TF03ResponseEvent OnF04Response;
    TF05ResponseEvent OnF05Response;
    TF05ResponseEvent OnF06Response;
    TF10ResponseEvent OnF0FResponse;
    TF10ResponseEvent OnF10Response;
    TF14ResponseEvent OnF14Response;
    TF14ResponseEvent OnF15Response;
    TF28ResponseEvent OnF28Response;
    TF10ResponseEvent OnF29Response;
    TF03ResponseEvent OnF83Response;
    TF05ResponseEvent OnF85Response;
    TNotifyEvent OnF91Response;
    TF10ResponseEvent OnFB0Response;
    TF10ResponseEvent OnF6AResponse;
    TFC3ResponseEvent OnFC3Response;
    TFC4ResponseEvent OnFC4Response;
    TNotifyEvent OnAfterResponse;
    TExceptionResponseEvent OnExceptionResponse;
    TFExResponseEvent OnFExResponse;

    // The request text of a turn: the owner's choice (OnQueryData), or the null query for a turn already
    // known to send nothing, whose choice is not asked again.
    QString QueryText(QObject* Sender, bool NullTurn) const;
    // OnFExResponse when assigned, else OnExceptionResponse.
    void RaiseException(QObject* Sender, std::uint8_t Slave, std::uint8_t FuncCode, int AExceptionCode) const;
    // Decodes a checked reply R to request Q and raises the event of Q's function code, when the
    // rule set has one for it. Returns whether an event was due (assigned or not).
    bool DispatchReply(QObject* Sender, const QByteArray& Q, const QByteArray& R, TProtocolVersion Version) const;
    void RaiseResponseError(QObject* Sender) const;
    void RaiseAfterResponse(QObject* Sender) const;
};

// Checks reply R (without CRC) against request Q. Under the newer rules an exception reply fails
// with ExceptionCode set to its code; otherwise ExceptionCode is left alone. A reply too short for
// what its function carries fails as well.
bool CheckModbusReply(const QByteArray& Q, const QByteArray& R, TProtocolVersion Version, int& ExceptionCode);
