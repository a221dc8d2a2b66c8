#pragma once

#include <QString>
#include <QStringList>

// Names of the Ombrel 850's monitor parameters (0-352): the quantities an alarm channel watches
// and an alarm record names. Free functions of the model index: model index 0 measures power
// only and names only its power quantities.
namespace Ombrel850 {

inline constexpr int MonitorParameterCount = 353;

// The name of an index; empty outside 0-352 and for a quantity the model does not name. With
// `withSource` a non-empty name gets its source code and "> " in front ("R1", "R2", "D1", "D2"),
// and the incoming ranges " (Incoming)" after it.
QString MonitorParameterName(int modelIndex, int index, bool withSource);
// "Real-Time Metering(Incoming)", "Real-Time Metering(User)", "Demand(Incoming)", "Demand(User)";
// empty outside 0-352.
QString MonitorParameterCategory(int index);
// 0-3 for the four category captions (exact), 0 for any other text.
int MonitoringGroupIndex(const QString& caption);
// The lowest index of category 0-3 whose name (without source) is `name`; 0 when none matches
// or the category is outside 0-3.
int MonitorParameterIndex(int modelIndex, int category, const QString& name);
// The names of a category's indexes in ascending order, empty names left out. False (and `items`
// unchanged) for a category position outside 0-3.
bool FillAlarmVariableList(int modelIndex, int categoryPosition, QStringList& items);

} // namespace Ombrel850
