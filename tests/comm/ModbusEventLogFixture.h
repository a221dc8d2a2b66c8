#pragma once

// Writes the reply events of a Modbus master into a list of texts, one line per event, so that
// a test compares everything a master raised in one check.

#include "SmModbusEvents.h"

#include <QStringList>

#include <cstdint>
#include <functional>

// "1234 ABCD": register values as four upper-case hex digits each.
QString ModbusWords(const QVector<std::uint16_t>& Words);
// "1011": one digit per coil or input.
QString ModbusBits(const QVector<bool>& Bits);

// Binds the response, exception, error and after-response events of Master to Log:
// "F03 <slave> <start> <words>", "F05 <slave> <start> <hex value>", "F10 <slave> <start> <count>",
// "FEx <slave> <function> <code>", "Ex <slave> <code>", "error <ErrorKind>" and "after".
// AfterResponse, when given, runs after "after" is logged. ErrorKind is the master's own field.
void LogModbusEvents(
    TSmModbusEvents& Master, const std::uint8_t& ErrorKind, QStringList& Log, std::function<void()> AfterResponse = {});
