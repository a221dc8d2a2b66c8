#include "WrapRow.h"

#include <QEvent>
#include <QPointer>
#include <QStyle>
#include <QWidget>
#include <QWidgetItem>

#include <algorithm>

TWrapRow::TWrapRow(QWidget* parent)
    : QLayout(parent)
{
    // Its own: inside a page's column it would take the column's, which is none.
    setSpacing(6);
}

TWrapRow::~TWrapRow()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void TWrapRow::addWidget(QWidget* widget)
{
    QLayout::addWidget(widget);
}

void TWrapRow::AddPair(QWidget* caption, QWidget* value)
{
    QLayout::addWidget(caption);
    JoinNext = true;
    QLayout::addWidget(value);
}

void TWrapRow::addStretch()
{
    RightFrom = static_cast<int>(Entries.size());
}

void TWrapRow::addItem(QLayoutItem* item)
{
    Entries.append({ item, JoinNext && !Entries.isEmpty() });
    JoinNext = false;
    invalidate();
}

int TWrapRow::count() const
{
    return static_cast<int>(Entries.size());
}

QLayoutItem* TWrapRow::itemAt(int index) const
{
    return index >= 0 && index < Entries.size() ? Entries[index].Item : nullptr;
}

QLayoutItem* TWrapRow::takeAt(int index)
{
    if (index < 0 || index >= Entries.size())
        return nullptr;
    const TEntry taken = Entries.takeAt(index);
    // An item that followed the head of its unit heads what is left of it.
    if (!taken.Joined && index < Entries.size())
        Entries[index].Joined = false;
    if (RightFrom > index)
        --RightFrom;
    invalidate();
    return taken.Item;
}

Qt::Orientations TWrapRow::expandingDirections() const
{
    return {};
}

bool TWrapRow::hasHeightForWidth() const
{
    return true;
}

int TWrapRow::heightForWidth(int width) const
{
    return Arrange(QRect(0, 0, width, 0), false);
}

int TWrapRow::Spacing() const
{
    // Never less than a blank of the text: at a large text size the spacing set would let a caption
    // run into its value.
    const QWidget* parent = parentWidget();
    const int blank = parent ? parent->fontMetrics().horizontalAdvance(QLatin1Char(' ')) + 2 : 0;
    return std::max(spacing(), blank);
}

QSize TWrapRow::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (const TEntry& entry : Entries) {
        if (entry.Item->isEmpty())
            continue;
        const QSize hint = entry.Item->sizeHint();
        width += (width > 0 ? Spacing() : 0) + hint.width();
        height = std::max(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return { width + m.left() + m.right(), height + m.top() + m.bottom() };
}

QSize TWrapRow::minimumSize() const
{
    // The widest unit on a line of its own: an item at its least (a button's is its whole text), a
    // caption with what it names at their preferred widths.
    int widest = 0;
    int unit = 0;
    int height = 0;
    for (const TEntry& entry : Entries) {
        if (entry.Item->isEmpty())
            continue;
        const QSize hint = entry.Item->sizeHint();
        if (entry.Joined && unit > 0)
            unit += Spacing() + hint.width();
        else
            unit = entry.Item->minimumSize().width();
        widest = std::max(widest, unit);
        height = std::max(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return { widest + m.left() + m.right(), height + m.top() + m.bottom() };
}

void TWrapRow::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    Arrange(rect, true);
}

int TWrapRow::Arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int gap = Spacing();
    // The units in order: a run of items that stays on one line.
    struct TUnit {
        QList<int> Items;
        QList<QSize> Sizes;
        int Width = 0;
        int Height = 0;
        bool Right = false;
    };
    QList<TUnit> units;
    for (int k = 0; k < Entries.size(); ++k) {
        const TEntry& entry = Entries[k];
        if (entry.Item->isEmpty())
            continue;
        if (!entry.Joined || units.isEmpty()) {
            units.append(TUnit {});
            units.last().Right = RightFrom >= 0 && k >= RightFrom;
        } else {
            units.last().Width += gap;
        }
        const QSize hint = entry.Item->sizeHint();
        units.last().Items.append(k);
        units.last().Sizes.append(hint);
        units.last().Width += hint.width();
        units.last().Height = std::max(units.last().Height, hint.height());
    }
    // An item alone that is wider than the row (a panel that wraps within itself) takes the row's
    // width, down to its least, and the height it needs at that width.
    for (TUnit& unit : units) {
        if (unit.Items.size() != 1 || unit.Width <= area.width())
            continue;
        QLayoutItem* item = Entries[unit.Items.first()].Item;
        const int width = std::max(area.width(), item->minimumSize().width());
        const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : unit.Height;
        unit.Sizes.first() = QSize(width, height);
        unit.Width = width;
        unit.Height = height;
    }
    // Lines: as many units as fit the width; a unit wider than the width takes a line alone.
    int y = area.top();
    int first = 0;
    bool anyLine = false;
    while (first < units.size()) {
        int width = units[first].Width;
        int height = units[first].Height;
        int end = first + 1;
        while (end < units.size() && width + gap + units[end].Width <= area.width()) {
            width += gap + units[end].Width;
            height = std::max(height, units[end].Height);
            ++end;
        }
        if (anyLine)
            y += gap;
        anyLine = true;
        if (apply) {
            // The units that stand at the right take the room left on the line before them.
            const int room = std::max(0, area.width() - width);
            int x = area.left();
            for (int u = first; u < end; ++u) {
                if (units[u].Right && (u == first || !units[u - 1].Right))
                    x += room;
                for (int i = 0; i < units[u].Items.size(); ++i) {
                    QLayoutItem* item = Entries[units[u].Items[i]].Item;
                    const QSize size = units[u].Sizes[i];
                    const int top = (item->alignment() & Qt::AlignTop) ? y : y + (height - size.height()) / 2;
                    item->setGeometry(QRect(QPoint(x, top), size));
                    x += size.width() + gap;
                }
            }
        }
        y += height;
        first = end;
    }
    return y - area.top() + contentsMargins().top() + contentsMargins().bottom();
}

namespace {

class TCaptionWidths : public QObject {
public:
    TCaptionWidths(const QList<QWidget*>& captions, QObject* parent)
        : QObject(parent)
    {
        for (QWidget* caption : captions) {
            Captions.append(caption);
            caption->installEventFilter(this);
        }
        Apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FontChange)
            Apply();
        return QObject::eventFilter(watched, event);
    }

private:
    void Apply()
    {
        int widest = 0;
        for (const QPointer<QWidget>& caption : Captions)
            if (caption && !caption->isHidden())
                widest = std::max(widest, caption->sizeHint().width());
        for (const QPointer<QWidget>& caption : Captions)
            if (caption)
                caption->setMinimumWidth(widest);
    }

    QList<QPointer<QWidget>> Captions;
};

} // namespace

void AlignCaptions(const QList<QWidget*>& captions)
{
    if (!captions.isEmpty())
        new TCaptionWidths(captions, captions.first());
}
