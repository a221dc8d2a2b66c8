#pragma once

#include "glbQuorvaKFormat.h"
#include "glbQuorvaKWrites.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

// The parameter types that alarm rules, alarm-log records and analog-output curves name, and the
// conversions between their raw register values and the texts the pages show and accept. All
// take the form's ratios, hardware variant and firmware (TQuorvaKFormatInputs).

inline constexpr int QuorvaKAlarmLastType = 120;

// How many parameter types the firmware offers: 48 below "1.40", 51 below "3.01", 80 below
// "A.01", else 121. Types are numbered from 0 without gaps.
int QuorvaKAlarmTypeCount(const QString& firmware);
// The name of a type ("Volts AN"), empty for a type the firmware does not offer.
QString QuorvaKAlarmTypeName(int type, const QString& firmware);
// The name with its unit suffix as the Alarm page lists it ("Volts AN (V)").
QString QuorvaKAlarmTypeItem(int type, const QString& firmware);
// The Alarm page's list for the firmware, item index = type.
QStringList QuorvaKAlarmTypeItems(const QString& firmware);
// Whether the raw set-point of a type is a signed 16-bit number.
bool QuorvaKAlarmTypeSigned(int type);
// A channel word the meter holds that no firmware offers a type for (200). The channel's type
// gives the set point's unit and scale, so such a rule's set point cannot be converted: it is held
// as the meter gave it, the set point as its raw word (a whole number 0~65535 in the page and the
// file), so that a meter's own file restores it. A type only a newer firmware offers stays refused
// on an older meter: its set point text is converted for a unit this meter's list does not give.
bool QuorvaKAlarmTypeHeld(int type);
// The domain of a held channel's raw set point.
TFieldDomain QuorvaKAlarmRawSetpointDomain(int rule);

// Set-point text without unit; "" for a type the firmware does not offer.
QString FormatAlarmSetpoint(const TQuorvaKFormatInputs& in, int type, std::uint16_t raw);
// The raw set-point of a text (nearest integer, halves to even); 0 for a type the firmware does
// not offer. Throws EConvertError for a text that is not a number (a plain decimal integer for
// the integer-only types) or a ratio of 0. The result may not fit 16 bits: the caller checks.
std::int64_t ParseAlarmValue(const TQuorvaKFormatInputs& in, int type, const QString& text);
// An alarm-log value with its unit.
QString FormatAlarmValue(const TQuorvaKFormatInputs& in, int type, std::uint16_t raw);
// Delays: the register counts 10 ms.
QString FormatAlarmDelay(std::uint16_t raw);
std::int64_t ParseAlarmDelay(const QString& text);

// Analog-output curve points (objects 0-29 as the alarm types, 30-33 power-factor angles in
// 0.1 degree; ranges 0-1 in mA, 2-3 in V).
QString FormatAoInputPoint(const TQuorvaKFormatInputs& in, int object, std::uint16_t raw);
std::int64_t ParseAoInputPoint(const TQuorvaKFormatInputs& in, int object, const QString& text);
QString FormatAoOutputPoint(int range, std::uint16_t raw);
std::int64_t ParseAoOutputPoint(int range, const QString& text);

// ---- Alarm settings (register block 1046, 88 registers) ----

// The registers of the alarm write: 1046-104D and the rule table 104E-109D.
struct TQuorvaKAlarmWords {
    std::array<std::uint16_t, 8> Global {};
    std::array<std::uint16_t, 5 * QuorvaKAlarmRuleCount> Rules {};
};

// The domains of the rules' fields by settings-file key (the set points are scaled by their type
// and the ratios: see QuorvaKAlarmSetpointDomain).
QList<TKeyedDomain> QuorvaKAlarmDomains(const QString& firmware);
// A rule's set point in register units: a signed or an unsigned word by its type.
TFieldDomain QuorvaKAlarmSetpointDomain(int rule, int type);
// Step 1: every field to its register. A rule whose parameter, condition or relay is not an item of its list,
// a set-point or delay that is not a number, or one whose raw value does not fit its register,
// throws EQuorvaKFieldError naming the rule ("Alarm #5 Setpoint: ...").
TQuorvaKAlarmWords ConvertQuorvaKAlarmSettings(const TQuorvaKAlarmSettings& a, const TQuorvaKFormatInputs& in);
// Step 3: the rule table, the global block and the read-back of the whole block.
QStringList QuorvaKAlarmRequests(const TQuorvaKAlarmWords& w);
// Decoding of 1046/58 (set-points formatted with the inputs current now).
void DecodeQuorvaKAlarmWords(
    TQuorvaKAlarmSettings& a, const TQuorvaKFormatInputs& in, const std::array<std::uint16_t, 88>& words);
