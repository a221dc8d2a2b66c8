#pragma once

#include "QuorvaKDataLogFields.h"
#include "glbSettingsField.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

struct TQuorvaKReply;

// The meter's custom read list (block 6B00, 33 registers): up to 64 bytes of registers that the
// meter maps for reading, chosen from a catalogue of 13 categories. Callable without a window.

inline constexpr int QuorvaKCustomReadBytes = 64;

QStringList QuorvaKCustomReadCategories();
// The names of a category (empty outside 0-12); "Energy" always has the per-phase energies.
QStringList QuorvaKCustomReadParameters(int category);
// Register of item `index` of a category; 0 outside the catalogue.
int CustomReadItemRegister(int category, int index);
// The name, with its suffix, of the item that begins at `reg`; empty for the second register of a
// pair and outside the catalogue.
QString CustomReadRegisterName(int reg);
// Bytes an item of a category takes, and an item by its register (4 for two-register items).
int CustomReadCategoryBytes(int category);
int CustomReadRegisterBytes(int reg);
// "3200: Frequency (int)".
QString CustomReadItemEntry(int reg);

// Block 6B00 / 33 into CustomReadSettings and CustomReadItems.
void DecodeQuorvaKCustomRead(TQuorvaKReply& reply);

// The register values of the write.
struct TQuorvaKCustomReadWords {
    std::uint16_t BytesUsed = 0;
    QList<std::uint16_t> Items; // a two-register item as its address and the next
    int ItemBytes = 0; // bytes the item list takes
};
// Step 1: BytesUsed a number from 0 to 64 and the list within 64 bytes, else EQuorvaKFieldError.
// The domain of the page's number field by settings-file key.
QList<TKeyedDomain> QuorvaKCustomReadDomains();
TQuorvaKCustomReadWords ConvertQuorvaKCustomReadSettings(const TQuorvaKCustomReadSettings& s, const QStringList& items);
// Step 3: the write of 6B00-6B20 and its read-back.
QStringList QuorvaKCustomReadRequests(const TQuorvaKCustomReadWords& w);
