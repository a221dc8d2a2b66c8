/*
 * Turns a monitor parameter index into its display text and back, driven by one table of index
 * ranges. MonitorParameterName does the main work: it finds the range, splits the offset into item
 * and channel or user, and gives an empty name where the model has none. The reverse search and
 * the list filler call it for the indexes of a category, so a change to the naming reaches them as
 * well.
 */
#include "glbOmbrel850Names.h"

#include "cstOmbrel850.h"

#include <algorithm>
#include <iterator>

using namespace cstOmbrel850;

namespace Ombrel850 {

namespace {

// One range of indexes: its first index, how many items per channel or user (0: fixed names), the
// item texts, and which items model index 0 names.
struct TRange {
    int First;
    int Last;
    int Category;
    bool ThreePhaseUsers; // the suffix names users 301/201 .. 306/206, else channels 101 .. 118
    const char* const* Items;
    int ItemCount;
    bool (*PowerOnly)(int item); // model index 0
};

bool RealTimeIncomingPower(int item)
{
    return item == 13 || item == 17 || item == 18 || item == 19;
}
bool DemandIncomingPower(int item)
{
    return item == 0 || item == 1 || item == 8 || item == 9 || item == 16 || item == 17 || item == 24 || item == 25;
}
bool Item1(int item)
{
    return item == 1;
}
bool Item0(int item)
{
    return item == 0;
}
bool Items2And3(int item)
{
    return item == 2 || item == 3;
}
bool Items0And1(int item)
{
    return item == 0 || item == 1;
}

// The ranges lie end to end from 0 to 352 in ascending order, which is why the first match in
// MonitorParameterIndex is the lowest one. ItemCount must divide its range evenly: 29 to 118 is 90
// indexes, 5 for each of 18 channels.
const TRange Ranges[] = {
    { 0, 28, 0, false, RealTimeIncomingItems, 0, RealTimeIncomingPower },
    { 29, 118, 1, false, RealTimeChannelItems, 5, Item1 },
    { 119, 142, 1, true, RealTimeUserItems, 4, Item0 },
    { 143, 172, 2, false, DemandIncomingItems, 0, DemandIncomingPower },
    { 173, 316, 3, false, DemandChannelItems, 8, Items2And3 },
    { 317, 352, 3, true, DemandUserItems, 6, Items0And1 },
};

const TRange* RangeOf(int index)
{
    for (const TRange& r : Ranges)
        if (index >= r.First && index <= r.Last)
            return &r;
    return nullptr;
}

const char* const SourceOfCategory[4] = { SourceR1, SourceR2, SourceD1, SourceD2 };

} // namespace

QString MonitorParameterName(int modelIndex, int index, bool withSource)
{
    const TRange* r = RangeOf(index);
    if (!r)
        return {};
    const int k = index - r->First;
    // Items run fastest. Index 131 is offset 12 in the range from 119: 12 % 4 is item 0 and 12 / 4
    // is user 3, so the suffix is (CH304/204).
    const int item = r->ItemCount ? k % r->ItemCount : k;
    if (modelIndex == 0 && !r->PowerOnly(item))
        return {};
    QString name = QString::fromLatin1(r->Items[item]);
    if (r->ItemCount) {
        const int n = k / r->ItemCount;
        name += r->ThreePhaseUsers ? QStringLiteral(" (CH%1/%2)").arg(301 + n).arg(201 + n)
                                   : QStringLiteral(" (CH%1)").arg(101 + n);
    }
    if (!withSource)
        return name;
    QString text = QString::fromLatin1(SourceOfCategory[r->Category]) + QStringLiteral("> ") + name;
    if (r->Category == 0 || r->Category == 2)
        text += QStringLiteral(" (") + QString::fromLatin1(Incoming) + QStringLiteral(")");
    return text;
}

QString MonitorParameterCategory(int index)
{
    const TRange* r = RangeOf(index);
    return r ? QString::fromLatin1(CategoryCaptions[r->Category]) : QString();
}

int MonitoringGroupIndex(const QString& caption)
{
    for (int k = 0; k < 4; ++k)
        if (caption == QLatin1String(CategoryCaptions[k]))
            return k;
    return 0;
}

int MonitorParameterIndex(int modelIndex, int category, const QString& name)
{
    for (const TRange& r : Ranges) {
        if (r.Category != category)
            continue;
        for (int i = r.First; i <= r.Last; ++i) {
            const QString candidate = MonitorParameterName(modelIndex, i, false);
            // Without the empty test, an empty `name` would match the first quantity that model
            // index 0 leaves unnamed.
            if (!candidate.isEmpty() && candidate == name)
                return i;
        }
    }
    return 0;
}

bool FillAlarmVariableList(int modelIndex, int categoryPosition, QStringList& items)
{
    if (categoryPosition < 0 || categoryPosition > 3)
        return false;
    items.clear();
    // Categories 1 and 3 span two ranges, so channel names come first and user names follow. On
    // model index 0 the gaps close up, so a list position is no parameter index.
    for (const TRange& r : Ranges) {
        if (r.Category != categoryPosition)
            continue;
        for (int i = r.First; i <= r.Last; ++i)
            if (QString name = MonitorParameterName(modelIndex, i, false); !name.isEmpty())
                items += name;
    }
    return true;
}

} // namespace Ombrel850
