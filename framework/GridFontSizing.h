#pragma once

#include <QRect>

#include <functional>

class QModelIndex;
class QTableView;

// A grid's cells are designed for 8 pt (`designRow` high, `designColumn` wide). They follow the
// grid's font from now on, whenever it changes (a text size is applied to a page after its grid is
// built): the default column width grows by 6 pixels and the default row height by 1 per point above
// 8 (shrinks below), a row never lower than a line of the text. `columns` then sizes the columns that derive from the
// default width.
void SizeGridByFont(QTableView* grid, int designRow, int designColumn, std::function<void()> columns = {});

class QTreeView;

// A report list follows the text size like the captions beside it: its grid lines are drawn by the
// list (a style sheet would hold its font at the size it had when the sheet was set), its cells and
// heading take the page's font, its rows and columns grow with their texts, and a height the page
// gave it at 8 pt follows the font: a least height grows by the font's ratio to 8 pt, and a list
// held to one height (to show its rows) is held to what its rows need now.
void SizeListByFont(QTreeView* list);

// Properties of a report list: its columns wrap their texts to stay in its view (set by the list's
// column fit), or it keeps them whole and scrolls sideways (a column per harmonic order).
inline constexpr const char* ListWrapsColumns = "listWrapsColumns";
inline constexpr const char* ListScrollsSideways = "listScrollsSideways";
// A report list whose rows grow with the lines of their cells (SizeListByFont): only such a list
// wraps its columns; another would show its wrapped cells cut at one line.
inline constexpr const char* ListRowsFollowText = "listRowsFollowText";

// `text` with the blank between a number and the unit after it ("50.19 Hz", "28.48 kvar") made one
// that no line breaks at: a wrapped cell keeps a value and its unit on one line, and its column is
// at least as wide as the two. A blank before a further number (a time stamp's time after its
// date) stays a place to break.
QString KeepUnitsWithValues(const QString& text);

// The columns of a report list that show the head of a text no one reads across (a capture's
// thousands of samples, which Save writes whole), as a list of column numbers: such a column keeps
// the width the page gave it (at the text size on show) and draws its text on one line, cut at
// its edge, whatever the column fit does with the others.
inline constexpr const char* ListElidedColumns = "listElidedColumns";
bool IsElidedListColumn(const QTreeView* list, int column);

// A report list whose columns do not fit its view even wrapped at their blanks shows each record over
// several lines: its first column (the record's number or caption) stays at the left beside all of
// the record's lines, and the other columns follow it `ListBandColumns` to a line, each line's
// columns under the sections of the first line (the sections past the first line's are hidden). A
// record reads along its first line, then the next, in the columns' order; the heading is stacked
// the same way. 0 or unset: a record on one line.
inline constexpr const char* ListBandColumns = "listBandColumns";

// The heading of a report list, whose texts wrap when its columns are narrowed below them, and stack
// over each other as the list's cells do when a record takes several lines.
void WrapListHeading(QTreeView* list);

// The width a column's heading takes on one line, whether its section is shown or stacked under another.
int ListHeadingWidth(const QTreeView* list, int column);

// Where a list draws a cell in its viewport, a record on one line or over several; a null rect for
// a column it does not show.
QRect ListCellRect(const QTreeView* list, const QModelIndex& index);
// Where a list's heading draws the heading of `column`; a null rect for a column it does not show.
QRect ListHeadingRect(const QTreeView* list, int column);
