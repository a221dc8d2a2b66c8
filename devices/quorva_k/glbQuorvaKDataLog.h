#pragma once

#include "DeviceExchange.h"
#include "QuorvaKFields.h"
#include "glbDataLogRecord.h"
#include "glbDataLogWindow.h"
#include "glbQuorvaKFormat.h"
#include "glbSettingsField.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>
#include <span>
#include <vector>

struct TQuorvaKReply;

// The meter's data logs 1-4, callable without a window: the parameter catalogues the settings
// pages offer, the decoding of the logs' settings blocks, the settings write, the sizing and
// requests of the record windows, the record decoding and the value texts of the record grid.

// ---- Parameter catalogues ----

// Category names of logs 1-3 (15) and of log 4 (12), in list order.
QStringList QuorvaKDataLogCategories();
QStringList QuorvaKDataLog4Categories();
// The parameter names of a category (empty outside the list). The per-phase energies of
// "Energy" are offered from "3.15" below "3.20", and from "3.30".
QStringList QuorvaKDataLogParameters(int category, const QString& firmware);
QStringList QuorvaKDataLog4Parameters(int category);
// Every name of a category of logs 1-3, the per-phase energies included (the custom read list
// names its items after these).
QStringList QuorvaKDataLogCategoryNames(int category);
// Register of item `index` of a category; 0 outside the catalogue.
int DataLogItemRegister(int category, int index);
int DataLog4ItemRegister(int category, int index);
// Item width in registers of a category as the settings pages add it.
int DataLogCategoryWidth(int category);
int DataLog4CategoryWidth(int category);
// The catalogue name of the item that begins at `reg` (per-phase energies included); empty for
// the second register of a two-register item and every address outside the catalogue.
QString DataLogRegisterName(int reg);
// 2 inside 4000-4059, 4600-463D, 4349-4380, 4389-4398, else 1.
int RegisterWordCount(int reg);
// "4002: Volts AN".
QString DataLogItemEntry(int reg);
// The register before the first ":" of an entry, read as hexadecimal (0 when it is not).
int DataLogEntryRegister(const QString& entry);
QString DataLogEntryName(const QString& entry);
// Every entry followed by ";", and back (text after the last ";" is dropped).
QString ItemListToText(const QStringList& items);
QStringList TextToItemList(const QString& text);

// ---- Settings blocks (decoders of the reply table) ----

// Log 0-3 of a settings block start, -1 for none.
int QuorvaKDataLogOfBlock(std::uint16_t start);
void DecodeQuorvaKDataLogHeader(TQuorvaKReply& reply); // 1100, 11C0, 1280, 1500 / 2
void DecodeQuorvaKDataLogItems(TQuorvaKReply& reply); // 1102, 11C2, 1282, 1502 / 117
void DecodeQuorvaKDataLogMode(TQuorvaKReply& reply); // 11B2, 1272, 1332, 15B2 / 8

// The header and item block registers of log 0-3.
std::uint16_t QuorvaKDataLogHeaderRegister(int log);
std::uint16_t QuorvaKDataLogItemsRegister(int log);
// The entries of an item block as the page lists them: of its first `count` words, each that
// begins a named item.
QStringList QuorvaKDataLogItemEntries(const QList<std::uint16_t>& words, int count);
// The item registers of the entries, a two-register item as its address and the next; an entry
// the log does not offer throws ESettingsFieldError naming log 0-3's item field.
QList<std::uint16_t> QuorvaKDataLogItemRegisters(const QStringList& entries, int log);
// The words of the item block as written: the item registers, then zeros.
QList<std::uint16_t> QuorvaKDataLogItemBlock(const QList<std::uint16_t>& registers);
// Log 4's sectors as its settings page shows them, whatever the meter holds.
inline constexpr int QuorvaKDataLog4Sectors = 50;
// The rebase rows (see TDeviceExchange::ShownAs) of log 0-3's item block for a meter whose header
// held `count` item registers when the list was read: the meter's words as the page lists them and
// the builder writes them; and of log 4's header word, whose sectors its page shows as 50.
TDeviceExchange::TFieldBits QuorvaKDataLogItemsShown(int log, int count);
TDeviceExchange::TFieldBits QuorvaKDataLog4HeaderShown();

// Date of two registers (year within the century and month, day and hour); 2000-01-01 when it
// does not exist. Time of (day and hour, minute and second); an impossible time throws.
QDate LogDateFromRegisters(std::uint16_t a, std::uint16_t b);
QTime LogTimeFromRegisters(std::uint16_t a, std::uint16_t b);

// ---- Settings write ----

// The register values of one log's settings write.
struct TQuorvaKDataLogWords {
    std::uint8_t Registers = 0;
    std::uint8_t Sectors = 0;
    std::uint16_t Interval = 0;
    std::uint16_t Mode = 0;
    QDate StartDate;
    QTime StartTime;
    QDate EndDate;
    QTime EndTime;
    QList<std::uint16_t> Items; // item registers, a two-register item as its address and the next
};

// The domains of a log's settings fields by settings-file key (`log` is 0-3).
QList<TKeyedDomain> QuorvaKDataLogDomains(int log);
// Step 1: every field checked (Registers and Sectors fit a byte, the interval a word, a chosen
// logging mode, the scheduled hour 0-23 and minute 0-59 where the mode writes them, at most 117
// item registers); a field that does not throws EQuorvaKFieldError. `log` is 0-3. The scheduled
// start time is returned in StartTime.
TQuorvaKDataLogWords ConvertQuorvaKDataLogSettings(
    const TQuorvaKDataLogSettings& s, const QStringList& items, int log, const QString& firmware);
// Step 3: the header, item and mode writes, then the read-backs of the three blocks and of the
// log memory's status.
QStringList QuorvaKDataLogRequests(int log, const TQuorvaKDataLogWords& w);

// ---- Retrieval ----

// Records in a window from `start` of a read ending at `lastRecord`: 240 bytes' worth, no further
// than the read's end and never across a 64 KiB sector; at least 1. `recordSize` at least 1.
int QuorvaKDataLogWindowSize(int start, int lastRecord, int recordSize);
// The window write and the window read of log 0-3.
QStringList QuorvaKDataLogWindowRequests(int log, int start, int records);
// The info read of log 0-3 ("01,03,61,00,00,0C").
QString QuorvaKDataLogInfoRead(int log);
// Whether a request (as sent) is one of a record read: window write or read, info read.
bool IsQuorvaKDataLogReadRequest(const QString& request);
// The text of a window status byte for log 1-4.
QString QuorvaKDataLogStatusText(int status, int log);
// Whether the status byte reports a setting error of log 1-4 (255, 170 and 187 do not).
bool QuorvaKDataLogSettingError(int status, int log);

// What the value texts of a record depend on, taken when a read starts.
struct TQuorvaKDataLogFormat {
    TQuorvaKFormatInputs Inputs;
    int EnergyResolution = 0;
    bool AoMilliampere = true;
};
// The text of one item value by its register (`p` holds RegisterWordCount(reg) words).
QString FormatLogItemValue(int reg, const std::uint16_t* p, const TQuorvaKDataLogFormat& format);
// "Remaining hh:mm:ss".
QString QuorvaKDataLogRemainingText(std::int64_t seconds);
// Milliseconds per window on a connection with this query interval: at least 425 ms x 2.4 on a
// network, 300 ms x 2.5 on a serial line.
int QuorvaKDataLogWindowTime(int queryIntervalMs, bool network);

// The layout of a log's records: "No.", "Time Stamp", then a column per item of the meter's
// register list (log 4: " (Avg)", " (Max)", " (Min)"), a register without a name as its own
// column; `recordBytes` is the record size of the log's info block (0: the size the list gives).
TDataLogRecordLayout QuorvaKDataLogLayout(std::span<const std::uint16_t> listed, bool log4, int recordBytes);

// The decoded records of one read: raw words per grid row, formatted when shown or saved, so
// that 64,000 records of 114 items take 64,000 x 120 words rather than a text per cell.
class TQuorvaKDataLogRecords {
public:
    void Reset(const TDataLogRecordLayout& layout, int rows, const TQuorvaKDataLogFormat& format);
    int RowCount() const { return Rows; }
    int ColumnCount() const { return static_cast<int>(Columns.Titles.size()); }
    const QStringList& Titles() const { return Columns.Titles; }
    bool Filled(int row) const { return row >= 0 && row < Rows && Has[static_cast<std::size_t>(row)]; }
    QString Cell(int row, int column) const;

    // Stores the records of a window reply (`words` from its header on) that holds `records`
    // records from record `windowStart`, the first read being `firstRecord`. Only records wholly
    // inside the reply are taken. Returns the grid rows written (first and last, -1 when none).
    std::pair<int, int> StoreWindow(const QList<std::uint16_t>& words, int records, int windowStart, int firstRecord);
    // The first filled row (-1 none).
    int FirstFilledRow() const { return FirstFilled; }

    // The rows a file holds: the titles, then the rows up to the first empty one, values without
    // their units.
    QList<QStringList> ExportRows() const;

private:
    TDataLogRecordLayout Columns;
    TQuorvaKDataLogFormat Format;
    int Rows = 0;
    int FirstFilled = -1;
    std::vector<std::uint16_t> Words;
    std::vector<bool> Has;
};
