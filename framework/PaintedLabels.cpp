#include "PaintedLabels.h"

#include <QPaintDevice>

#include <algorithm>

namespace {

QRect KeptInside(QRect r, const QRect& bounds)
{
    if (r.right() > bounds.right())
        r.moveRight(bounds.right());
    if (r.left() < bounds.left())
        r.moveLeft(bounds.left());
    if (r.bottom() > bounds.bottom())
        r.moveBottom(bounds.bottom());
    if (r.top() < bounds.top())
        r.moveTop(bounds.top());
    return r;
}

} // namespace

QRect TPaintedLabels::Place(QPaintDevice* device, const QString& text, QRect wanted)
{
    if (!device)
        return wanted;
    const QRect bounds(0, 0, device->width(), device->height());
    QRect placed = KeptInside(wanted, bounds);
    auto* sink = dynamic_cast<TPaintedLabels*>(device);
    if (!sink)
        return placed;
    const auto free = [sink](const QRect& r) {
        for (const TPaintedLabel& label : sink->Labels)
            if (label.Rect.intersects(r))
                return false;
        return true;
    };
    // Phasors that point the same way (a voltage and its current at unity power factor) would put
    // their names on one spot: the later one moves a line down or up, the nearest way that is free.
    const int step = std::max(1, wanted.height() + 1);
    const int tries = 2 * (bounds.height() / step + 1);
    // From where it is drawn inside: a phasor far past the edge puts its name at the edge.
    const QRect inside = placed;
    // A box with no free line above or below (large text in a small diagram): the nearest free
    // spot a name's width to the side.
    const int across = std::max(1, wanted.width() + 1);
    const int sideTries = 2 * (bounds.width() / across + 1);
    bool found = false;
    for (int m = 0; m <= sideTries && !found; ++m) {
        const int dx = (m + 1) / 2 * across * (m % 2 ? 1 : -1);
        for (int k = 0; k <= tries; ++k) {
            const int dy = (k + 1) / 2 * step * (k % 2 ? 1 : -1);
            const QRect r = KeptInside(inside.translated(dx, dy), bounds);
            if (free(r)) {
                placed = r;
                found = true;
                break;
            }
        }
    }
    sink->Labels.append({ text, placed });
    return placed;
}
