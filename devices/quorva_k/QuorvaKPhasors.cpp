/*
 * Chooses which of the nine angle registers are drawn as voltages and currents, then passes them
 * to the shared circle routine.
 */
#include "QuorvaKPhasors.h"

#include "FormatSettings.h"
#include "glbMain.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

void DrawPhaseAngleDiagram(
    QPainter& canvas, int size, const std::array<std::int32_t, 9>& a, bool lineToLine, bool from301)
{
    QList<std::pair<QString, int>> voltages;
    if (!lineToLine) {
        voltages = { { QStringLiteral("V A"), 0 }, { QStringLiteral("V B"), a[0] }, { QStringLiteral("V C"), a[1] } };
    } else {
        voltages = { { QStringLiteral("V AB"), 0 }, { QStringLiteral("V BC"), from301 ? a[0] : a[5] } };
        if (from301)
            voltages.append({ QStringLiteral("V CA"), a[1] });
    }
    // Line-to-line without from301 takes the currents from a[6] to a[8]; every other case takes
    // a[2] to a[4].
    const std::size_t first = lineToLine && !from301 ? 6 : 2;
    DrawPhaseAngleCircle(canvas, size, voltages, { a[first], a[first + 1], a[first + 2] });
}
