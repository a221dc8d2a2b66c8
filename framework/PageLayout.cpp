#include "PageLayout.h"

#include "GridFontSizing.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

#include <climits>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr const char* ValuePairs = "pageValuePairs";
// A grid of rows (a table of settings) whose rows each go on in a second line when the page is too
// narrow for their columns.
constexpr const char* WrapsRows = "pageWrapsRows";
// The columns at the left of such a grid that stay where they are (the rows' captions).
constexpr const char* KeptColumns = "pageKeptColumns";
// The grid columns that go on below as one (an entry's number and its edit).
constexpr const char* WrapUnit = "pageWrapUnit";
// The grid rows of such a table that hold one heading of several lines: its first and its count.
constexpr const char* HeadingFirst = "pageHeadingFirst";
constexpr const char* HeadingRows = "pageHeadingRows";
// A group of items laid out row by row across its columns (radio buttons): it gives up columns
// keeping its items in reading order.
constexpr const char* ItemsAcross = "pageItemsAcross";
// A panel of pairs read along its rows (numbered inputs): they refill fewer columns row by row.
constexpr const char* PairsAlongRows = "pagePairsAlongRows";

// A group of items (radio buttons): never a grid of groups, whatever it holds.
constexpr const char* ItemGroup = "pageItemGroup";

class TValueLabelSizer;

// A new text of a label sends the label no event, but its repaint is asked of its window (also for a
// label scrolled out of view, which is then not drawn). The window's request is where the value
// labels of that window that now hold a longer text are widened: before anything is drawn, and also
// those out of view, which would otherwise keep their width until scrolled to.
class TValueLabelWatch : public QObject {
public:
    static void Watch(TValueLabelSizer* sizer, QWidget* window);
    static void Forget(TValueLabelSizer* sizer, TValueLabelWatch* watch)
    {
        if (watch)
            watch->Sizers.remove(sizer);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TValueLabelWatch(QWidget* window)
        : QObject(window)
    {
        setObjectName(QLatin1String(WatchName));
        window->installEventFilter(this);
    }
    static constexpr const char* WatchName = "valueLabelWatch";
    QSet<TValueLabelSizer*> Sizers;
};

// Keeps a value label at a fixed size, so that a new value repaints it without laying its page out
// again (Qt relays a page out on every text change of a label whose size may vary). The size fits
// the longest text shown so far and the label's designed least width at the text size on show; a
// longer value widens it once.
class TValueLabelSizer : public QObject {
public:
    explicit TValueLabelSizer(QLabel* label)
        : QObject(label)
        , Label(label)
        , DesignPoints(label->font().pointSizeF())
    {
        label->installEventFilter(this);
        Fit(false);
    }
    ~TValueLabelSizer() override { TValueLabelWatch::Forget(this, Watch); }

    // A shown label whose text grew past what it was fitted to is widened.
    void Refit()
    {
        if (Label->isVisible() && !Fits())
            Fit(true);
    }
    QPointer<TValueLabelWatch> Watch;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == Label) {
            switch (event->type()) {
            case QEvent::FontChange:
                Fit(false);
                break;
            case QEvent::Show:
                Align();
                MakeOpaque();
                Fit(true);
                // Shown again after being moved to another window: watched there.
                TValueLabelWatch::Watch(this, Label->window());
                break;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    int Ratio(int designed) const
    {
        const double points = Label->font().pointSizeF();
        return DesignPoints > 0 && points > 0 ? qRound(designed * points / DesignPoints) : designed;
    }
    QSize Needed() const
    {
        // The hint of the text shown, and a line of a few figures when it is empty: a label of no
        // width would never be drawn, and so never grow to its first value.
        const QSize hint = Label->sizeHint();
        const int least = Label->fontMetrics().horizontalAdvance(QStringLiteral("0000"));
        return { qMax(hint.width(), least), qMax(hint.height(), Label->fontMetrics().height()) };
    }
    // The size hint costs a text layout: a text no wider than one that fitted is taken to fit. Its
    // advance is measured, not its length: a point or a minus is narrower than a figure, so "0.160
    // kVA" fitting says nothing of "10486 kVA".
    bool Fits()
    {
        // Most repaints of a window change none of its values, or a few: a text already judged is
        // not measured again.
        const QString text = Label->text();
        if (text == JudgedText && Label->size() == JudgedSize)
            return JudgedFits;
        JudgedFits = Measure(text);
        JudgedText = text;
        JudgedSize = Label->size();
        return JudgedFits;
    }
    bool Measure(const QString& text)
    {
        const int advance = Label->fontMetrics().horizontalAdvance(text);
        if (advance <= FittedAdvance)
            return true;
        const QSize need = Needed();
        if (Label->width() < need.width() || Label->height() < need.height())
            return false;
        FittedAdvance = advance;
        return true;
    }
    void Fit(bool keepWidth)
    {
        if (DesignWidth < 0)
            DesignWidth = Label->minimumWidth();
        const QSize need = Needed();
        int width = qMax(Ratio(DesignWidth), need.width());
        if (keepWidth)
            width = qMax(width, Label->maximumWidth() < QWIDGETSIZE_MAX ? Label->maximumWidth() : 0);
        if (Label->minimumSize() != QSize(width, need.height()) || Label->maximumSize() != QSize(width, need.height()))
            Label->setFixedSize(width, need.height());
        FittedAdvance = Label->fontMetrics().horizontalAdvance(Label->text());
        // Judged again at the next repaint: the new size may only take effect once laid out.
        JudgedText.clear();
        JudgedSize = QSize();
    }
    // The layout that holds the label itself, also inside the nested layouts of its parent.
    static QLayout* Holder(QLayout* layout, const QWidget* widget)
    {
        for (int i = 0; layout && i < layout->count(); ++i) {
            QLayoutItem* item = layout->itemAt(i);
            if (item->widget() == widget)
                return layout;
            if (QLayout* inner = Holder(item->layout(), widget))
                return inner;
        }
        return nullptr;
    }
    // A fixed label is placed at the side its text reads from, not in the middle of its cell.
    void Align()
    {
        if (Aligned || !Label->parentWidget())
            return;
        Aligned = true;
        QLayout* holder = Holder(Label->parentWidget()->layout(), Label);
        QLayoutItem* item = holder ? holder->itemAt(holder->indexOf(Label)) : nullptr;
        if (item && !item->alignment()) {
            const Qt::Alignment side = Label->alignment() & Qt::AlignHorizontal_Mask;
            holder->setAlignment(Label, (side ? side : Qt::AlignLeft) | Qt::AlignVCenter);
        }
    }

    // A value changes with every reply: opaque, its label repaints only itself, not the panel and
    // page under it. Only where what it sits on is drawn in the window colour its own background is
    // filled with (a tab's pane or a coloured panel is not): decided once it is placed and shown.
    void MakeOpaque()
    {
        if (OpacityDecided)
            return;
        OpacityDecided = true;
        const QColor own = Label->palette().color(QPalette::Window);
        for (const QWidget* under = Label->parentWidget(); under && !under->isWindow(); under = under->parentWidget())
            if (qobject_cast<const QTabWidget*>(under) || !under->styleSheet().isEmpty()
                || (under->autoFillBackground() && under->palette().color(under->backgroundRole()) != own))
                return;
        Label->setAutoFillBackground(true);
    }

    QLabel* Label;
    qreal DesignPoints;
    int DesignWidth = -1;
    int FittedAdvance = -1;
    // The text last measured, and whether it fitted.
    QString JudgedText;
    QSize JudgedSize;
    bool JudgedFits = false;
    bool Aligned = false;
    bool OpacityDecided = false;
};

void TValueLabelWatch::Watch(TValueLabelSizer* sizer, QWidget* window)
{
    auto* watch = dynamic_cast<TValueLabelWatch*>(
        window->findChild<QObject*>(QLatin1String(WatchName), Qt::FindDirectChildrenOnly));
    if (sizer->Watch == watch && watch)
        return;
    Forget(sizer, sizer->Watch);
    if (!watch)
        watch = new TValueLabelWatch(window);
    watch->Sizers.insert(sizer);
    sizer->Watch = watch;
}

bool TValueLabelWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::UpdateRequest) {
        // Over a copy: a widened label is laid out here, and nothing it sets off may change the set under us.
        const QSet<TValueLabelSizer*> sizers = Sizers;
        for (TValueLabelSizer* sizer : sizers)
            sizer->Refit();
    }
    return QObject::eventFilter(watched, event);
}

// Holds a widget to the designed width, but never narrower than what it holds needs: a larger text
// size or a wider value widens it, so its captions stay whole.
class TDesignWidthCap : public QObject {
public:
    explicit TDesignWidthCap(QWidget* widget)
        : QObject(widget)
        , Widget(widget)
    {
        widget->installEventFilter(this);
        Apply();
    }

    void Apply()
    {
        int need = Widget->layout() ? Widget->layout()->totalMinimumSize().width() : Widget->minimumSizeHint().width();
        // A list it holds may take the width of its columns, beside what lies around it.
        QList<QAbstractItemView*> lists = Widget->findChildren<QAbstractItemView*>();
        if (auto* self = qobject_cast<QAbstractItemView*>(Widget))
            lists.prepend(self);
        for (QAbstractItemView* list : lists)
            if (list == Widget || list->isVisibleTo(Widget))
                need = qMax(need, ColumnsWidth(list) + Widget->width() - list->width());
        Widget->setMaximumWidth(qMax(PageLayout::DesignWidth(Widget), need));
    }

    // The width that shows every column of a list, its frame and scroll bar with them.
    static int ColumnsWidth(const QAbstractItemView* list)
    {
        const QHeaderView* header = nullptr;
        if (auto* tree = qobject_cast<const QTreeView*>(list))
            header = tree->header();
        else if (auto* table = qobject_cast<const QTableView*>(list))
            header = table->horizontalHeader();
        if (!header)
            return 0;
        const auto* rows = qobject_cast<const QTableView*>(list);
        const int rowHeadings = rows && rows->verticalHeader()->isVisible() ? rows->verticalHeader()->width() : 0;
        return header->length() + rowHeadings + 2 * list->frameWidth()
            + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == Widget
            && (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutRequest
                || event->type() == QEvent::Show))
            Apply();
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* Widget;
};

// Widens an edit to its widest text whenever its font changes.
class TWidestTextFit : public QObject {
public:
    TWidestTextFit(QLineEdit* edit, QString widest, bool hold = false)
        : QObject(edit)
        , Edit(edit)
        , Widest(std::move(widest))
        , Hold(hold)
    {
        edit->installEventFilter(this);
        Apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == Edit && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
            Apply();
        return QObject::eventFilter(watched, event);
    }

private:
    void Apply()
    {
        // The text, Qt's two pixels a side and the cursor, inside the style's frame.
        const QMargins margins = Edit->textMargins();
        const QFontMetrics metrics = Edit->fontMetrics();
        const QSize text(
            metrics.horizontalAdvance(Widest) + 4 + 1 + margins.left() + margins.right(), metrics.height());
        QStyleOptionFrame option;
        option.initFrom(Edit);
        option.lineWidth
            = Edit->hasFrame() ? Edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, Edit) : 0;
        const int width = Edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, Edit).width();
        Edit->setMinimumWidth(width);
        if (Hold)
            Edit->setMaximumWidth(width);
    }

    QLineEdit* Edit;
    QString Widest;
    // No wider than that either.
    bool Hold;
};

// Widens a list's columns to their heading and the cells they hold whenever these or the font
// change; a column never narrows below the width it was given.
// Runs `Run` once per turn of the event loop, however many events asked for it in that turn.
class TOncePerTurn : public QObject {
public:
    using QObject::QObject;

protected:
    virtual void Run() = 0;
    void Schedule()
    {
        if (Pending)
            return;
        Pending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                Pending = false;
                Run();
            },
            Qt::QueuedConnection);
    }

private:
    bool Pending = false;
};

class TColumnFit : public TOncePerTurn {
public:
    explicit TColumnFit(QAbstractItemView* view)
        : TOncePerTurn(view)
        , View(view)
    {
        view->installEventFilter(this);
        if (auto* tree = qobject_cast<QTreeView*>(view); tree && !view->property(ListScrollsSideways).toBool()) {
            List = tree;
            WrapListHeading(tree);
            Viewport = view->viewport();
            Viewport->installEventFilter(this);
        }
        Watch();
        Schedule();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == View
            && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange
                || event->type() == QEvent::Show))
            Schedule();
        // A list narrower or wider than before fits its columns to it anew.
        if (Viewport && watched == Viewport && event->type() == QEvent::Resize
            && static_cast<QResizeEvent*>(event)->size().width()
                != static_cast<QResizeEvent*>(event)->oldSize().width())
            Schedule();
        // The room the page's view leaves the list: a view of another height, or the list moved on its page.
        if ((PageView && watched == PageView && event->type() == QEvent::Resize)
            || (List && watched == View && event->type() == QEvent::Move))
            Schedule();
        return QObject::eventFilter(watched, event);
    }

private:
    QHeaderView* Header() const
    {
        if (auto* tree = qobject_cast<QTreeView*>(View))
            return tree->header();
        if (auto* table = qobject_cast<QTableView*>(View))
            return table->horizontalHeader();
        return nullptr;
    }
    void Watch()
    {
        QAbstractItemModel* model = View->model();
        if (!model || model == Watched)
            return;
        Watched = model;
        connect(model, &QAbstractItemModel::dataChanged, this, &TColumnFit::Schedule);
        connect(model, &QAbstractItemModel::rowsInserted, this, &TColumnFit::Schedule);
        connect(model, &QAbstractItemModel::modelReset, this, &TColumnFit::Schedule);
        connect(model, &QAbstractItemModel::layoutChanged, this, &TColumnFit::Schedule);
        connect(model, &QAbstractItemModel::headerDataChanged, this, &TColumnFit::Schedule);
    }
    // Once per turn of the event loop, however many cells changed.
    void Run() override { Fit(); }
    void Fit()
    {
        Watch();
        QHeaderView* header = Header();
        if (!header || !View->model())
            return;
        if (List && List->header() != header)
            return; // the page gave the list a heading of its own
        if (List && Given.isEmpty()) {
            // A stretched last column is as wide as the room the others leave, not as the page made it.
            const int stretched = header->stretchLastSection() ? LastShownSection(header) : -1;
            for (int c = 0; c < header->count(); ++c)
                Given += c == stretched ? 0 : header->sectionSize(c);
        }
        bool stacked = false;
        if (!List || !FitToView(header, stacked))
            for (int c = 0; c < header->count(); ++c) {
                if (header->isSectionHidden(c) || header->sectionResizeMode(c) != QHeaderView::Interactive)
                    continue;
                if (List && IsElidedListColumn(List, c)) {
                    header->resizeSection(c, ElidedWidth(header, c));
                    continue;
                }
                const int need = qMax(View->sizeHintForColumn(c), header->isHidden() ? 0 : header->sectionSizeHint(c));
                if (header->sectionSize(c) < need)
                    header->resizeSection(c, need);
            }
        // What holds the list to a width learns how wide its columns now are.
        for (QWidget* holder = View; holder; holder = holder->parentWidget())
            for (QObject* child : holder->children())
                if (auto* cap = dynamic_cast<TDesignWidthCap*>(child))
                    cap->Apply();
        if (List)
            KeepHeight(stacked);
    }

    // A report list's columns in its view: each as wide as its heading and cells on one line
    // while they all fit; else they wrap their words (a heading over several lines, a time stamp's
    // time under its date), each column no narrower than its longest word, the room left shared in
    // proportion to what each column gives up. Where even their longest words do not fit side by
    // side, a record goes on in further lines (ListBandColumns), as few as let each line's columns
    // fit at their longest words. False when the list keeps its columns as they are.
    bool FitToView(QHeaderView* header, bool& recordLines)
    {
        // Marked after it was built (a page that sizes its list itself), or a list whose rows stay
        // one line high: it keeps its columns.
        if (List->property(ListScrollsSideways).toBool() || !List->property(ListRowsFollowText).toBool())
            return false;
        const int columns = header->count();
        QList<int> full(columns, 0);
        QList<int> least(columns, 0);
        int fullSum = 0;
        int leastSum = 0;
        const QFontMetrics cells(List->font());
        const QFontMetrics headings(header->font());
        const int headingMargin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 2;
        // Room around a cell's text: the style's focus margins and the grid line's pixel on each side.
        const int cellMargin = 2 * (List->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, List) + 1) + 4;
        const QAbstractItemModel* model = List->model();
        // As far down as Qt itself measures a column.
        const int rows = qMin(model->rowCount(), 1000);
        // A column the page hid: the list's records keep to one line.
        bool pageHidden = false;
        for (int c = 0; c < columns; ++c) {
            if (header->sectionResizeMode(c) != QHeaderView::Interactive)
                continue;
            if (header->isSectionHidden(c) && !Stacked.contains(c)) {
                pageHidden = true;
                continue;
            }
            if (IsElidedListColumn(List, c)) {
                full[c] = least[c] = ElidedWidth(header, c);
                fullSum += full[c];
                leastSum += least[c];
                continue;
            }
            full[c] = qMax(qMax(c < Given.size() ? Given[c] : 0,
                               static_cast<const QAbstractItemView*>(List)->sizeHintForColumn(c)),
                header->isHidden() ? 0 : ListHeadingWidth(List, c));
            if (!header->isHidden())
                least[c] = LongestWord(headings, model->headerData(c, Qt::Horizontal).toString()) + headingMargin;
            for (int row = 0; row < rows; ++row)
                least[c] = qMax(least[c],
                    LongestWord(cells, KeepUnitsWithValues(model->index(row, c).data().toString())) + cellMargin);
            least[c] = qMin(least[c], full[c]);
            // The heading holds no section narrower than its least one (a few blanks at the font).
            least[c] = qMax(least[c], header->minimumSectionSize());
            full[c] = qMax(full[c], least[c]);
            fullSum += full[c];
            leastSum += least[c];
        }
        const int room = List->viewport()->width();
        // A list held to its design height at the design size has no lines to give wrapped rows.
        const bool held = List->minimumHeight() > 0 && List->minimumHeight() == List->maximumHeight()
            && QFontInfo(List->font()).pointSize() <= 8;
        const int per = fullSum > room && leastSum > room && !held && !pageHidden ? LineColumns(least, room) : 0;
        const bool wrap = fullSum > room && (leastSum <= room || per > 0) && !held;
        const bool wasWrapped = List->property(ListWrapsColumns).toBool();
        if (!wrap && !wasWrapped)
            return false; // widened as before, never narrowed
        // The sections a record's lines share: each as wide as the widest column under it.
        QList<int> shownFull = full;
        QList<int> shownLeast = least;
        if (per > 0)
            for (int c = per + 1; c < columns; ++c) {
                const int section = (c - 1) % per + 1;
                shownFull[section] = qMax(shownFull[section], full[c]);
                shownLeast[section] = qMax(shownLeast[section], least[c]);
                shownFull[c] = shownLeast[c] = 0;
            }
        int shownFullSum = 0;
        int shownLeastSum = 0;
        for (int c = 0; c < columns; ++c) {
            shownFullSum += shownFull[c];
            shownLeastSum += shownLeast[c];
        }
        QList<int> widths = shownFull;
        if (wrap && shownFullSum > room) {
            const int spare = room - shownLeastSum;
            const int given = shownFullSum - shownLeastSum;
            for (int c = 0; c < columns; ++c)
                widths[c] = shownLeast[c]
                    + (given > 0
                            ? static_cast<int>(static_cast<long long>(spare) * (shownFull[c] - shownLeast[c]) / given)
                            : 0);
        }
        List->setProperty(ListWrapsColumns, wrap);
        List->setProperty(ListBandColumns, per);
        List->setWordWrap(wrap);
        header->setDefaultAlignment(wrap ? Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap)
                                         : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        // Stretched, the last column would take its one-line width back.
        if (wrap)
            header->setStretchLastSection(false);
        // The columns that go on in a record's further lines hide their own sections.
        QSet<int> stacked;
        for (int c = per + 1; per > 0 && c < columns; ++c)
            stacked.insert(c);
        for (int c = 0; c < columns; ++c)
            if (stacked.contains(c) != Stacked.contains(c))
                header->setSectionHidden(c, stacked.contains(c));
        Stacked = stacked;
        for (int c = 0; c < columns; ++c)
            if (widths[c] > 0 && header->sectionSize(c) != widths[c])
                header->resizeSection(c, widths[c]);
        // The heading's height and the rows' heights follow the lines their texts now take.
        header->headerDataChanged(Qt::Horizontal, 0, columns - 1);
        List->doItemsLayout();
        recordLines = per > 0;
        return true;
    }

    // A list whose records take several lines is at least as tall as its heading and a record, so
    // a record is read whole without scrolling the list. A list the page lets grow takes the room
    // its page's view leaves it (as far as its records need): on a page that fits the view, the
    // view's height less what the page lays out above and below the list, so nothing moves out of
    // view; on a page taller than its view, the view's height below the list's top, as it would
    // otherwise keep its least height, a heading of a few lines over one record, while the view
    // scrolls the panels below it. The least height it had comes back once neither holds.
    void KeepHeight(bool stacked)
    {
        if (!PageArea)
            for (QWidget* w = List->parentWidget(); w && !PageArea; w = w->parentWidget())
                if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget()) {
                    PageArea = area;
                    PageView = area->viewport();
                    PageView->installEventFilter(this);
                }
        // A list held to its rows (one height) keeps it.
        const bool held
            = List->minimumHeight() == List->maximumHeight() && !(Raised && RaisedTo == List->minimumHeight());
        if (held || !List->model())
            return;
        const int frame = 2 * List->frameWidth()
            + (List->header()->isHidden() ? 0 : List->header()->sizeHint().height())
            + (List->horizontalScrollBar()->isVisible() ? List->horizontalScrollBar()->height() : 0);
        const int rows = List->model()->rowCount();
        int need = stacked && rows > 0 ? frame + List->sizeHintForRow(0) : 0;
        const int before = Raised ? LeastBefore : List->minimumHeight();
        QWidget* page = PageArea ? PageArea->widget() : nullptr;
        if (page && page->layout() && page->isAncestorOf(List) && rows > 0
            && (List->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag)) {
            const int view = PageView->height();
            const int others = HeightBesideList(page);
            int room = view - others;
            if (others + qMax(before, List->minimumSizeHint().height()) > view) {
                const int top = List->mapTo(page, QPoint(0, 0)).y();
                room = view - qMin(qMax(top, 0), view / 2) - 8;
            }
            int records = frame;
            for (int row = 0; row < rows && records < room; ++row)
                records += List->uniformRowHeights() ? List->sizeHintForRow(0) : List->sizeHintForRow(row);
            need = qMax(need, qMin(records, room));
        }
        if (need <= before) {
            if (Raised && List->minimumHeight() == RaisedTo)
                SetLeastHeight(LeastBefore);
            Raised = false;
            return;
        }
        if (!Raised)
            LeastBefore = List->minimumHeight();
        Raised = true;
        if (RaisedTo != need || List->minimumHeight() != need) {
            RaisedTo = need;
            SetLeastHeight(need);
        }
    }

    // The height the page's view is to show of `page` less the list's own part: what the page lays
    // out above, below and around the list, as the view sizes the page (its least height, or the
    // height its wrapping rows take at the view's width).
    int HeightBesideList(QWidget* page) const
    {
        QLayout* layout = page->layout();
        const QSize max = List->maximumSize();
        const int least = List->minimumHeight() > 0 ? List->minimumHeight() : List->minimumSizeHint().height();
        int others = layout->totalMinimumSize().height() - least;
        if (layout->hasHeightForWidth()) {
            const int hint = qMax(qMin(qMax(List->sizeHint().height(), List->minimumSizeHint().height()), max.height()),
                List->minimumHeight());
            others = qMax(others,
                layout->totalHeightForWidth(qMax(PageView->width(), layout->totalMinimumSize().width())) - hint);
        }
        return qMax(others, 0);
    }

    // The list's least height, and the page's view told at once: a page grown past its view by it
    // gets its scroll bar now, not when the view is next resized.
    void SetLeastHeight(int height)
    {
        List->setMinimumHeight(height);
        if (PageArea) {
            QEvent request(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(PageArea, &request);
        }
    }

    // The most columns after the first that a record's line takes with every column at its longest
    // word (the first column beside all lines); 0 when a record on one line is all a line fits, or
    // not even one column a line does.
    static int LineColumns(const QList<int>& least, int room)
    {
        const int columns = static_cast<int>(least.size());
        for (int per = columns - 2; per >= 1; --per) {
            int need = least[0];
            for (int section = 1; section <= per; ++section) {
                int widest = 0;
                for (int c = section; c < columns; c += per)
                    widest = qMax(widest, least[c]);
                need += widest;
            }
            if (need <= room)
                return per;
        }
        return 0;
    }

    // A column that shows the head of its text keeps the width the page gave it, at the text size on
    // show, and its heading whole.
    int ElidedWidth(const QHeaderView* header, int column) const
    {
        const double ratio = List->font().pointSizeF() > 0 ? List->font().pointSizeF() / 8.0 : 1.0;
        const int given = column < Given.size() ? Given[column] : header->sectionSize(column);
        return qMax(static_cast<int>(given * ratio), header->isHidden() ? 0 : ListHeadingWidth(List, column));
    }

    static int LastShownSection(const QHeaderView* header)
    {
        for (int visual = header->count() - 1; visual >= 0; --visual)
            if (const int logical = header->logicalIndex(visual); !header->isSectionHidden(logical))
                return logical;
        return -1;
    }

    static int LongestWord(const QFontMetrics& metrics, const QString& text)
    {
        int widest = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                widest = qMax(widest, metrics.horizontalAdvance(word));
        return widest;
    }

    QAbstractItemView* View;
    QPointer<QAbstractItemModel> Watched;
    // A report list fitted to its view, its viewport, and the column widths the page gave it.
    QTreeView* List = nullptr;
    QObject* Viewport = nullptr;
    QList<int> Given;
    // The columns this fit hid because they go on in a record's further lines.
    QSet<int> Stacked;
    // The viewport of the page's scroll view, whose height is the room a growing list may take.
    QPointer<QScrollArea> PageArea;
    QPointer<QWidget> PageView;
    // The least height the list had before it was raised (a record of several lines, the view's
    // room), and what it was raised to.
    bool Raised = false;
    int LeastBefore = 0;
    int RaisedTo = 0;
};

// The caption and value pairs of one panel, as the page built them (or the items of a radio group),
// and how many pair columns it shows across now.
class TPairColumns {
public:
    explicit TPairColumns(QWidget* panel)
        : Panel(panel)
    {
        auto* grid = qobject_cast<QGridLayout*>(panel->layout());
        if (!grid)
            return;
        Grid = grid;
        if (const int across = panel->property(ItemsAcross).toInt(); across > 0) {
            // Its items are read again at each change (a firmware rule may drop some).
            Flow = true;
            Groups = across;
            Across = across;
            return;
        }
        Unit = qMax(1, panel->property(ValuePairs).toInt());
        if (!panel->property(ValuePairs).toBool()) {
            // A grid of groups (a settings page): each grid column is one column of groups, and each
            // row keeps its groups together, the ones past the columns kept going on below it. A table
            // of rows may keep its first columns (a row's caption) in place and wrap only the rest.
            Bands = true;
            Keep = qMax(0, panel->property(KeptColumns).toInt());
            Unit = qMax(1, panel->property(WrapUnit).toInt());
            HeadFirst = panel->property(HeadingFirst).toInt();
            HeadRows = panel->property(HeadingRows).toInt();
            int columns = 0;
            for (int i = 0; i < grid->count(); ++i) {
                TCell cell { grid->itemAt(i), 0, 0, 0, 0 };
                grid->getItemPosition(i, &cell.Row, &cell.Column, &cell.RowSpan, &cell.ColumnSpan);
                Cells += cell;
                columns = qMax(columns, cell.Column + cell.ColumnSpan);
            }
            Groups = qMax(0, (columns - Keep + Unit - 1) / Unit);
            Across = Groups;
            return;
        }
        // The rows at the top and at the bottom that hold an item across pair columns (a title, a
        // list box beside its caption, a row of buttons) are the panel's head and foot: they stay as
        // built, above and below the pairs, which reflow between them.
        std::map<int, bool> wideRows;
        for (int i = 0; i < grid->count(); ++i) {
            TCell cell { grid->itemAt(i), 0, 0, 0, 0 };
            grid->getItemPosition(i, &cell.Row, &cell.Column, &cell.RowSpan, &cell.ColumnSpan);
            Cells += cell;
            bool& wide = wideRows[cell.Row];
            wide = wide || cell.Column / Unit != (cell.Column + cell.ColumnSpan - 1) / Unit;
        }
        auto head = wideRows.begin();
        while (head != wideRows.end() && head->second)
            ++head;
        auto foot = wideRows.end();
        while (foot != head && std::prev(foot)->second)
            --foot;
        if (head == foot)
            return;
        // An item across pair columns between the pairs: the panel stays as built.
        for (auto row = head; row != foot; ++row)
            if (row->second)
                return;
        const int firstRow = head->first;
        int lastRow = std::prev(foot)->first;
        const int footRow = foot == wideRows.end() ? INT_MAX : foot->first;
        int groups = 0;
        for (const TCell& cell : std::as_const(Cells))
            if (cell.Row >= firstRow && cell.Row <= lastRow) {
                groups = qMax(groups, cell.Column / Unit + 1);
                lastRow = qMax(lastRow, cell.Row + cell.RowSpan - 1);
            }
        // A pair reaching down into the foot: the panel stays as built.
        if (lastRow >= footRow)
            return;
        Groups = groups;
        FirstRow = firstRow;
        Rows = lastRow - firstRow + 1;
        Across = Groups;
        AlongRows = panel->property(PairsAlongRows).toBool();
    }

    bool CanReflow() const { return Grid && Groups > 1 && Panel->isVisibleTo(Panel->parentWidget()); }

    // Lays the pairs out `across` pair columns wide: design column g goes to column g % across of
    // band g / across, each band as many rows as the panel was built with.
    void Arrange(int across)
    {
        across = qBound(1, across, Groups);
        if (across == Across || !Grid)
            return;
        Across = across;
        if (Flow) {
            QList<QLayoutItem*> items;
            while (Grid->count() > 0)
                items += Grid->takeAt(0);
            for (int k = 0; k < items.size(); ++k)
                Grid->addItem(items[k], k / across, k % across, 1, 1, items[k]->alignment());
            Panel->updateGeometry();
            return;
        }
        while (Grid->count() > 0)
            Grid->takeAt(0);
        const int bands = (Groups + across - 1) / across;
        if (Bands) {
            // Grid column c of row r goes to column c % across of the row's line c / across. An item
            // over several rows keeps to its first row's line once rows wrap: spanning on, it would
            // cover the further lines of the rows beside it.
            for (const TCell& cell : std::as_const(Cells)) {
                const int group = qMax(0, cell.Column - Keep) / Unit;
                const int column
                    = cell.Column < Keep ? cell.Column : Keep + (group % across) * Unit + (cell.Column - Keep) % Unit;
                Grid->addItem(cell.Item, LineRow(cell.Row, group / across, bands), column,
                    bands == 1 ? cell.RowSpan : 1, qMin(cell.ColumnSpan, Keep + across * Unit - column),
                    cell.Item->alignment());
            }
            Panel->updateGeometry();
            return;
        }
        // Read along rows, the k-th pair (row by row as built) goes to line k / across, column k % across.
        const int lines = AlongRows ? (Rows * Groups + across - 1) / across : bands * Rows;
        for (const TCell& cell : std::as_const(Cells)) {
            if (cell.Row < FirstRow || cell.Row >= FirstRow + Rows) {
                // The head and the foot, across no more columns than the pairs now take.
                const int span = cell.Column < Unit * across ? qMin(cell.ColumnSpan, Unit * across - cell.Column)
                                                             : cell.ColumnSpan;
                const int row = cell.Row < FirstRow ? cell.Row : cell.Row + lines - Rows;
                Grid->addItem(cell.Item, row, cell.Column, cell.RowSpan, span, cell.Item->alignment());
                continue;
            }
            const int group = cell.Column / Unit;
            const int pair = (cell.Row - FirstRow) * Groups + group;
            const int row
                = AlongRows ? FirstRow + pair / across : FirstRow + (group / across) * Rows + (cell.Row - FirstRow);
            const int column = ((AlongRows ? pair : group) % across) * Unit + cell.Column % Unit;
            Grid->addItem(
                cell.Item, row, column, AlongRows ? 1 : cell.RowSpan, cell.ColumnSpan, cell.Item->alignment());
        }
        Panel->updateGeometry();
    }

    QWidget* Panel;
    int Groups = 0;
    int Across = 0;

private:
    // The grid row of line `line` of row `row` when each row takes `bands` lines: a row's lines one
    // under another, those of a heading of several rows line by line (all its first lines, then all
    // its second lines).
    int LineRow(int row, int line, int bands) const
    {
        if (HeadRows > 1 && row >= HeadFirst && row < HeadFirst + HeadRows)
            return HeadFirst * bands + line * HeadRows + (row - HeadFirst);
        return row * bands + line;
    }

    struct TCell {
        QLayoutItem* Item;
        int Row;
        int Column;
        int RowSpan;
        int ColumnSpan;
    };
    QGridLayout* Grid = nullptr;
    bool Flow = false;
    bool Bands = false;
    // The first grid columns of a table of rows that stay in place when its rows wrap.
    int Keep = 0;
    // The rows of a heading of several lines in such a table.
    int HeadFirst = 0;
    int HeadRows = 0;
    // The grid columns of one pair (a caption and its value; three where a button goes with them).
    int Unit = 2;
    QList<TCell> Cells;
    int FirstRow = 0;
    int Rows = 0;
    bool AlongRows = false;
};

// A widget whose grid holds groups side by side (a settings page's columns of groups).
bool HoldsGroupColumns(const QWidget* panel)
{
    auto* grid = qobject_cast<QGridLayout*>(panel->layout());
    if (!grid || panel->property(ItemGroup).toBool())
        return false;
    QSet<int> columns;
    for (int i = 0; i < grid->count(); ++i)
        if (qobject_cast<QGroupBox*>(grid->itemAt(i)->widget())) {
            int row = 0;
            int column = 0;
            int rowSpan = 0;
            int columnSpan = 0;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            columns.insert(column);
        }
    return columns.size() > 1;
}

// Keeps a page no wider than its view: the panels of value pairs give up pair columns, widest panel
// first, while the page needs more width than the view has, and take them back while it fits. A page
// wider than its view would otherwise scroll sideways with the captions and buttons at its right
// out of sight.
class TPageReflow : public TOncePerTurn {
public:
    explicit TPageReflow(QWidget* page)
        : TOncePerTurn(page)
        , Page(page)
    {
        page->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((watched == Page && (type == QEvent::Show || type == QEvent::FontChange || type == QEvent::LayoutRequest))
            || (watched == View && type == QEvent::Resize))
            Schedule();
        return QObject::eventFilter(watched, event);
    }

private:
    // The width the view gives the page, or -1 outside a scrolling view.
    int Available()
    {
        if (!Area) {
            for (QWidget* w = Page->parentWidget(); w && !Area; w = w->parentWidget())
                if (auto* area = qobject_cast<QScrollArea*>(w);
                    area && area->widget() && area->widget()->isAncestorOf(Page))
                    Area = area;
            if (!Area)
                return -1;
            View = Area->viewport();
            View->installEventFilter(this);
        }
        return View->width() - (Area->widget()->width() - Page->width());
    }

    int Need() const
    {
        return qMax(Page->minimumWidth(), Page->layout() ? Page->layout()->totalMinimumSize().width() : 0);
    }

    // After a panel is laid out anew: every layout of the page measures again.
    static void Invalidate(QLayout* layout)
    {
        if (!layout)
            return;
        for (int i = 0; i < layout->count(); ++i)
            Invalidate(layout->itemAt(i)->layout());
        layout->invalidate();
    }
    int Measure() const
    {
        // A panel inside another frame of the page: each widget between it and the page measures
        // again too.
        for (const auto& panel : Panels)
            for (QWidget* w = panel->Panel; w && w != Page; w = w->parentWidget()) {
                if (w->layout())
                    w->layout()->invalidate();
                w->updateGeometry();
            }
        Invalidate(Page->layout());
        return Need();
    }

    void Run() override
    {
        if (!Page->isVisible() || !Page->layout())
            return;
        const int available = Available();
        if (available <= 0 || (available == LastAvailable && Need() == LastNeed))
            return;
        if (Panels.empty())
            for (QWidget* panel : Page->findChildren<QWidget*>())
                if (panel->property(ValuePairs).toBool() || panel->property(ItemsAcross).toInt() > 1
                    || panel->property(WrapsRows).toBool() || HoldsGroupColumns(panel))
                    Panels.push_back(std::make_unique<TPairColumns>(panel));
        QList<int> before;
        for (const auto& panel : Panels)
            before += panel->Across;
        int need = Measure();
        // The widest panel gives up a column first, until the page fits or none can.
        while (need > available) {
            TPairColumns* widest = nullptr;
            for (const auto& panel : Panels)
                if (panel->CanReflow() && panel->Across > 1
                    && (!widest || panel->Panel->minimumSizeHint().width() > widest->Panel->minimumSizeHint().width()))
                    widest = panel.get();
            if (!widest)
                break;
            widest->Arrange(widest->Across - 1);
            need = Measure();
        }
        // Then each panel takes back the columns that fit: all of them in a view with room, and those
        // whose loss did not help where something else holds the page wider than its view.
        const int target = qMax(available, need);
        for (const auto& panel : Panels)
            while (panel->CanReflow() && panel->Across < panel->Groups) {
                panel->Arrange(panel->Across + 1);
                need = Measure();
                if (need > target) {
                    panel->Arrange(panel->Across - 1);
                    need = Measure();
                    break;
                }
            }
        LastAvailable = available;
        LastNeed = need;
        QList<int> after;
        for (const auto& panel : Panels)
            after += panel->Across;
        if (after == before)
            return;
        // The view learns the page's new least size now (a page grown taller scrolls, not squeezed).
        Page->updateGeometry();
        Area->widget()->updateGeometry();
        QCoreApplication::postEvent(Area, new QEvent(QEvent::LayoutRequest));
    }

    QWidget* Page;
    QPointer<QScrollArea> Area;
    QPointer<QWidget> View;
    std::vector<std::unique_ptr<TPairColumns>> Panels;
    int LastAvailable = -1;
    int LastNeed = -1;
};
} // namespace

// The pages are drawn in Tahoma where the desktop has it, else in its own sans-serif face. Their
// Latin texts are laid out without the shaper, the larger part of drawing a value that changes
// with every reply (a script that needs shaping still gets it).
QFont PageLayout::PageFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        font.setFamily(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

int PageLayout::DesignWidth(const QWidget* widget)
{
    const qreal points = widget->font().pointSizeF();
    return points > 0 ? qRound(DesignPageWidth * points / 8.0) : DesignPageWidth;
}

void PageLayout::CapToDesignWidth(QWidget* widget)
{
    for (QObject* child : widget->children())
        if (auto* cap = dynamic_cast<TDesignWidthCap*>(child)) {
            cap->Apply();
            return;
        }
    new TDesignWidthCap(widget);
}

void PageLayout::SizeAsValue(QLabel* label)
{
    if (!label->findChild<TValueLabelSizer*>(QString(), Qt::FindDirectChildrenOnly))
        new TValueLabelSizer(label);
}

void PageLayout::FitToWidestText(QLineEdit* edit, const QString& widest)
{
    new TWidestTextFit(edit, widest);
}

void PageLayout::HoldToWidestText(QLineEdit* edit, const QString& widest)
{
    new TWidestTextFit(edit, widest, true);
}

void PageLayout::FitColumns(QAbstractItemView* view)
{
    new TColumnFit(view);
}

void PageLayout::MarkScrollsSideways(QAbstractItemView* list)
{
    list->setProperty(ListScrollsSideways, true);
}

void PageLayout::MarkElidedColumn(QTreeView* list, int column)
{
    QVariantList columns = list->property(ListElidedColumns).toList();
    if (!columns.contains(QVariant(column)))
        columns += column;
    list->setProperty(ListElidedColumns, columns);
}

void PageLayout::MarkValuePairs(QWidget* panel, int cells, PairOrder order)
{
    panel->setProperty(ValuePairs, qMax(1, cells));
    panel->setProperty(PairsAlongRows, order == PairOrder::AlongRows);
}

PageLayout::PairOrder PageLayout::ValuePairOrder(const QWidget* panel)
{
    return panel->property(PairsAlongRows).toBool() ? PairOrder::AlongRows : PairOrder::DownColumns;
}

void PageLayout::MarkWrappingRows(QWidget* panel, int keep, int cells)
{
    panel->setProperty(WrapsRows, true);
    panel->setProperty(KeptColumns, qMax(0, keep));
    panel->setProperty(WrapUnit, qMax(1, cells));
}

void PageLayout::MarkHeadingLines(QWidget* panel, int first, int rows)
{
    panel->setProperty(HeadingFirst, qMax(0, first));
    panel->setProperty(HeadingRows, qMax(0, rows));
}

void PageLayout::MarkItemsAcross(QWidget* group, int across)
{
    group->setProperty(ItemGroup, true);
    if (across > 1)
        group->setProperty(ItemsAcross, across);
}

void PageLayout::KeepToViewWidth(QWidget* page)
{
    for (QObject* child : page->children())
        if (dynamic_cast<TPageReflow*>(child))
            return;
    new TPageReflow(page);
}
