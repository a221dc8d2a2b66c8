#pragma once

// How a device page lays itself out at every text size: its font, value labels of a fixed size that
// a new value does not lay out again, widgets held to the designed width, edits as wide as their
// widest text, report lists whose columns keep to their view, and panels that give up columns so the
// page keeps to its view's width. Each is a watcher the widget owns, set once and run again when its
// font, its view or its contents change. The page base (`TFrameDevicePage`) offers them to the pages
// under the same names; this unit knows no page, only the widgets it is given.

#include <QFont>

class QAbstractItemView;
class QLabel;
class QLineEdit;
class QString;
class QTreeView;
class QWidget;

namespace PageLayout {

// The width the pages were designed for, at 8 pt.
inline constexpr int DesignPageWidth = 765;

// The font every page is drawn in, at 8 pt.
QFont PageFont();

// The designed width at the text size of `widget`.
int DesignWidth(const QWidget* widget);

// Holds `widget` to the designed width at its text size, also after the size changes, but never
// below the width of what it holds; called again, it measures again.
void CapToDesignWidth(QWidget* widget);

// A measured-value label at a fixed size: its designed least width scaled with the text size, or the
// widest text it has shown, widened once by a longer value (set once per label).
void SizeAsValue(QLabel* label);

// Keeps an edit wide enough for `widest` at any text size; held, no wider than that either.
void FitToWidestText(QLineEdit* edit, const QString& widest);
void HoldToWidestText(QLineEdit* edit, const QString& widest);

// The column fit of a list (`TFrameDevicePage::FitColumns`), and the marks it reads.
void FitColumns(QAbstractItemView* view);
void MarkScrollsSideways(QAbstractItemView* list);
void MarkElidedColumn(QTreeView* list, int column);

// The marks the reflow of a page reads (`TFrameDevicePage::MarkValuePairs`, `MarkWrappingRows`,
// `MarkHeadingLines`).
enum class PairOrder { DownColumns, AlongRows };
void MarkValuePairs(QWidget* panel, int cells, PairOrder order);
// How the pairs of a panel are read, as marked (down its columns when unmarked).
PairOrder ValuePairOrder(const QWidget* panel);
void MarkWrappingRows(QWidget* panel, int keep, int cells);
void MarkHeadingLines(QWidget* panel, int first, int rows);
// A group of items (radio buttons) laid out row by row across `across` columns: it gives up
// columns keeping its items in reading order, and is never taken for a grid of groups.
void MarkItemsAcross(QWidget* group, int across);

// Gives `page` the reflow that keeps it no wider than its view (once).
void KeepToViewWidth(QWidget* page);

} // namespace PageLayout
