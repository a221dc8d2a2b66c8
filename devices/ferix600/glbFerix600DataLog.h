#pragma once

#include "glbDataLogRecord.h"

#include "glbDataLogWindow.h"

#include <QString>

#include <cstdint>
#include <span>

// The record log of the 640 group: the channels it may log, its records' layout and the requests of
// a read.

// ---- Log channels ----

int LogChannelCount();
std::uint16_t LogChannelRegister(int index);
QString LogChannelEntry(std::uint16_t reg);
QString LogChannelCaption(std::uint16_t reg);
std::uint16_t LogChannelEntryRegister(const QString& entry);
QString FormatLogChannelValue(std::uint16_t reg, std::uint16_t high, std::uint16_t low);
// The layout of a record-log record of the channel registers the meter lists (two a channel):
// the record number and time columns (the time's three words lead the record), then a column per
// channel, a channel the program does not name titled by its register.
TDataLogRecordLayout Ferix600DataLogLayout(std::span<const std::uint16_t> channelRegisters);

// ---- Record log (640 group) ----

inline constexpr const char* DataLogStatusRead = "01,03,07,00,00,10";
inline constexpr const char* DataLogSettingsRead = "01,03,05,00,00,25";
inline constexpr const char* DataLogWindowRead = "01,03,06,00,00,7C";
inline constexpr const char* DataLogClearWrite = "01,10,01,29,00,01,02,00,AA";
// The words a read window holds after its 4 head words.
inline constexpr int DataLogWindowWords = 120;
// A window that does not start at the record asked for is asked again at most this often.
inline constexpr int DataLogMaxRetries = 3;

// The write at 0x0600 that chooses the first record of the next window.
QString DataLogReadRequest(std::int64_t start, int recordsPerWindow);
// Records a read mode asks for: 50, 1000 or 64000.
int DataLogReadAmount(int mode);
// Whether a command belongs to a record-log read (window request, window, status or channel read).
bool IsDataLogReadCommand(const QString& command);
// "Remaining hh:mm:ss": DataLogRemainingText of glbDataLogWindow.
