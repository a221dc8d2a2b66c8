#pragma once

#include <functional>

class QTableView;

// A grid's cells are designed for 8 pt (`designRow` high, `designColumn` wide). They follow the
// grid's font from now on, whenever it changes (a text size is applied to a page after its grid is
// built): the default column width grows by 6 pixels and the default row height by 1 per point above
// 8 (shrinks below), a row never lower than a line of the text. `columns` then sizes the columns that derive from the
// default width.
void SizeGridByFont(QTableView* grid, int designRow, int designColumn, std::function<void()> columns = {});
