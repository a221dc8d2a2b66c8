#pragma once

#include "DeviceExchange.h"
#include "QuorvaKFields.h"
#include "glbMain.h"
#include "glbQuorvaKFormat.h"
#include "glbSettingsField.h"
#include "glbTransformerRatio.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

// Write builders of the Quorva K settings groups, callable without a window.
//
// Every builder works in three steps, so that a write reaches the meter whole or not at all:
//   1. Convert: every settings field the write carries becomes its register value. A field that
//      is not a number, does not fit its register or is a list without a selection throws
//      EQuorvaKFieldError, which names the field; nothing has been asked or queued yet.
//   2. Check and ask: the group's own checks and questions (the logic form does this part).
//   3. Lay out: the register values become the complete request list (writes, each followed by
//      read-backs), which can no longer fail and joins the command queue in one piece.

// A settings field that cannot be written as it stands. what() is the message for the user.
using EQuorvaKFieldError = ESettingsFieldError;

// Conversions of settings fields to register values; `field` is the name the user knows the
// field by. Texts are trimmed; numbers are read as decimal integers unless said otherwise.
namespace QuorvaKField {
// An integer from `min` to `max`.
std::int64_t Integer(const QString& text, const QString& field, std::int64_t min, std::int64_t max);
std::uint16_t Word(const QString& text, const QString& field, std::uint16_t max = 0xFFFF);
// The item index of a list or radio group: -1 (nothing chosen) is refused.
std::uint16_t Choice(int index, const QString& field);

// The domain of the field kept under `key` in a builder's table.
const TFieldDomain& DomainOf(const QList<TKeyedDomain>& domains, const QString& key);
// The register value of the field under `key`: its text, or its list's item index.
std::int64_t Take(const QList<TKeyedDomain>& domains, const QString& key, const QString& text);
std::int64_t Take(const QList<TKeyedDomain>& domains, const QString& key, int index);
// A list's text item (a baud rate): an empty text is no choice.
std::int64_t TakeChoiceText(const QList<TKeyedDomain>& domains, const QString& key, const QString& text);
// A value the family's converter makes of `text` (scaled by ratios, types or ranges), checked
// against its register; a text the converter cannot read is not a number, and one no ratio can
// scale says so.
template <class F> std::int64_t Converted(const TFieldDomain& domain, const QString& text, F convert)
{
    return SettingsField::TakeConverted(domain, text, [&]() -> std::int64_t {
        try {
            return convert();
        } catch (const ESettingsFieldError&) {
            throw;
        } catch (const TransformerRatio::ERatioError&) {
            // A number that no ratio can scale is refused with that reason (see TakeConverted).
            throw;
        } catch (const EConvertError&) {
            throw ESettingsFieldError(
                domain.Caption, QStringLiteral("%1: '%2' is not a valid number").arg(domain.Caption, text));
        }
    });
}
} // namespace QuorvaKField

// The demand register is kept under two keys: the demand type (its word less one, the pages below
// "3.60") and the demand algorithm (its word, from "3.60"). Where `g` changed one of them since
// `before` (a page's Update, a file's key), the other follows, so both say the same word.
void QuorvaKKeepDemandWord(TQuorvaKGeneralSettings& g, const TQuorvaKGeneralSettings& before);

// The domains of the fields each builder takes, by settings-file key and with the captions the
// pages show. The General fields depend on the model and the firmware's layout; an empty
// firmware gives every field of every layout (what a settings file may hold), each number in the
// range the page of an unidentified meter shows. The CT secondaries depend on the current input
// kind (a sensor's rating in place of 1 or 5 A).
QList<TKeyedDomain> QuorvaKGeneralDomains(int modelIndex, const QString& firmware, int currentInputType = 0);
QList<TKeyedDomain> QuorvaKWirelessTempDomains();
// `voltageWiring`: the wiring the meter holds or is sent with (3 is 3LL), -1 when not known.
QList<TKeyedDomain> QuorvaKWaveformDomains(int voltageWiring = -1);

// "01,10,SSSS,CCCC,BB" and the data words: a write of registers at the device's address.
QString QuorvaKWriteRequest(std::uint16_t start, const QList<std::uint16_t>& words);

// The registers of the General group as the write carries them (see QuorvaKGeneralRequests).
struct TQuorvaKGeneralWords {
    std::uint16_t Password = 0;
    int Address = 0; // checked by the caller: 1..247, or 0..65534 for DNP 3
    int Address2 = 0;
    std::uint16_t Protocol = 0;
    std::uint16_t Protocol2 = 0;
    std::uint16_t Baudrate = 0;
    std::uint16_t Baudrate2 = 0;
    std::uint16_t Parity1 = 0;
    std::uint16_t Parity2 = 0;
    std::uint16_t VoltageWiring = 0;
    std::uint16_t CurrentWiring = 0;
    std::uint32_t PT1 = 0; // tenths
    std::uint16_t PT2 = 0; // tenths
    std::uint16_t CT1 = 0;
    std::uint16_t CT2 = 0;
    std::uint16_t DOPulseConstP = 0;
    std::uint16_t DOPulseConstQ = 0;
    std::uint16_t BacklightTime = 0;
    std::uint16_t DemandPeriod = 0;
    std::uint16_t DemandMethod = 0; // DemandCalculationMethod + 1
    std::uint16_t DemandAlgorithmic = 0;
    std::uint16_t DemandSubCycle = 0;
    std::uint16_t IaDirection = 0;
    std::uint16_t IbDirection = 0;
    std::uint16_t IcDirection = 0;
    std::uint16_t VARPFConvention = 0;
    std::uint16_t EnergyMode = 0;
    std::uint16_t PowerQCalculationMethod = 0;
    std::uint16_t EnergyReadingType = 0; // what the page chose; the caller puts the value to write here
    std::uint16_t ModuleSOEEnabled = 0;
    std::uint16_t RTReadingFlag = 0;
    std::uint16_t Seals = 0;
    std::uint16_t RatedLoadWatt = 0;
    std::uint16_t LoadPercentage = 0;
    std::uint16_t CT41 = 0;
    std::uint16_t CT42 = 0;
    std::uint16_t INValueType = 0;
    std::uint16_t Bidi[6] {}; // enabled, energy 1-3, switching, direction
};

// Step 1 of the General write: the fields that the firmware's layout writes, each checked.
// `password` is the text written as the password word (the meter's own on a network connection).
TQuorvaKGeneralWords ConvertQuorvaKGeneralSettings(const TQuorvaKGeneralSettings& g, const QString& password,
    const QString& firmware, int modelIndex, int currentInputType = 0);

// The ratios the meter holds once the General write of `g` is in: PT1 over PT2, CT1 over CT2 and
// the neutral's CTN1 over CTN2 where the firmware's write carries them (else the CT ratio), a
// sensor input's secondaries counted as 1; NaN where one cannot be computed (a text that is no
// number included).
TQuorvaKRatios QuorvaKSentRatios(
    const TQuorvaKGeneralSettings& g, int currentInputType, const QString& firmware, int modelIndex);

// Step 3: the requests of the firmware's layout (below "2.21", "2.21" up to "3.01", from "3.01").
QStringList QuorvaKGeneralRequests(const TQuorvaKGeneralWords& w, const QString& firmware, int modelIndex);

// The address the device answers at once the meter acknowledged `request` (the hex text as
// sent): the write of the channel-1 address below "3.01" carries the new address in its data
// (word 1 of the 29-register write at 1000, word 2 of the 30-register write at 0FFF); every
// other write, the one at 0FFE from "3.01" and the password write at 1000 included, keeps the
// current address. An address outside 1..247 keeps it too.
std::uint8_t QuorvaKAddressAfterWrite(const QString& request, std::uint8_t current);

// The change-password write of register 1000 and its read-backs.
QStringList QuorvaKPasswordRequests(std::uint16_t password, const QString& firmware);

// System status page commands.
QStringList QuorvaKCustomClockRequests(const QDateTime& when, const QString& firmware, int modelIndex);

// The domain of an energy preset named by the value's caption on its page ("Ep_imp"): a register
// pair in thousandths at energy resolution 1, else in tenths, signed as the kind and the firmware
// make it (QuorvaKEnergySigned).
TFieldDomain QuorvaKEnergyPresetDomain(
    const QString& caption, TQuorvaKEnergyKind kind, const QString& firmware, int energyResolution);
// The preset of one energy register pair: the typed text (a number, optionally with its unit)
// taken through its domain, written as a 32-bit value (a negative one in two's complement). Throws
// ESettingsFieldError naming the caption for a text that is not a number or a value beyond the pair.
QString QuorvaKEnergyPresetRequest(std::uint16_t address, const QString& caption, TQuorvaKEnergyKind kind,
    const QString& text, const QString& firmware, int energyResolution);
// ---- Wireless temperature module (block 9200) and waveform capture triggers (block 8001) ----

// Step 1: the intervals as unsigned words, the alarm temperature as a signed 16-bit number
// (sent as its two's complement).
std::array<std::uint16_t, 3> ConvertQuorvaKWirelessTempSettings(const TQuorvaKWirelessTempSettings& t);
// Step 3: the write of 9200-9202 and its read-back.
QStringList QuorvaKWirelessTempRequests(const std::array<std::uint16_t, 3>& words);

// Step 1: the 13 registers 8001-800D. A trigger keeps its low two bits (5 is written as 1); a
// trigger or sampling type without a choice, a text that is not a number or a value that does
// not fit its register is refused. The rated current is read with a fraction, times 1000.
std::array<std::uint16_t, 13> ConvertQuorvaKWaveformSettings(const TQuorvaKWaveformSettings& w, int voltageWiring = -1);
// Step 3: the write of 8001-800D and its read-back.
QStringList QuorvaKWaveformRequests(const std::array<std::uint16_t, 13>& words);

// ---- Commands of the reading pages ----

// The demands (0x100F), the energies (0x1016), the max and min registers (0x1010, 0x0A) and the
// device run-time (0x1011) reset.
QString QuorvaKResetDemandWrite();
QString QuorvaKResetEnergyWrite();
QString QuorvaKResetMaxMinWrite();
QString QuorvaKResetRunTimeWrite();
// The maximum demands of one TOU tariff (0 sharp .. 4 total) reset (0x0A to 0x103A + tariff), and
// the demand block of the current month read back.
QStringList QuorvaKTouDemandResetRequests(int tariff);
// The bi-directional energies (0x1686) reset, and their switching log (0x1687) cleared.
QString QuorvaKResetBidiEnergyWrite();
QString QuorvaKClearBidiSwitchingLogWrite();
// The window of the bi-directional switching log that begins at record `first` (1 up): the
// record chosen at 0x6D00, then the window read.
QStringList QuorvaKBidiWindowRequests(int first);
// The counters of DI module `module` reset (0 QEM-IOA1 .. 5 QEM-IOC2, written as 1-6 to 0x101C).
QString QuorvaKResetDICountersWrite(int module);
// Relay coil `coil` switched on or off, and the relay coils read back (ten from "A.01", else
// eight).
QStringList QuorvaKRelayRequests(int coil, bool on, const QString& firmware);
// The alarm log's record flags reset (one command at 0x1021 from "3.01", below it the sixteen
// flags at 0x101E cleared), and the status block read back.
QStringList QuorvaKResetAlarmLogRequests(const QString& firmware);
// The event log cleared (0x55 to 0x800F), and the window of `count` events from record `first`
// chosen at 0x8CFE, then read with the pointer before it.
QString QuorvaKClearEventLogWrite();
QStringList QuorvaKEventWindowRequests(int first, int count);

// The registers the settings writes fill where a field holds less than the whole word (reserved
// registers and bits, the meter's own) or a flag (the meter's word while on), by firmware.
QList<TDeviceExchange::TRegisterBits> QuorvaKSettingsFieldBits(const QString& firmware);
