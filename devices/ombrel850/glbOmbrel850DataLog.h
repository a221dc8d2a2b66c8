#pragma once

#include "DeviceExchange.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <span>

struct TOmbrel850Fields;
struct TOmbrel850DataLogSettings;

// The Ombrel 850's data-log item catalogue: which registers its three data logs can record, in 13
// data types, and what each is called. One register-to-name routine (DataLogRegisterName) defines
// the catalogue; the lists, the reverse search and the word widths are built on it, so an item's
// entry name, its register and its place in every list always agree. Free functions of the model
// index: model index 0 measures power only and names a reduced set.
namespace Ombrel850 {

inline constexpr int DataLogTypeCount = 13;

// The data-type captions of the settings pages, in type order ("Real-Time Metering(Incoming)" ...).
QString DataLogTypeCaption(int type);
// The source code of a data type ("R1" .. "H2") and whether its entries say " (Incoming)".
QString DataLogTypeCode(int type);
bool DataLogTypeIncoming(int type);
// The entry name of a parameter name of a data type: code, "> ", name and " (Incoming)" where due.
QString DataLogTypeEntryName(int type, const QString& name);
// The name of a register ("" for one that is not loggable, or the second register of a two-register
// item); with `withSource` the entry name: the type's code, "> ", the name and, for the incoming
// types, " (Incoming)".
QString DataLogRegisterName(int modelIndex, std::uint16_t reg, bool withSource);
inline QString DataLogEntryName(int modelIndex, std::uint16_t reg)
{
    return DataLogRegisterName(modelIndex, reg, true);
}
// The names (without source) of a data type 0-12 in register order. False, and `items` unchanged,
// for another type.
bool FillDataLogParameterList(int modelIndex, int type, QStringList& items);
// The register of an entry name, or of an item-list entry ("2000: R1> Frequency (Incoming)");
// 0 when the text names no register of the catalogue.
std::uint16_t DataLogNameToRegister(int modelIndex, const QString& text);
// 1 for the harmonic groups (one register per item), else 2.
int RegisterWordCount(int modelIndex, std::uint16_t reg);

// An item list as the settings file keeps it: each entry followed by ";".
QString ItemListToText(const QStringList& items);
// The pieces of `text` that end with ";" (text after the last ";" is dropped).
QStringList TextToItemList(const QString& text);

// The settings blocks of log 1-3: header (2 registers), register list (117) and timing (8 read, 7
// written), 0xC0 registers apart.
std::uint16_t DataLogHeaderRegister(int log);
std::uint16_t DataLogListRegister(int log);
std::uint16_t DataLogTimingRegister(int log);

// Decoders of log 1-3's blocks into the fields. The header names the log whose list comes next.
// A timing block with an impossible time throws EConvertError after the fields before it changed.
void DecodeDataLogHeader(TOmbrel850Fields& f, int log, std::span<const std::uint16_t> w);
void DecodeDataLogList(TOmbrel850Fields& f, int modelIndex, int log, std::span<const std::uint16_t> w);
void DecodeDataLogTiming(TOmbrel850Fields& f, int log, std::span<const std::uint16_t> w);

// The entries of a register list as the page lists them: of its first `count` words, each that
// begins a named item of the model.
QStringList DataLogItemEntries(int modelIndex, std::span<const std::uint16_t> w, int count);
// The item registers of the entries in list order (one for a harmonic item, two for any other; an
// entry the model does not name is left out), then zeros to the list block's 117 words.
QList<std::uint16_t> DataLogListWords(int modelIndex, const QStringList& items);
// The rebase row (see TDeviceExchange::ShownAs) of log 1-3's list block for a meter whose header
// held `count` item registers when the list was read: the meter's words as the page lists them
// and the builder writes them.
TDeviceExchange::TFieldBits DataLogListShown(int modelIndex, int count);

// The write of one log's settings: header, register list, timing, then their read-backs. Every
// field is converted and checked before a request is laid out (the meter erases its logs when it
// takes the header): a value outside its field's domain (DataLogDomains) throws ESettingsFieldError
// naming the field, a date the meter cannot hold throws EConvertError. RegistersWrong: the item list holds
// another number of registers than the settings say, and nothing is to be written.
struct TOmbrel850DataLogWrite {
    bool RegistersWrong = false;
    QStringList Requests;
    double StartTime = 0; // with the scheduled hour and minute in scheduled mode
};
TOmbrel850DataLogWrite BuildOmbrel850DataLogWrite(
    const TOmbrel850DataLogSettings& s, const QStringList& items, int log, int modelIndex);

// What the value texts of a record depend on.
struct TOmbrel850LogValueFormat {
    int ModelIndex = 1;
    int PowerDecimals = 3;
    std::array<bool, 18> DiIsState {}; // a state input has no counter to show
    std::array<QString, 18> DiCounterUnit;
};
// The grid text of one item of a record by its register; `words` holds the item's words (one for
// the harmonic groups, two for the others, the first the high half). Empty for a register the
// grid shows nothing of, and when `words` is too short.
QString FormatLogItemValue(std::uint16_t reg, std::span<const std::uint16_t> words, const TOmbrel850LogValueFormat& f);

// Days since 1899-12-30 (the fraction the time of day), and back.
double DataLogDays(const QDate& date, const QTime& time = QTime(0, 0));
QDateTime DataLogDateTime(double days);

} // namespace Ombrel850
