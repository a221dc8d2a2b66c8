#pragma once

#include "QuorvaPFields.h"
#include "QuorvaPReply.h"
#include "glbHolidayCodes.h"
#include "glbSettingsField.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <span>

// The Quorva-P5's TOU calendar and ten-year holidays: the decoders of their read-backs (one row
// per block and map, the older map at 0x0700-0x0E97, the newer one at 0x1100-0x1897, decoded alike)
// and the write builders, which convert every field before they lay out a request, so a refused
// field queues nothing. Messages name the field as the page shows it.

// The decoder rows of the TOU and holiday blocks of both maps.
std::span<const TQuorvaPReplyRow> QuorvaPTouReplyRows();

namespace QuorvaP {

// The domains of the TOU page's numbers and lists (general block and daylight saving) and of its
// season, segment and holiday entries (TouText's rows), by settings-file key, named as the page
// shows them. The billing time is read by its own rule.
QList<TKeyedDomain> TouDomains();
// The ten-year holiday page's years, holiday counts and entries (the holiday-code rows:
// HolidayCodeDomains).
QList<TKeyedDomain> HolidayDomains();

// The general block's fourteen words: counts, TOU and restore flags, billing mode and time.
std::array<std::uint16_t, 14> TouGeneralWords(const TQuorvaPTouSettings& t);

struct TTouWords {
    std::array<std::uint16_t, 14> General {};
    std::array<std::uint16_t, 36> Seasons {};
    std::array<std::array<std::uint16_t, 42>, 14> Schedules {};
    std::array<std::uint16_t, 90> Holidays {};
    std::array<std::uint16_t, 24> Dst {};
};
TTouWords TouWords(const TQuorvaPTouSettings& t, const TQuorvaPTouDstSettings& d);
// The nineteen writes, then the read-backs (general block with its fault word first, DST last).
QStringList TouRequests(const TTouWords& w, const QString& firmware);
// "Restore to Defaults": the general block, then the reads of every TOU block but daylight saving.
QStringList TouRestoreRequests(const std::array<std::uint16_t, 14>& general, const QString& firmware);

// The switch and the start and end years.
std::array<std::uint16_t, 3> HolidayHeaderWords(const TQuorvaPTouHolidaySettings& h);
// End year minus start year from 0 to 9.
bool HolidaySpanValid(const std::array<std::uint16_t, 3>& header);

struct THolidayWords {
    std::array<std::uint16_t, 3> Header {};
    std::array<std::array<std::uint16_t, 92>, 10> Years {};
    THolidayCodeTableWords Codes;
};
THolidayWords HolidayWords(const TQuorvaPTouHolidaySettings& h, const THolidayCodeRows& codes);
// The switch and years, the ten year blocks, the holiday-code table (function 0x6A in both maps),
// then their read-backs.
QStringList HolidayRequests(const THolidayWords& w, const QString& firmware);

} // namespace QuorvaP
