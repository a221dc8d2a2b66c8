#include "GridFontSizing.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>

namespace {

class TGridFontSizing : public QObject {
public:
    TGridFontSizing(QTableView* grid, int designRow, int designColumn, std::function<void()> columns)
        : QObject(grid)
        , Grid(grid)
        , DesignRow(designRow)
        , DesignColumn(designColumn)
        , Columns(std::move(columns))
    {
        grid->installEventFilter(this);
        Apply();
    }

    void Set(int designRow, int designColumn, std::function<void()> columns)
    {
        DesignRow = designRow;
        DesignColumn = designColumn;
        Columns = std::move(columns);
        Apply();
    }

    void Apply()
    {
        const int points = Grid->font().pointSize() > 0 ? Grid->font().pointSize() : 8;
        // Never lower than a line of the text: Qt's own least row height is more generous than the rule.
        const int line = Grid->fontMetrics().height() + 2;
        Grid->verticalHeader()->setMinimumSectionSize(line);
        Grid->verticalHeader()->setDefaultSectionSize(std::max(DesignRow + points - 8, line));
        Grid->horizontalHeader()->setDefaultSectionSize(std::max(DesignColumn + 6 * points - 48, 16));
        if (Columns)
            Columns();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == Grid && event->type() == QEvent::FontChange)
            Apply();
        return QObject::eventFilter(watched, event);
    }

private:
    QTableView* Grid;
    int DesignRow;
    int DesignColumn;
    std::function<void()> Columns;
};

} // namespace

void SizeGridByFont(QTableView* grid, int designRow, int designColumn, std::function<void()> columns)
{
    for (QObject* child : grid->children())
        if (auto* sizing = dynamic_cast<TGridFontSizing*>(child)) {
            sizing->Set(designRow, designColumn, std::move(columns));
            return;
        }
    new TGridFontSizing(grid, designRow, designColumn, std::move(columns));
}
