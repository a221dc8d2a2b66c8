#pragma once

#include "glbFerix600.h"
#include "glbSettingsField.h"
#include "glbSettingsFileKeys.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <span>

class IniFile;

// The device-settings file of the Ferix 600 meters, one section a group, and the domains of the
// settings fields, which an import checks and the write builders take every value through.

const char* Ferix600Section(int group);
// Reads the group's section into the fields (all keys but Address); false, changing nothing, when the
// file has no such section. Every key is checked against its field's domain first: ESettingsFieldError
// names the key and the value, and nothing is changed.
bool ReadFerix600Settings(const IniFile& ini, int group, TFerix600Fields& f);
void WriteFerix600Settings(IniFile& ini, int group, const TFerix600Fields& f);
// The group's keys over `f`, in file order, on the framework's key kit; the decoder puts a register
// into the field of its key.
TSettingsFileKeys Ferix600SettingKeys(int group, TFerix600Fields& f);
// Float keys: written with ".", read with "." or ",".
QString Ferix600FloatText(double value);
bool Ferix600ParseFloat(const QString& text, double& value);
// The items of a comma text (quoted items may hold blanks and commas).
QStringList Ferix600CommaItems(const QString& text);
// The comma text of items (items with a blank, comma or quote in double quotes).
QString Ferix600CommaText(const QStringList& items);

// The domains of the fields the write builders put in registers, by settings-file key, each named
// as its page shows it. A builder takes every value through its domain (SettingsField::Take), and an
// import checks every key against the same domain before anything of the file is taken.
struct TFerix620Domains {
    TKeyedDomain Password, Address, Baudrate, Imax, Umax, RO1Output, RO1MomentaryOnTime, RO2Output, RO2MomentaryOnTime,
        AOObject, BacklightTime, AlarmItems, AlarmOperator, AlarmDelay, AlarmOutput, AlarmSetpoint, LowLimit, HighLimit,
        VSensorInput, VSensorOutput;
    QList<TKeyedDomain> All() const;
};
struct TFerix640Domains {
    TKeyedDomain Password, Address, Baudrate, Parity, IMaxInput, IDividerOutput, ISensorType, VMaxInput, VSensorType,
        AO1Channel, AO1LLOpt, AO1LowLimit, AO1HLOpt, AO1HighLimit, AO2Channel, AO2LLOpt, AO2LowLimit, AO2HLOpt,
        AO2HighLimit, RO1Output, RO1MomentaryOnTime, RO1AlarmVar, RO1AlarmOperator, RO1AlarmDelay, RO1AlarmSetpoint,
        RO2Output, RO2MomentaryOnTime, RO2AlarmVar, RO2AlarmOperator, RO2AlarmDelay, RO2AlarmSetpoint, BacklightTime,
        DI1Type, DI2Type, RO1OutputObject, RO1DOPulseWidth, RO1DOPulseConst, RO2OutputObject, RO2DOPulseWidth,
        RO2DOPulseConst, AIType;
    QList<TKeyedDomain> All() const;
};
// Dates in days since 1899-12-30 (the meter's year byte holds 2000-2099), times in minutes of the day.
struct TFerix600DataLogDomains {
    TKeyedDomain LoggingMode, LoggingInterval, LogStartDate, LogStartTime, LogEndDate, LogEndTime, LogSchedulingTime,
        LoggingDestSet;
    QList<TKeyedDomain> All() const;
};
const TFerix620Domains& Ferix620Domains();
const TFerix640Domains& Ferix640Domains();
const TFerix600DataLogDomains& Ferix600DataLogDomains();

// What the decoder and the write builders share with the settings file.
namespace Ferix600 {

inline constexpr double EmptyDate = 36526; // 2000-01-01
inline const QDate DayZero(1899, 12, 30);

// TStringList.CommaText: items with a blank, comma or quote go in double quotes.
QString CommaText(const QStringList& items);

// Register units of the converted values; a value no register holds is kept outside every domain.
std::int64_t FloatUnits(double value);
std::int64_t DateUnits(double date);
std::int64_t TimeUnits(double time);
// More channels than the log holds are refused.
void CheckChannelCount(const TKeyedDomain& k, qsizetype entries);
// The register of a logged channel's entry ("0200: Voltage"); an entry that names no channel of
// the log is refused, never sent as another.
std::uint16_t ChannelRegister(const TKeyedDomain& k, const QString& entry);

} // namespace Ferix600
