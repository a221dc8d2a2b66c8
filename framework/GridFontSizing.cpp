#include "GridFontSizing.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <climits>
#include <cmath>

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
        // The headings take the grid's font: a heading the font change passed by (a grid built on a
        // page after its panels) would keep the size it was built at. An empty font is no font of
        // its own: the heading takes its grid's again.
        for (QHeaderView* header : { Grid->horizontalHeader(), Grid->verticalHeader() })
            if (header->font() != Grid->font() && !header->testAttribute(Qt::WA_SetFont))
                header->setFont(QFont());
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

// Light grid lines around each cell, a pixel of room inside them on every side.
class TGridLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem inner(option);
        inner.rect.adjust(1, 1, -1, -1);
        QStyledItemDelegate::paint(painter, inner, index);
        painter->save();
        painter->setPen(QColor(0xd9, 0xd9, 0xd9));
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index) + QSize(2, 2);
        // A list that wraps its cells: as tall as the lines the text takes at its column's width
        // (the tree view asks without the width).
        const auto* list = qobject_cast<const QTreeView*>(parent());
        if (!list || !list->wordWrap())
            return size;
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        if (item.text.isEmpty())
            return size;
        const QStyle* style = list->style();
        const int margin = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1) + 2;
        const int width = std::max(1, list->columnWidth(index.column()) - margin);
        const int lines
            = item.fontMetrics.boundingRect(QRect(0, 0, width, INT_MAX), Qt::TextWordWrap, item.text).height();
        size.setHeight(std::max(size.height(), lines + size.height() - item.fontMetrics.height()));
        return size;
    }
};

constexpr int DesignPoints = 8;

class TListFontSizing : public QObject {
public:
    explicit TListFontSizing(QTreeView* list)
        : QObject(list)
        , List(list)
    {
        list->setItemDelegate(new TGridLineDelegate(list));
        list->installEventFilter(this);
        Viewport = list->viewport();
        Viewport->installEventFilter(this);
        // A sideways scroll bar that comes or goes takes or gives a held list's height.
        connect(list->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
            if (Held)
                Apply();
        });
        // Rows grown or shrunk (cells wrapped to the view's width) change what a held list needs.
        connect(list->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
            if (Held)
                Apply();
        });
        if (QAbstractItemModel* model = list->model()) {
            connect(model, &QAbstractItemModel::dataChanged, this, &TListFontSizing::ScheduleLastColumn);
            connect(model, &QAbstractItemModel::rowsInserted, this, &TListFontSizing::ScheduleLastColumn);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == List && event->type() == QEvent::FontChange) {
            // The heights the page set after building the list are its design: read at the first change.
            if (!Designed) {
                Designed = true;
                DesignLeast = List->minimumHeight();
                Held = List->minimumHeight() > 0 && List->minimumHeight() == List->maximumHeight();
            }
            // Once the heading and the rows have the new font too.
            QTimer::singleShot(0, this, [this] {
                Apply();
                FitLastColumn();
            });
        }
        if (watched == Viewport && event->type() == QEvent::Resize)
            ScheduleLastColumn();
        return QObject::eventFilter(watched, event);
    }

private:
    void ScheduleLastColumn()
    {
        if (LastColumnPending)
            return;
        LastColumnPending = true;
        QTimer::singleShot(0, this, [this] {
            LastColumnPending = false;
            FitLastColumn();
        });
    }

    // The last column fills the list while the columns leave it room, and keeps what its texts and
    // heading need when they do not: stretched, it would be squeezed below them.
    void FitLastColumn()
    {
        // Columns wrapped to the view are already as wide as the view.
        if (List->property(ListWrapsColumns).toBool())
            return;
        QHeaderView* header = List->header();
        const int last = header->logicalIndex(header->count() - 1);
        if (last < 0)
            return;
        int before = 0;
        for (int c = 0; c < header->count(); ++c)
            if (c != last && !header->isSectionHidden(c))
                before += header->sectionSize(c);
        const int need = std::max(
            static_cast<const QAbstractItemView*>(List)->sizeHintForColumn(last), header->sectionSizeHint(last));
        const bool room = before + need <= List->viewport()->width();
        if (header->stretchLastSection() != room)
            header->setStretchLastSection(room);
        if (!room && header->sectionSize(last) < need)
            header->resizeSection(last, need);
    }

    void Apply()
    {
        const double points = List->font().pointSizeF() > 0 ? List->font().pointSizeF() : DesignPoints;
        if (points == DesignPoints || DesignLeast <= 0)
            return;
        if (!Held) {
            List->setMinimumHeight(static_cast<int>(std::lround(DesignLeast * points / DesignPoints)));
            return;
        }
        QHeaderView* header = List->header();
        int height = 2 * List->frameWidth() + (header->isHidden() ? 0 : header->sizeHint().height());
        const QAbstractItemModel* model = List->model();
        for (int row = 0; model && row < model->rowCount(); ++row)
            height += List->sizeHintForRow(row);
        if (List->horizontalScrollBar()->maximum() > 0)
            height += List->horizontalScrollBar()->sizeHint().height();
        if (height != List->height() || List->minimumHeight() != height) {
            List->setFixedHeight(height);
            // The page and the view around it learn the new height at once, so a page that grows
            // past its view scrolls rather than overlapping what lies below the list.
            for (QWidget* w = List->parentWidget(); w; w = w->parentWidget())
                w->updateGeometry();
        }
    }

    QTreeView* List;
    // Known from the start: the list is gone in part when its viewport goes.
    QObject* Viewport = nullptr;
    bool LastColumnPending = false;
    bool Designed = false;
    bool Held = false;
    int DesignLeast = 0;
};

} // namespace

void SizeListByFont(QTreeView* list)
{
    list->setProperty(ListRowsFollowText, true);
    new TListFontSizing(list);
}

void SizeGridByFont(QTableView* grid, int designRow, int designColumn, std::function<void()> columns)
{
    for (QObject* child : grid->children())
        if (auto* sizing = dynamic_cast<TGridFontSizing*>(child)) {
            sizing->Set(designRow, designColumn, std::move(columns));
            return;
        }
    new TGridFontSizing(grid, designRow, designColumn, std::move(columns));
}
