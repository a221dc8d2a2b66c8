#pragma once

#include "QuorvaKReply.h"
#include "QuorvaKTouFields.h"
#include "glbQuorvaKWrites.h"

#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

// TOU calendar, ten-year holidays and holiday codes of the Quorva KT and KZ: decoders of their
// register blocks and their write builders, in the three steps of glbQuorvaKWrites.h.

// ---- Decoders (rows of QuorvaKReplyTable) ----
void DecodeQuorvaKTouGeneral(TQuorvaKReply& reply); // 7800/0F
void DecodeQuorvaKTouSeasons(TQuorvaKReply& reply); // 7820/24
void DecodeQuorvaKTouSchedule(TQuorvaKReply& reply); // 7844 + 42(s-1): 2B odd, 2A even
void DecodeQuorvaKTouHolidays(TQuorvaKReply& reply); // 7A90/2E, 7ABD/2D
void DecodeQuorvaKTouDst(TQuorvaKReply& reply); // 7700/18
void DecodeQuorvaKTouWeekends(TQuorvaKReply& reply); // 7F00/61
void DecodeQuorvaKHolidayHeader(TQuorvaKReply& reply); // 7AEA/03
void DecodeQuorvaKHolidayYear(TQuorvaKReply& reply); // 7B00 + 92(k-1): 5D odd, 5C even
void DecodeQuorvaKHolidayCodeDates(TQuorvaKReply& reply); // F700/64
void DecodeQuorvaKHolidayCodeScheds(TQuorvaKReply& reply); // F764/32

// The message of the lowest fault bit among 0-6 and 8-12 of the TOU fault status word, or none.
std::optional<QString> QuorvaKTouFaultText(std::uint16_t faultWord);

// ---- TOU write ----

// Step 1: the register values of every block the write carries. Block 7800 always carries 0 in
// word 8 ("ResetInitialization"): only "Restore to Defaults" asks the meter for its defaults.
struct TQuorvaKTouWords {
    std::array<std::uint16_t, 14> General {};
    std::array<std::uint16_t, 36> Seasons {};
    std::array<std::array<std::uint16_t, 42>, 14> Schedules {};
    std::array<std::uint16_t, 90> Holidays {};
    std::array<std::uint16_t, 24> Dst {};
    std::optional<std::array<std::uint16_t, 97>> Weekends; // from firmware "3.50"
};
// Block 7800's 14 words from the counts, flags, billing mode and time (throws EQuorvaKFieldError).
// The domains of the TOU page's number and list fields (the general settings, the seasons'
// weekend settings and schedules written from "3.50", and DST) and of its entries (seasons,
// holidays, segments: TouText's rows) by settings-file key.
QList<TKeyedDomain> QuorvaKTouDomains();
// The same as a settings file holds them: the item index of a month or week number.
QList<TKeyedDomain> QuorvaKTouFileDomains();
std::array<std::uint16_t, 14> ConvertQuorvaKTouGeneral(const TQuorvaKTouSettings& t, bool resetInitialization);
TQuorvaKTouWords ConvertQuorvaKTouSettings(
    const TQuorvaKTouSettings& t, const TQuorvaKTouDstSettings& d, const QString& firmware);
// Step 3: the 19 writes, then the 19 read-backs; from "3.50" the weekend block's write and read.
QStringList QuorvaKTouRequests(const TQuorvaKTouWords& w);
// "Restore to Defaults": the general block (word 8 = 1) and the reads of every TOU block.
QStringList QuorvaKTouRestoreRequests(const std::array<std::uint16_t, 14>& general, const QString& firmware);

// ---- Ten-year holidays and holiday codes ----

struct TQuorvaKHolidayWords {
    std::array<std::uint16_t, 3> Header {};
    std::array<std::array<std::uint16_t, 92>, 10> Years {};
    std::array<std::uint16_t, 100> CodeDates {};
    std::array<std::uint16_t, 50> CodeScheds {};
};
// Step 1, first the header (enable, start and end year), which the span check needs before
// anything else is converted; then the rest (both throw EQuorvaKFieldError). A row of the
// holiday-code table without a date is written as the meter's empty row (all zero); a dated row
// needs a year from 2000 to 2099, a code and a schedule.
// The domains of the ten-year holiday page's number fields and entries by settings-file key (the
// holiday-code rows: HolidayCodeDomains).
QList<TKeyedDomain> QuorvaKHolidayDomains();
std::array<std::uint16_t, 3> ConvertQuorvaKHolidayHeader(const TQuorvaKTouHolidaySettings& h);
TQuorvaKHolidayWords ConvertQuorvaKHolidaySettings(const TQuorvaKTouHolidaySettings& h, const THolidayCodeRows& codes);
// The span check of step 2: end year minus start year from 0 to 9.
bool QuorvaKHolidaySpanValid(const std::array<std::uint16_t, 3>& header);
// Step 3: the preparation write at 1039, the header, the ten year blocks, the holiday-code table
// with function 0x6A, then the 13 reads.
QStringList QuorvaKHolidayRequests(const TQuorvaKHolidayWords& w);

// ---- Device-settings file ----

class IniFile;
class TSettingsFileKeyTable;
// The rows of the TOU keys and the ten-year holiday keys (section "QuorvaKT") and of the
// holiday-code rows (section "Quorva-P5"), in the file's key order.
void AddQuorvaKTouFileKeys(TSettingsFileKeyTable& t, TQuorvaKTouFields& f);
// The TOU keys and then the ten-year holiday keys of section "QuorvaKT", and the holiday-code rows
// of section "Quorva-P5", in the file's key order. Booleans are "1"/"0"; a missing key reads as an
// empty text, false or 0. The fault status word and the dialog button's state are not stored.
void WriteQuorvaKTouSettingsFile(IniFile& ini, const TQuorvaKTouFields& f);
void ReadQuorvaKTouSettingsFile(const IniFile& ini, TQuorvaKTouFields& f);
// The TOU and ten-year holiday keys and the holiday-code rows of a file checked against their
// domains before anything of it is taken (throws ESettingsFieldError naming key and value).
void CheckQuorvaKTouSettingsFile(const IniFile& ini);
