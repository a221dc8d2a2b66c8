#include "GridFontSizing.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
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

// A record over several lines: the section a column is drawn under and the line it is drawn in.
// Column 0 stays in its own section beside every line.
int BandColumns(const QTreeView* list)
{
    return std::max(0, list->property(ListBandColumns).toInt());
}

int BandSection(int column, int per)
{
    return column == 0 || per <= 0 ? column : (column - 1) % per + 1;
}

int BandLine(int column, int per)
{
    return column == 0 || per <= 0 ? 0 : (column - 1) / per;
}

int BandLines(int columns, int per)
{
    return columns <= 1 || per <= 0 ? 1 : (columns - 2) / per + 1;
}

} // namespace

QString KeepUnitsWithValues(const QString& text)
{
    QString kept;
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char(' ') || !text[i - 1].isDigit())
            continue;
        const QChar next = text[i + 1];
        if (!next.isLetter() && next != QLatin1Char('%') && next != QChar(0x00B0))
            continue;
        if (kept.isEmpty())
            kept = text;
        kept[i] = QChar(0x00A0);
    }
    return kept.isEmpty() ? text : kept;
}

bool IsElidedListColumn(const QTreeView* list, int column)
{
    const QVariant columns = list->property(ListElidedColumns);
    return columns.isValid() && columns.toList().contains(QVariant(column));
}

namespace {

// Light grid lines around each cell, a pixel of room inside them on every side.
class TGridLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto* list = qobject_cast<const QTreeView*>(parent());
        const int per = list ? BandColumns(list) : 0;
        if (per > 0 && index.column() == 0) {
            // Beside a record's lines, the record's number stands level with its first line.
            QStyleOptionViewItem top(option);
            top.displayAlignment = Qt::AlignLeft | Qt::AlignTop;
            PaintCell(painter, top, index, option.rect);
            PaintRecordFoot(painter, option.rect);
            return;
        }
        if (per <= 0 || index.column() > per) {
            PaintCell(painter, option, index, option.rect);
            if (per > 0)
                PaintRecordFoot(painter, option.rect);
            return;
        }
        // A record over several lines: the section draws its column on the first line and the
        // columns stacked under it on the lines below.
        const QList<int> heights = LineHeights(list, index, option.rect.height());
        int top = option.rect.top();
        const int columns = index.model()->columnCount(index.parent());
        for (int line = 0; line < heights.size(); ++line) {
            const QRect rect(option.rect.left(), top, option.rect.width(), heights[line]);
            const int column = index.column() + line * per;
            if (column < columns)
                PaintCell(painter, option, index.siblingAtColumn(column), rect);
            else
                PaintCell(painter, option, QModelIndex(), rect);
            top += heights[line];
        }
        PaintRecordFoot(painter, option.rect);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto* list = qobject_cast<const QTreeView*>(parent());
        if (list && IsElidedListColumn(list, index.column())) {
            // One line, as wide as the column stays.
            QStyleOptionViewItem line(option);
            line.features &= ~QStyleOptionViewItem::WrapText;
            return { list->columnWidth(index.column()), QStyledItemDelegate::sizeHint(line, index).height() + 2 };
        }
        QSize size = QStyledItemDelegate::sizeHint(option, index) + QSize(2, 2);
        // A list that wraps its cells: as tall as the lines the text takes at its column's width
        // (the tree view asks without the width).
        if (!list || !list->wordWrap())
            return size;
        const int per = BandColumns(list);
        if (per > 0 && index.column() == 0) {
            // The record's height, asked once a row: the first column stands beside all its lines.
            int lines = 0;
            for (const int height : LineHeights(list, index, 0))
                lines += height;
            size.setHeight(std::max(lines, WrappedHeight(list, index, list->columnWidth(0))));
            return size;
        }
        if (per > 0)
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

    // The heights of the lines of the record of `index`, each as tall as its tallest cell; the last
    // one takes what is left of `total` (the first column wrapped into more lines than the others).
    QList<int> LineHeights(const QTreeView* list, const QModelIndex& index, int total) const
    {
        const int per = BandColumns(list);
        const int columns = index.model()->columnCount(index.parent());
        QList<int> heights(BandLines(columns, per), 0);
        for (int column = 1; column < columns; ++column)
            heights[BandLine(column, per)] = std::max(heights[BandLine(column, per)],
                WrappedHeight(list, index.siblingAtColumn(column), list->columnWidth(BandSection(column, per))));
        int sum = 0;
        for (const int height : std::as_const(heights))
            sum += height;
        if (total > sum)
            heights.last() += total - sum;
        return heights;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = KeepUnitsWithValues(option->text);
    }

private:
    void PaintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index, QRect rect) const
    {
        QStyleOptionViewItem inner(option);
        inner.rect = rect.adjusted(1, 1, -1, -1);
        if (const auto* list = qobject_cast<const QTreeView*>(parent());
            list && index.isValid() && IsElidedListColumn(list, index.column())) {
            inner.features &= ~QStyleOptionViewItem::WrapText;
            inner.textElideMode = Qt::ElideRight;
        }
        if (index.isValid())
            QStyledItemDelegate::paint(painter, inner, index);
        painter->save();
        painter->setPen(QColor(0xd9, 0xd9, 0xd9));
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }

    // A darker line under a record of several lines, so the records stand apart.
    static void PaintRecordFoot(QPainter* painter, const QRect& rect)
    {
        painter->save();
        painter->setPen(QColor(0x90, 0x90, 0x90));
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->restore();
    }

    // A cell's height on its own line, its text wrapped at `width`; measured with the list's own item
    // options, so that drawing, sizing and the list's geometry agree whoever asks.
    int WrappedHeight(const QTreeView* list, const QModelIndex& index, int width) const
    {
        QStyleOptionViewItem item;
        item.initFrom(list);
        item.font = list->font();
        item.fontMetrics = QFontMetrics(item.font);
        item.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        const int icon = list->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, list);
        item.decorationSize = list->iconSize().isValid() ? list->iconSize() : QSize(icon, icon);
        const int line = QStyledItemDelegate::sizeHint(item, index).height() + 2;
        initStyleOption(&item, index);
        if (item.text.isEmpty() || !list->wordWrap() || IsElidedListColumn(list, index.column()))
            return line;
        const QStyle* style = list->style();
        const int margin = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1) + 2;
        const int lines
            = item.fontMetrics
                  .boundingRect(QRect(0, 0, std::max(1, width - margin), INT_MAX), Qt::TextWordWrap, item.text)
                  .height();
        return std::max(line, lines + line - item.fontMetrics.height());
    }
};

// A list's heading whose texts wrap when its columns are narrowed below them: a section is as tall
// as its lines at its width. A record over several lines has its headings stacked the same way.
class TWrappingHeader : public QHeaderView {
public:
    explicit TWrappingHeader(QWidget* parent)
        : QHeaderView(Qt::Horizontal, parent)
    {
    }

    // The width a column's heading takes on one line, shown or stacked under another.
    int HeadingWidth(int logicalIndex) const
    {
        return std::clamp(
            QHeaderView::sectionSizeFromContents(logicalIndex).width(), minimumSectionSize(), maximumSectionSize());
    }

    // The heights of the heading's lines when a record takes several: each as tall as its tallest
    // heading; the last takes what is left of `total`.
    QList<int> LineHeights(int total) const
    {
        const auto* list = qobject_cast<const QTreeView*>(parentWidget());
        const int per = list ? BandColumns(list) : 0;
        const int columns = count();
        QList<int> heights(BandLines(columns, per), 0);
        for (int column = 1; column < columns; ++column)
            heights[BandLine(column, per)] = std::max(
                heights[BandLine(column, per)], WrappedHeight(column, sectionSize(BandSection(column, per))));
        int sum = 0;
        for (const int height : std::as_const(heights))
            sum += height;
        if (total > sum)
            heights.last() += total - sum;
        return heights;
    }

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
        if (!(defaultAlignment() & Qt::TextWordWrap) || !model())
            return size;
        const auto* list = qobject_cast<const QTreeView*>(parentWidget());
        if (list && BandColumns(list) > 0) {
            int lines = 0;
            for (const int height : LineHeights(0))
                lines += height;
            size.setHeight(std::max(lines, WrappedHeight(0, sectionSize(0))));
            return size;
        }
        size.setHeight(WrappedHeight(logicalIndex, sectionSize(logicalIndex)));
        return size;
    }

    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        const auto* list = qobject_cast<const QTreeView*>(parentWidget());
        const int per = list ? BandColumns(list) : 0;
        if (per <= 0 || logicalIndex == 0 || logicalIndex > per || !model()) {
            QHeaderView::paintSection(painter, rect, logicalIndex);
            return;
        }
        const QList<int> heights = LineHeights(rect.height());
        int top = rect.top();
        for (int line = 0; line < heights.size(); ++line) {
            QStyleOptionHeader option;
            initStyleOptionForIndex(&option, logicalIndex);
            option.rect = QRect(rect.left(), top, rect.width(), heights[line]);
            const int column = logicalIndex + line * per;
            option.text = column < count() ? model()->headerData(column, orientation()).toString() : QString();
            painter->save();
            style()->drawControl(QStyle::CE_Header, &option, painter, this);
            painter->restore();
            top += heights[line];
        }
    }

private:
    int WrappedHeight(int logicalIndex, int width) const
    {
        const int line = QHeaderView::sectionSizeFromContents(logicalIndex).height();
        const QString text = model()->headerData(logicalIndex, orientation()).toString();
        const int margin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
        const QRect lines
            = fontMetrics().boundingRect(QRect(0, 0, std::max(1, width - margin), INT_MAX), Qt::TextWordWrap, text);
        return std::max(line, lines.height() + line - fontMetrics().height());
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

void WrapListHeading(QTreeView* list)
{
    QHeaderView* old = list->header();
    if (dynamic_cast<TWrappingHeader*>(old))
        return;
    auto* header = new TWrappingHeader(list);
    const int columns = old->count();
    QList<int> sizes;
    for (int c = 0; c < columns; ++c)
        sizes += old->sectionSize(c);
    header->setSectionsClickable(old->sectionsClickable());
    header->setSectionsMovable(old->sectionsMovable());
    header->setStretchLastSection(old->stretchLastSection());
    header->setDefaultAlignment(old->defaultAlignment());
    header->setHighlightSections(old->highlightSections());
    header->setVisible(!old->isHidden());
    list->setHeader(header);
    for (int c = 0; c < columns && c < header->count(); ++c)
        header->resizeSection(c, sizes[c]);
}

int ListHeadingWidth(const QTreeView* list, int column)
{
    if (const auto* wrapping = dynamic_cast<const TWrappingHeader*>(list->header()))
        return wrapping->HeadingWidth(column);
    return list->header()->sectionSizeHint(column);
}

QRect ListCellRect(const QTreeView* list, const QModelIndex& index)
{
    const int per = BandColumns(list);
    const int column = index.column();
    const int section = BandSection(column, per);
    if (!index.isValid() || list->header()->isSectionHidden(section))
        return {};
    const QRect row = list->visualRect(index.siblingAtColumn(section));
    const auto* delegate = dynamic_cast<const TGridLineDelegate*>(list->itemDelegate());
    if (per <= 0 || column == 0 || !delegate || !row.isValid())
        return row;
    const QList<int> heights = delegate->LineHeights(list, index, row.height());
    int top = row.top();
    for (int line = 0; line < BandLine(column, per); ++line)
        top += heights[line];
    return { row.left(), top, row.width(), heights[BandLine(column, per)] };
}

QRect ListHeadingRect(const QTreeView* list, int column)
{
    const QHeaderView* header = list->header();
    const int per = BandColumns(list);
    const int section = BandSection(column, per);
    if (column < 0 || column >= header->count() || header->isSectionHidden(section))
        return {};
    const QRect whole(header->sectionViewportPosition(section), 0, header->sectionSize(section), header->height());
    const auto* wrapping = dynamic_cast<const TWrappingHeader*>(header);
    if (per <= 0 || column == 0 || !wrapping)
        return whole;
    const QList<int> heights = wrapping->LineHeights(header->height());
    int top = 0;
    for (int line = 0; line < BandLine(column, per); ++line)
        top += heights[line];
    return { whole.left(), top, whole.width(), heights[BandLine(column, per)] };
}
