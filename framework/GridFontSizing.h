#pragma once

#include <functional>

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
