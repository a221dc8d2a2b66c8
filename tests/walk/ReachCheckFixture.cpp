/*
 * Compares the page in a window's "PageScroll" area with the width of its viewport and returns one
 * text per fault. The scroll bar's range shows whether the whole page is too wide, then the
 * positions of its buttons and group boxes name what lies past the edge.
 */
#include "ReachCheckFixture.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QScrollArea>
#include <QScrollBar>

QStringList SidewaysFaults(QWidget* window, const QString& where)
{
    QStringList faults;
    auto* area = window ? window->findChild<QScrollArea*>(QStringLiteral("PageScroll")) : nullptr;
    // An empty list can also mean nothing was measured: a null window, or no page on show.
    if (!area || !area->widget() || !area->isVisible())
        return faults;
    QWidget* content = area->widget();
    const int view = area->viewport()->width();
    if (const int beyond = area->horizontalScrollBar()->maximum(); beyond > 0)
        faults += QStringLiteral("%1: the page scrolls sideways (%2 px wider than its view of %3 px)")
                      .arg(where)
                      .arg(beyond)
                      .arg(view);
    QList<QWidget*> reached;
    for (QAbstractButton* button : content->findChildren<QAbstractButton*>())
        reached += button;
    for (QGroupBox* group : content->findChildren<QGroupBox*>())
        reached += group;
    for (QWidget* w : reached) {
        if (!w->isVisibleTo(content))
            continue;
        // Measured in the page's own coordinates, so the scroll position does not shift the
        // result.
        const int left = w->mapTo(content, QPoint(0, 0)).x();
        const int right = left + w->width();
        // `right` is one past the last pixel: in a view of 800 px, a button at 700 fits when 100
        // wide (800) and is a fault when 101 wide (801).
        if (right > view) {
            const auto* button = qobject_cast<QAbstractButton*>(w);
            const auto* group = qobject_cast<QGroupBox*>(w);
            faults += QStringLiteral("%1: \"%2\" (%3) reaches %4 px, beyond the right edge of the view (%5 px)")
                          .arg(where,
                              button      ? button->text()
                                  : group ? group->title()
                                          : QString(),
                              w->objectName())
                          .arg(right)
                          .arg(view);
        }
    }
    return faults;
}
