#pragma once

#include "Ombrel850Fields.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <span>

struct TOmbrel850Reply;

// The DI, relay and event-alarm blocks of an Ombrel 850 meter: their decoding into the fields'
// DigitalIOSettings, the DI kinds and units the DI page and the logging read from them, and
// the write of the three blocks.
namespace Ombrel850 {

// Unit text of a DI counter unit code: 1 "t" .. 5 "$"; empty for any other code.
QString DiUnitText(int code);

// Block 0x080F (28 registers): DI1-DI8 on model index 0-1, the relays on every model.
void DecodeDiSettings8(TOmbrel850Reply& reply);
// Block 0x08B9 (56 registers): DI1-DI18 of the 18-input models.
void DecodeDiSettings18(TOmbrel850Reply& reply);
// Block 0x082D (4 registers): the twelve event alarms, their relays and the relay output time.
void DecodeEventAlarms(TOmbrel850Fields& fields, std::span<const std::uint16_t> words);

// The pulse-input log column names and per-DI counter flags of DI 1..`inputs` from the DI types:
// a counter keeps its pulse-input name and counts, a state input is an unused column.
void ApplyDiKinds(TOmbrel850Reply& reply, int inputs);

// The DI write (25 registers at 0x080F on model index 0-1, 56 at 0x08B9 on 2-3), the relay write
// (0x0828), the event write (0x082D), then the read-backs. Every field is converted and checked
// before anything is laid out: a value outside its field's domain (DigitalIODomains) throws
// ESettingsFieldError naming the field and gives no request.
QStringList BuildDigitalIOWrite(const TOmbrel850DigitalIOSettings& d, int modelIndex);

// "01,10,08,38,00,01,02,..." / "01,10,08,39,...": the request that clears the counter of DI n
// (1-18), without read-back.
QString ClearDiCounterRequest(int input);

} // namespace Ombrel850
