// The device type table and the "MonItems" text a device's logged items are saved in.

#include "DeviceTypes.h"

#include "frmDeviceParts.h"

#include "cstMain.h"

#include <QCoreApplication>
#include <QStringList>

#include <array>

namespace {

// The position in this table is the device type index, so inserting or reordering rows changes
// what a stored index means. Each family's rows must stay adjacent, since FamilyFirstType and
// FamilyLastType report only the two ends. Index 8, for example, is dfQuorvaK with model 0, while
// dfQuorvaR's models start at 1.
constexpr std::array<TDeviceTypeEntry, DeviceTypeTableSize> TypeTable { {
    { dfQuorvaR, 1 },
    { dfQuorvaR, 2 },
    { dfQuorvaR, 3 },
    { dfQuorvaR, 4 },
    { dfQuorvaP, 0 },
    { dfQuorvaP, 1 },
    { dfQuorvaP, 2 },
    { dfQuorvaP, 3 },
    { dfQuorvaK, 0 },
    { dfQuorvaK, 1 },
    { dfQuorvaK, 2 },
    { dfQuorvaK, 3 },
    { dfQuorvaK, 4 },
    { dfQuorva, 0 },
    { dfQuorva, 1 },
    { dfFerix600, 0 },
    { dfFerix600, 1 },
    { dfOmbrel850, 0 },
    { dfOmbrel850, 1 },
    { dfOmbrel850, 2 },
    { dfOmbrel850, 3 },
} };

// "MonItems" fields of each family, in the order they are saved.
const QList<TLogItem>& MonItemsFields(TDeviceFamilyId family)
{
    // Position gives a saved field its meaning, so a changed order would misread existing texts:
    // the eighth field is liTouEnergy here but liPhaseAngle for dfQuorvaK. Being static, the lists
    // outlive the references returned.
    static const QList<TLogItem> QuorvaP { liRealTime, liDemand, liThd, liHarmonics, liEnergy, liPulseInput, liCounter,
        liTouEnergy, liPhaseAngle };
    static const QList<TLogItem> QuorvaK { liRealTime, liDemand, liThd, liHarmonics, liEnergy, liPulseInput, liCounter,
        liPhaseAngle, liAnalogInput, liTouEnergy };
    static const QList<TLogItem> Classic { liRealTime, liDemand, liThd, liHarmonics, liEnergy };
    static const QList<TLogItem> Ferix { liRealTime, liEnergy };
    static const QList<TLogItem> Ombrel { liRealTime, liDemand, liThd, liHarmonics, liEnergy, liPulseInput, liCounter,
        liTouEnergy };
    static const QList<TLogItem> None;
    switch (family) {
    case dfQuorvaP:
        return QuorvaP;
    case dfQuorvaK:
        return QuorvaK;
    case dfQuorva:
    case dfQuorvaR:
        return Classic;
    case dfFerix600:
        return Ferix;
    case dfOmbrel850:
        return Ombrel;
    default:
        return None;
    }
}

bool ReadTruth(const QString& field)
{
    const QString t = field.trimmed();
    bool ok = false;
    const long long number = t.toLongLong(&ok);
    // A whole number decides first: "2" and "-1" are true, "0" is false. "1.5" fails the
    // conversion and, not being "true", reads as false.
    if (ok)
        return number != 0;
    return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

} // namespace

namespace DeviceParts {

QString MainText(const char* text)
{
    // Looked up at each call, so the text follows the translator installed then; without a
    // translation the source text comes back.
    return QCoreApplication::translate("cstMain", text);
}

} // namespace DeviceParts

using DeviceParts::MainText;

// ---- Device type table ----

bool DeviceTypeOf(int typeIndex, TDeviceTypeEntry& entry)
{
    // On false, `entry` keeps whatever the caller had in it.
    if (typeIndex < 0 || typeIndex >= DeviceTypeTableSize)
        return false;
    entry = TypeTable[static_cast<std::size_t>(typeIndex)];
    return true;
}

int FamilyFirstType(TDeviceFamilyId family)
{
    for (int i = 0; i < DeviceTypeTableSize; ++i)
        if (TypeTable[static_cast<std::size_t>(i)].Family == family)
            return i;
    // No row has this family, as with DeviceFamilyCount.
    return -1;
}

int FamilyLastType(TDeviceFamilyId family)
{
    // Searching from the end gives the inclusive upper bound: dfQuorvaK runs from 8 to 12.
    for (int i = DeviceTypeTableSize - 1; i >= 0; --i)
        if (TypeTable[static_cast<std::size_t>(i)].Family == family)
            return i;
    return -1;
}

QString DeviceTypeText(int typeIndex)
{
    if (typeIndex < 0 || typeIndex >= cstMain::DeviceTypeCount)
        return {};
    return MainText(cstMain::SDeviceTypeNames[typeIndex]);
}

// ---- "MonItems" ----

QList<bool> ParseMonItemsText(const QString& text)
{
    QList<bool> fields;
    // Splitting an empty text would yield one empty field, read as a single false.
    if (text.isEmpty())
        return fields;
    // Empty fields are kept, so later ones hold their position: "1,,1" gives true, false, true.
    for (const QString& field : text.split(QLatin1Char(',')))
        fields.append(ReadTruth(field));
    return fields;
}

void ApplyMonItems(TFormDeviceLogic& form, TDeviceFamilyId family, const QString& text)
{
    if (text.isEmpty())
        return;
    const QList<bool> values = ParseMonItemsText(text);
    const QList<TLogItem>& fields = MonItemsFields(family);
    // Every field of the family is overwritten, and surplus values are ignored. For dfQuorva,
    // "1,0,1" turns on liRealTime and liThd and turns off liDemand, liHarmonics and liEnergy.
    // Items outside the family's list keep their state.
    for (int i = 0; i < fields.size(); ++i)
        form.LogItems[fields[i]] = i < values.size() && values[i];
    // Must follow the loop, as it copies the items just set. The other group flags stay as they
    // were.
    if (family == dfOmbrel850) {
        form.GroupFileFlags[lgRealTime] = form.LogItems[liRealTime];
        form.GroupFileFlags[lgDemand] = form.LogItems[liDemand];
        form.GroupFileFlags[lgEnergy] = form.LogItems[liEnergy];
        form.GroupFileFlags[lgTouEnergy] = form.LogItems[liTouEnergy];
        form.GroupFileFlags[lgThd] = form.LogItems[liThd];
        form.GroupFileFlags[lgVhs] = form.LogItems[liHarmonics];
    }
}

QString MonItemsText(const TFormDeviceLogic& form, TDeviceFamilyId family)
{
    QStringList fields;
    // Shares its field list with ApplyMonItems, which keeps both directions in step: dfFerix600
    // with only liRealTime on gives "1,0".
    for (const TLogItem item : MonItemsFields(family))
        fields.append(form.LogItems[item] ? QStringLiteral("1") : QStringLiteral("0"));
    return fields.join(QLatin1Char(','));
}
