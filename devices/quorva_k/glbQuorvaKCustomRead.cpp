/*
 * Maintains the meter's custom read list: it offers a catalogue of items, maps items to registers
 * and back, and converts the list between register words and page entries. Names and registers
 * share one index within a category, and a reverse table built from both decides which registers
 * count as items. DecodeQuorvaKCustomRead turns a reply into entries. On the way back
 * ConvertQuorvaKCustomReadSettings checks entries and expands them to words, and
 * QuorvaKCustomReadRequests writes those as one fixed-size block and reads it again.
 */
#include "glbQuorvaKCustomRead.h"

#include "QuorvaKReply.h"
#include "glbMain.h"
#include "glbQuorvaKDataLog.h"
#include "glbQuorvaKReads.h"
#include "glbQuorvaKWrites.h"

#include <QHash>

namespace {

// The 64 bytes of the list at 2 bytes a register; with the byte count in front the block has 33
// registers.
constexpr int ListRegisters = 32;

const char* const Categories[13] = { "Real-Time Metering (int)", "Real-Time Metering (float)", "Demand (int)",
    "Demand (float)", "Energy", "Current Month TOU", "Prior Month TOU", "THD", "Sequence Component", "Phase Angles",
    "DI Counter", "AO/AI Raw Value", "AO/AI Value" };
// Indexed by category like the names above, so the arrays must keep the same order and length.
const int CategoryBytes[13] = { 2, 4, 2, 4, 4, 4, 4, 2, 2, 2, 4, 2, 4 };
// The custom read categories that list a data-log category's items under the same names.
const int DataLogCategory[13] = { -1, -1, -1, -1, 2, -1, -1, 3, 10, 11, 12, 13, 14 };

QStringList Suffixed(const QStringList& names, const char* suffix)
{
    QStringList list;
    for (const QString& name : names)
        list += name + QString::fromLatin1(suffix);
    return list;
}

// Gives 25 names with the tariff in the outer loop: index 0 is Ep_imp_Sharp and index 5 is
// Ep_imp_Peak. The order fixes the registers, as CustomReadItemRegister computes them from the
// index.
QStringList TouNames()
{
    QStringList names;
    for (const char* tariff : { "Sharp", "Peak", "Valley", "Normal", "Total" })
        for (const char* energy : { "Ep_imp_", "Ep_exp_", "Eq_imp_", "Eq_exp_", "Es_" })
            names += QString::fromLatin1(energy) + QString::fromLatin1(tariff);
    return names;
}

// Reverse of CustomReadItemRegister, built once on first use. Should two items share a register,
// the later category's name replaces the earlier one.
const QHash<int, QString>& NameByRegister()
{
    static const QHash<int, QString> map = [] {
        QHash<int, QString> m;
        for (int category = 0; category < 13; ++category) {
            const QStringList names = QuorvaKCustomReadParameters(category);
            for (int i = 0; i < names.size(); ++i)
                m.insert(CustomReadItemRegister(category, i), names[i]);
        }
        // Register 0 stands for no item, so names that landed on it are dropped and a lookup of 0
        // finds nothing.
        m.remove(0);
        return m;
    }();
    return map;
}

} // namespace

QStringList QuorvaKCustomReadCategories()
{
    QStringList list;
    for (const char* c : Categories)
        list += QString::fromLatin1(c);
    return list;
}

QStringList QuorvaKCustomReadParameters(int category)
{
    switch (category) {
    case 0:
        return Suffixed(QuorvaKDataLogCategoryNames(0), " (int)");
    case 1:
        return Suffixed(QuorvaKDataLogCategoryNames(0), " (float)");
    case 2:
        return Suffixed(QuorvaKDataLogCategoryNames(1), " (int)");
    case 3:
        return Suffixed(QuorvaKDataLogCategoryNames(1), " (float)");
    case 5:
        return Suffixed(TouNames(), " (CMA)") + Suffixed(TouNames(), " (CMI)");
    case 6:
        return Suffixed(TouNames(), " (PMA)") + Suffixed(TouNames(), " (PMI)");
    default:
        return category >= 0 && category < 13 ? QuorvaKDataLogCategoryNames(DataLogCategory[category]) : QStringList();
    }
}

// Apart from a negative one, the index is not checked for the categories handled here, so callers
// keep it below the number of names. Integer items step by one register and float or energy items
// by two.
int CustomReadItemRegister(int category, int i)
{
    if (i < 0)
        return 0;
    switch (category) {
    case 0:
        // Room for 33 items: the 34th would fall on 0x3221, where category 2 starts.
        return 0x3200 + i;
    case 1:
        return 0x4000 + 2 * i;
    case 2:
        return 0x3221 + i;
    case 3:
        // The first three floats sit at 0x4042, 0x4044 and 0x4046; item 3 jumps to 0x4600.
        return i <= 2 ? 0x4042 + 2 * i : 0x4600 + 2 * (i - 3);
    case 5:
        // The 25 maxima names of the first half take 50 registers from 0x7200, and item 25, the
        // first of the second half, starts again at 0x7300. Category 6 follows each half 0x32 (50)
        // registers later.
        return i <= 24 ? 0x7200 + 2 * i : 0x7300 + 2 * (i - 25);
    case 6:
        return i <= 24 ? 0x7232 + 2 * i : 0x7332 + 2 * (i - 25);
    default:
        return category >= 0 && category < 13 ? DataLogItemRegister(DataLogCategory[category], i) : 0;
    }
}

QString CustomReadRegisterName(int reg)
{
    return NameByRegister().value(reg);
}

int CustomReadCategoryBytes(int category)
{
    return category >= 0 && category < 13 ? CategoryBytes[category] : 2;
}

int CustomReadRegisterBytes(int reg)
{
    // The TOU blocks are tested by range, up to the last item at 0x7362. The range also takes in
    // second registers of pairs, so look up the name first to know that an item starts here.
    return RegisterWordCount(reg) == 2 || (reg >= 0x7200 && reg <= 0x7362) ? 4 : 2;
}

QString CustomReadItemEntry(int reg)
{
    // Upper case is applied to the four hex digits alone, leaving the name as the catalogue spells
    // it. DataLogEntryRegister later reads the register back from this text.
    return QStringLiteral("%1").arg(reg & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper() + QStringLiteral(": ")
        + CustomReadRegisterName(reg);
}

void DecodeQuorvaKCustomRead(TQuorvaKReply& reply)
{
    TQuorvaKFields& f = reply.Fields;
    const int used = reply.Word(0);
    f.CustomReadSettings.BytesUsed = QString::number(used);
    f.CustomReadSettings.BytesRemaining = QString::number(QuorvaKCustomReadBytes - used);
    f.CustomReadItems.clear();
    // Bounded by the list size as well as by the meter's count, so a count above 64 cannot read
    // past the block; an odd count is rounded down.
    for (int k = 0; k < ListRegisters && k < used / 2; ++k) {
        const int reg = reply.Word(1 + k);
        // The second register of a pair has no name and is skipped: the words 3200, 4000, 4001
        // give two entries. Empty slots are skipped too.
        if (reg != 0 && !CustomReadRegisterName(reg).isEmpty())
            f.CustomReadItems += CustomReadItemEntry(reg);
    }
    f.CustomReadSettings.DataSet = ItemListToText(f.CustomReadItems);
}

QList<TKeyedDomain> QuorvaKCustomReadDomains()
{
    return { { QStringLiteral("CustomRead_BytesUsed"),
        FieldDomain::Whole(QStringLiteral("Bytes Used"), 0, QuorvaKCustomReadBytes) } };
}

TQuorvaKCustomReadWords ConvertQuorvaKCustomReadSettings(const TQuorvaKCustomReadSettings& s, const QStringList& items)
{
    TQuorvaKCustomReadWords w;
    // The count comes from the page's field and is checked apart from the list, whose own size is
    // summed in ItemBytes.
    w.BytesUsed = static_cast<std::uint16_t>(
        QuorvaKField::Take(QuorvaKCustomReadDomains(), QStringLiteral("CustomRead_BytesUsed"), s.BytesUsed));
    for (const QString& entry : items) {
        const int reg = DataLogEntryRegister(entry);
        // An item the list does not offer (a file's text) is refused, never sent as register 0.
        if (reg == 0 || CustomReadRegisterName(reg).isEmpty()) {
            const QString field = QStringLiteral("Custom Read Item");
            throw ESettingsFieldError(field, QStringLiteral("%1: '%2' is not an item of the list").arg(field, entry));
        }
        w.Items += static_cast<std::uint16_t>(reg);
        w.ItemBytes += 2;
        // A four-byte item takes two slots: 4000 is sent as 4000 and 4001, the pair that decoding
        // folds back into one entry.
        if (CustomReadRegisterBytes(reg) == 4) {
            w.Items += static_cast<std::uint16_t>(reg + 1);
            w.ItemBytes += 2;
        }
    }
    // The meter's block holds 64 bytes: a longer list cannot be written.
    if (w.ItemBytes > QuorvaKCustomReadBytes)
        throw EQuorvaKFieldError(QStringLiteral("Bytes Used"),
            QStringLiteral("Bytes Used: the list takes %1 bytes (0~%2)").arg(w.ItemBytes).arg(QuorvaKCustomReadBytes));
    return w;
}

QStringList QuorvaKCustomReadRequests(const TQuorvaKCustomReadWords& w)
{
    // Hex 21 is 33 registers and hex 42 their 66 bytes. Both are fixed, so the loop below must add
    // exactly 32 words after the byte count.
    QString write = QStringLiteral("01,10,6B,00,00,21,42") + WordHexFields(w.BytesUsed);
    // Unused slots are sent as 0, which clears entries left from a longer list. Items past 32
    // would be dropped here, but ConvertQuorvaKCustomReadSettings has already refused such a list.
    for (int k = 0; k < ListRegisters; ++k)
        write += WordHexFields(k < w.Items.size() ? w.Items[k] : 0);
    return { write, QuorvaKRead(0x6B00, 33) };
}
