#include "LayoutCheckFixture.h"

#include "GridFontSizing.h"
#include "PaintedLabels.h"
#include "frmDevicePage.h"
#include "frmDeviceSettingsPage.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <set>

namespace {

QString Name(const QWidget* w)
{
    QString name = w->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(w->metaObject()->className());
    if (const auto* label = qobject_cast<const QLabel*>(w); label && !label->text().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(label->text().left(40));
    else if (const auto* button = qobject_cast<const QAbstractButton*>(w); button && !button->text().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(button->text().left(40));
    else if (const auto* group = qobject_cast<const QGroupBox*>(w); group && !group->title().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(group->title().left(40));
    return name;
}

// The named path of a widget below `root`, for the messages.
QString PathOf(const QWidget* w, const QWidget* root)
{
    QStringList parts;
    for (const QWidget* p = w; p && p != root; p = p->parentWidget())
        if (!p->objectName().isEmpty() || p == w)
            parts.prepend(Name(p));
    return parts.join(QStringLiteral(" / "));
}

QString Rect(const QRect& r)
{
    return QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// The children that Qt's composite controls draw themselves: not a page's layout.
bool IsInsideControl(const QWidget* parent)
{
    return qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent)
        || qobject_cast<const QTabBar*>(parent) || qobject_cast<const QLineEdit*>(parent)
        || qobject_cast<const QAbstractButton*>(parent) || qobject_cast<const QHeaderView*>(parent)
        || qobject_cast<const QScrollBar*>(parent);
}

// The children a person sees, whatever Qt named them (a tab widget keeps its pages in a stack it
// names "qt_tabwidget_stackedwidget"). Of the widgets of a stacked layout only the current one is
// seen, also where the layout leaves the others shown beneath it.
QList<QWidget*> ShownChildren(const QWidget* parent)
{
    const auto* stack = qobject_cast<const QStackedLayout*>(parent->layout());
    QList<QWidget*> shown;
    for (QWidget* child : parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisible() && !child->isWindow() && child->width() > 0 && child->height() > 0
            && (!stack || child == stack->currentWidget() || stack->indexOf(child) < 0))
            shown.append(child);
    return shown;
}

double Luminance(QRgb c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Where a widget draws, in its parent: a masked widget (a narrow splitter handle, which takes the
// mouse over more than it draws) only inside its mask.
QRect Drawn(const QWidget* w)
{
    const QRegion mask = w->mask();
    return mask.isEmpty() ? w->geometry() : mask.boundingRect().translated(w->pos());
}

// The widest line of a text, in pixels.
// The widest word of a text that wraps at its blanks.
int WordWidth(const QFontMetrics& metrics, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            widest = std::max(widest, metrics.horizontalAdvance(word));
    return widest;
}

// The height of a text wrapped at its blanks into `width`.
int WrappedHeight(const QFontMetrics& metrics, const QString& text, int width)
{
    return metrics.boundingRect(QRect(0, 0, std::max(1, width), INT_MAX), Qt::TextWordWrap, text).height();
}

int TextWidth(const QFontMetrics& metrics, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// Where a label draws its text, in its parent: a one-line text as its alignment places it.
QRect TextRect(const QWidget* w)
{
    const auto* label = qobject_cast<const QLabel*>(w);
    if (!label || label->text().isEmpty() || label->wordWrap() || label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()))
        || label->text().contains(QLatin1Char('\n')) || !label->pixmap().isNull())
        return {};
    const QFontMetrics metrics = label->fontMetrics();
    QString text = label->text();
    if (label->buddy())
        text.remove(QLatin1Char('&'));
    const QSize size(metrics.horizontalAdvance(text), metrics.height());
    const QRect inside
        = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    const int indent = std::max(0, label->indent());
    QRect placed = QStyle::alignedRect(label->layoutDirection(),
        QStyle::visualAlignment(label->layoutDirection(), label->alignment()), size,
        inside.adjusted(indent, 0, -indent, 0));
    // A text wider than the label is cut, which the text check reports.
    placed &= inside;
    return placed.translated(label->pos());
}

// Room of less than this below or beside a page is a margin, not room for a list to grow into.
constexpr int SpareRoom = 40;

} // namespace

void Settle()
{
    for (int k = 0; k < 3; ++k)
        QCoreApplication::processEvents();
}

LayoutChecker::LayoutChecker(QString where, bool roomy, bool dialog)
    : Where(std::move(where))
    , Roomy(roomy)
    , Dialog(dialog)
{
}

void LayoutChecker::Check(QWidget* root)
{
    Root = root;
    Walk(root);
}

void LayoutChecker::Fault(const QString& what)
{
    Faults += Where + QStringLiteral(": ") + what;
}

void LayoutChecker::Walk(QWidget* w)
{
    ++Visited;
    CheckText(w);
    CheckSqueezed(w);
    CheckPaintedLabels(w);
    if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
        CheckHeaders(view);
        CheckCells(view);
        CheckInnerScroll(view);
        CheckDialogList(view);
        CheckColumnsInView(view);
        CheckSelection(view);
        CheckTreeItems(view);
        return; // its children are the view's own
    }
    if (auto* area = qobject_cast<QScrollArea*>(w)) {
        CheckInnerScroll(area);
        if (QWidget* content = area->widget(); content && content->isVisible())
            Walk(content);
        return;
    }
    if (auto* chart = qobject_cast<QGraphicsView*>(w)) {
        CheckChartLabels(chart);
        return;
    }
    if (IsInsideControl(w))
        return;
    CheckBesideTheirEdits(w);
    CheckChildren(w);
}

void LayoutChecker::CheckChildren(QWidget* w)
{
    const QList<QWidget*> children = ShownChildren(w);
    const QRect inside = w->rect();
    for (int i = 0; i < children.size(); ++i) {
        const QRect a = Drawn(children[i]) & inside;
        if (a.isEmpty())
            continue;
        if (!inside.contains(Drawn(children[i])))
            Fault(QStringLiteral("%1 (%2) reaches out of %3 (%4)")
                      .arg(PathOf(children[i], Root), Rect(children[i]->geometry()), PathOf(w, Root), Rect(inside)));
        for (int k = i + 1; k < children.size(); ++k) {
            const QRect b = Drawn(children[k]) & inside;
            if (a.intersects(b))
                Fault(QStringLiteral("%1 (%2) overlaps %3 (%4)")
                          .arg(PathOf(children[i], Root), Rect(children[i]->geometry()), PathOf(children[k], Root),
                              Rect(children[k]->geometry())));
        }
    }
    // Two texts side by side with less than a blank between them read as one ("fromQEM-IOA1").
    for (int i = 0; i < children.size(); ++i)
        for (int k = 0; k < children.size(); ++k) {
            const QRect a = TextRect(children[i]);
            const QRect b = TextRect(children[k]);
            if (i == k || a.isEmpty() || b.isEmpty() || a.left() > b.left() || a.top() > b.bottom()
                || b.top() > a.bottom())
                continue;
            const int blank = children[i]->fontMetrics().horizontalAdvance(QLatin1Char(' '));
            const int gap = b.left() - a.right() - 1;
            if (gap < blank)
                Fault(QStringLiteral("the texts of %1 and %2 run together (%3 px apart)")
                          .arg(PathOf(children[i], Root), PathOf(children[k], Root))
                          .arg(gap));
        }
    // A group's title is drawn by the group, not by a widget: nothing may lie over it.
    if (auto* group = qobject_cast<QGroupBox*>(w); group && !group->title().isEmpty()) {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        if (group->isCheckable())
            option.subControls |= QStyle::SC_GroupBoxCheckBox;
        const QRect title
            = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        for (QWidget* child : children)
            if (child->geometry().intersects(title))
                Fault(QStringLiteral("%1 (%2) lies over the title of %3")
                          .arg(PathOf(child, Root), Rect(child->geometry()), PathOf(group, Root)));
    }
    for (QWidget* child : children)
        Walk(child);
}

// A widget smaller than its layout's least size squeezes what it holds.
void LayoutChecker::CheckSqueezed(QWidget* w)
{
    QLayout* layout = w->layout();
    if (!layout || IsInsideControl(w) || qobject_cast<QAbstractItemView*>(w))
        return;
    const QSize least = layout->totalMinimumSize();
    if (w->width() + 1 < least.width() || w->height() + 1 < least.height())
        Fault(QStringLiteral("%1 is %2, its contents need %3x%4")
                  .arg(PathOf(w, Root), Rect(w->geometry()))
                  .arg(least.width())
                  .arg(least.height()));
}

void LayoutChecker::CheckText(QWidget* w)
{
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->text().isEmpty() || label->wordWrap() || label->hasScaledContents())
            return;
        ++TextsRead;
        const QSize need = label->minimumSizeHint();
        const bool shownWhole = label->toolTip().contains(label->text());
        if (!shownWhole && (label->width() + 1 < need.width() || label->height() + 2 < need.height()))
            Cut(w, need);
        return;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        if (button->text().isEmpty() || qobject_cast<QToolButton*>(w))
            return;
        ++TextsRead;
        QSize need = button->sizeHint();
        if (qobject_cast<QPushButton*>(w)) {
            // Qt's least width of a push button is a habit of the style, not its text's need.
            QString text = button->text();
            text.remove(QLatin1Char('&'));
            const int margin = w->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w)
                + 2 * w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
            need.setWidth(button->fontMetrics().horizontalAdvance(text) + margin
                + (button->icon().isNull() ? 0 : button->iconSize().width() + 4));
        }
        if (button->width() + 1 < need.width() || button->height() + 2 < need.height())
            Cut(w, need);
        return;
    }
    // A list box draws its current text in its edit field, clipped at the arrow.
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        if (combo->currentText().isEmpty())
            return;
        ++TextsRead;
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.currentText = combo->currentText();
        option.frame = combo->hasFrame();
        option.editable = combo->isEditable();
        const QRect field
            = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        // A blank at the end shows nothing.
        QString shown = combo->currentText();
        while (shown.endsWith(QLatin1Char(' ')))
            shown.chop(1);
        const int need = combo->fontMetrics().horizontalAdvance(shown) + 2;
        if (field.width() < need)
            Fault(QStringLiteral("current text \"%1\" of %2 is cut: %3 shown, %4 needed")
                      .arg(combo->currentText(), PathOf(w, Root))
                      .arg(field.width())
                      .arg(need));
        return;
    }
    // An edit's text runs inside its frame, the style's margins and Qt's two pixels a side; a spin
    // box's text runs in the edit beside its arrows.
    QLineEdit* edit = qobject_cast<QLineEdit*>(w);
    if (qobject_cast<QAbstractSpinBox*>(w))
        edit = w->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    if (edit && edit->isVisible() && !edit->displayText().isEmpty()) {
        ++TextsRead;
        const QMargins margins = edit->textMargins();
        const int frame = edit->hasFrame() ? 2 * w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w) : 0;
        const int need
            = edit->fontMetrics().horizontalAdvance(edit->displayText()) + 4 + margins.left() + margins.right() + frame;
        if (edit->width() < need)
            Cut(w, QSize(need + w->width() - edit->width(), w->height()));
        return;
    }
    if (auto* group = qobject_cast<QGroupBox*>(w); group && !group->title().isEmpty()) {
        ++TextsRead;
        QFont bold = group->font();
        const int need = QFontMetrics(bold).horizontalAdvance(group->title()) + 8 + (group->isCheckable() ? 20 : 0);
        if (group->width() < need)
            Cut(w, QSize(need, group->height()));
    }
}

void LayoutChecker::Cut(QWidget* w, QSize need)
{
    Fault(QStringLiteral("text of %1 is cut: %2x%3 shown, %4x%5 needed")
              .arg(PathOf(w, Root))
              .arg(w->width())
              .arg(w->height())
              .arg(need.width())
              .arg(need.height()));
}

void LayoutChecker::CheckHeaders(QAbstractItemView* view)
{
    auto* tree = qobject_cast<QTreeView*>(view);
    auto* table = qobject_cast<QTableView*>(view);
    QHeaderView* header = tree ? tree->header() : table ? table->horizontalHeader() : nullptr;
    if (!header || !header->isVisible() || !view->model())
        return;
    const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    int shown = 0;
    int named = 0;
    // The lines of text each line of the heading holds (a record over several lines stacks its headings).
    std::map<int, int> lines;
    for (int c = 0; c < header->count(); ++c) {
        // Where the heading is drawn: its own section, or a line of the section it is stacked under.
        const QRect rect = tree ? ListHeadingRect(tree, c)
            : header->isSectionHidden(c)
            ? QRect()
            : QRect(header->sectionViewportPosition(c), 0, header->sectionSize(c), header->height());
        if (rect.isNull() || rect.width() == 0)
            continue;
        ++shown;
        const QString text = view->model()->headerData(c, Qt::Horizontal).toString();
        if (text.isEmpty())
            continue;
        ++named;
        ++TextsRead;
        const bool wraps = header->defaultAlignment() & Qt::TextWordWrap;
        const int need
            = (wraps ? WordWidth(header->fontMetrics(), text) : TextWidth(header->fontMetrics(), text)) + margin;
        if (rect.width() + 1 < need)
            Fault(QStringLiteral("column \"%1\" of %2 is cut: %3 shown, %4 needed")
                      .arg(text, PathOf(view, Root))
                      .arg(rect.width())
                      .arg(need));
        const int height = wraps
            ? WrappedHeight(header->fontMetrics(), text, rect.width() - margin)
            : header->fontMetrics().lineSpacing() * (static_cast<int>(text.count(QLatin1Char('\n'))) + 1);
        int& line = lines[rect.top()];
        line = std::max(line, (height + header->fontMetrics().lineSpacing() - 1) / header->fontMetrics().lineSpacing());
        if (wraps && rect.height() < height)
            Fault(QStringLiteral("heading \"%1\" of %2 takes %3 px, its row is %4 px tall")
                      .arg(text, PathOf(view, Root))
                      .arg(height)
                      .arg(rect.height()));
    }
    if (shown > 1 && named == 0)
        Fault(QStringLiteral("%1 shows %2 columns without a heading").arg(PathOf(view, Root)).arg(shown));
    // A heading row far taller than its lines of text is an empty band over the list.
    int lineCount = 0;
    for (const auto& [top, count] : lines)
        lineCount += count;
    const int need = std::max(1, lineCount) * header->fontMetrics().lineSpacing()
        + 2 * margin * std::max<int>(1, lines.size()) + 8;
    if (named > 0 && header->height() > 2 * need)
        Fault(QStringLiteral("the heading row of %1 is %2 px tall, its headings need %3")
                  .arg(PathOf(view, Root))
                  .arg(header->height())
                  .arg(need));
}

// Cells of the rows on show: a text the list draws with "..." while a person needs to read it.
void LayoutChecker::CheckCells(QAbstractItemView* view)
{
    QAbstractItemModel* model = view->model();
    if (!model)
        return;
    QStyle* style = view->style();
    const int margin = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    const QRect shown = view->viewport()->rect();
    std::set<int> reported;
    for (int y = 0; y < shown.height();) {
        const QModelIndex first = view->indexAt(QPoint(1, y));
        if (!first.isValid())
            break;
        const QRect row = view->visualRect(first);
        for (int c = 0; c < model->columnCount(first.parent()); ++c) {
            const QModelIndex index = first.siblingAtColumn(c);
            // A record over several lines draws a column on a line of the section it is stacked under.
            const auto* tree = qobject_cast<const QTreeView*>(view);
            const QRect rect = tree ? ListCellRect(tree, index) : view->visualRect(index);
            if (!rect.isValid() || rect.width() <= 0 || !rect.intersects(shown) || reported.count(c))
                continue;
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            ++TextsRead;
            const QVariant font = index.data(Qt::FontRole);
            const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : view->font());
            // A list that wraps its cells shows a text whole when its longest word fits across and
            // its lines fit down.
            const bool wraps = qobject_cast<QTreeView*>(view) ? static_cast<QTreeView*>(view)->wordWrap()
                : qobject_cast<QTableView*>(view)             ? static_cast<QTableView*>(view)->wordWrap()
                                                              : false;
            int need = (wraps ? WordWidth(metrics, text) : TextWidth(metrics, text)) + margin;
            const bool elided = tree && IsElidedListColumn(tree, c);
            if (wraps && !elided && WrappedHeight(metrics, text, rect.width() - margin) > rect.height()
                && !reported.count(c)) {
                reported.insert(c);
                Fault(QStringLiteral("cell \"%1\" of %2 wraps into more lines than its row shows (%3 px)")
                          .arg(text.left(40), PathOf(view, Root))
                          .arg(rect.height()));
            }
            if (index.data(Qt::DecorationRole).isValid())
                need += view->iconSize().isValid()
                    ? view->iconSize().width() + margin
                    : style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view) + margin;
            if (index.data(Qt::CheckStateRole).isValid())
                need += style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view) + margin;
            // A column that shows the head of a text no one reads across (a capture's samples) is cut
            // at its edge by design.
            if (rect.width() + 1 < need && !elided) {
                reported.insert(c);
                Fault(QStringLiteral("cell \"%1\" of %2 is cut: %3 shown, %4 needed")
                          .arg(text.left(40), PathOf(view, Root))
                          .arg(rect.width())
                          .arg(need));
            }
        }
        y = std::max(y + 1, row.bottom() + 1);
    }
}

// An inner scroll box or list that hides part of what it holds while the window has room to show it.
void LayoutChecker::CheckInnerScroll(QAbstractScrollArea* area)
{
    if (!Roomy || area->objectName() == QLatin1String("PageScroll"))
        return;
    const bool box = qobject_cast<QScrollArea*>(area);
    const QSize room = RoomAround(area);
    if (area->horizontalScrollBar()->isVisible() && (box || room.width() > SpareRoom))
        Fault(QStringLiteral("%1 (%2) scrolls sideways while the window has room (%3 px beside the page)")
                  .arg(PathOf(area, Root), Rect(area->geometry()))
                  .arg(room.width()));
    if (area->verticalScrollBar()->isVisible() && room.height() > SpareRoom)
        Fault(QStringLiteral("%1 (%2) scrolls up and down while the window has %3 px free below the page")
                  .arg(PathOf(area, Root), Rect(area->geometry()))
                  .arg(room.height()));
}

// A report list on a page ends its columns inside its view: one scrolled sideways cuts a column, a
// time stamp among them, at the view's edge. A list read by scrolling along its orders is marked so.
void LayoutChecker::CheckColumnsInView(QAbstractItemView* view)
{
    auto* list = qobject_cast<QTreeView*>(view);
    if (!ColumnsInView || !list || list->header()->isHidden() || view->property("listScrollsSideways").toBool())
        return;
    bool onPage = false;
    for (const QWidget* w = view->parentWidget(); w && !onPage; w = w->parentWidget())
        onPage = w->inherits("TFrameDevicePage");
    if (!onPage)
        return;
    ++ListsInView;
    const int length = list->header()->length();
    const int shown = list->viewport()->width();
    if (length > shown + 1)
        Fault(QStringLiteral("the columns of %1 end %2 px beyond its view (%3 px of %4 shown)")
                  .arg(PathOf(view, Root))
                  .arg(length - shown)
                  .arg(shown)
                  .arg(length));
    // Every value of a record is drawn inside the view, on its record's line or a further one: a
    // column the list hides and shows nowhere else is lost to its user.
    const QAbstractItemModel* model = view->model();
    if (!model || model->rowCount() == 0)
        return;
    const bool stacks = list->property(ListBandColumns).toInt() > 0;
    for (int c = 0; c < model->columnCount(); ++c) {
        const QRect rect = ListCellRect(list, model->index(0, c));
        if (rect.isNull()) {
            if (stacks || !list->isColumnHidden(c))
                Fault(QStringLiteral("column \"%1\" of %2 is shown nowhere")
                          .arg(model->headerData(c, Qt::Horizontal).toString(), PathOf(view, Root)));
            continue;
        }
        if (rect.left() < 0 || rect.right() > shown)
            Fault(QStringLiteral("column \"%1\" of %2 is drawn at %3, outside its view (%4 px)")
                      .arg(model->headerData(c, Qt::Horizontal).toString(), PathOf(view, Root), Rect(rect))
                      .arg(shown));
    }
}

QSize LayoutChecker::RoomAround(const QWidget* w) const
{
    const QScrollArea* page = nullptr;
    for (const QWidget* p = w->parentWidget(); p && !page; p = p->parentWidget())
        if (p->objectName() == QLatin1String("PageScroll"))
            page = qobject_cast<const QScrollArea*>(p);
    if (!page || !page->widget())
        return {};
    const QWidget* viewport = page->viewport();
    int right = 0;
    int bottom = 0;
    // The far edges of what the page shows: its widgets that hold no shown widget of their own.
    QList<QWidget*> pending = ShownChildren(page->widget());
    while (!pending.isEmpty()) {
        QWidget* child = pending.takeLast();
        const QList<QWidget*> inner = IsInsideControl(child) || qobject_cast<QAbstractScrollArea*>(child)
            ? QList<QWidget*>()
            : ShownChildren(child);
        if (!inner.isEmpty()) {
            pending += inner;
            continue;
        }
        const QPoint corner = child->mapTo(viewport, QPoint(child->width(), child->height()));
        right = std::max(right, corner.x());
        bottom = std::max(bottom, corner.y());
    }
    return { std::max(0, viewport->width() - right), std::max(0, viewport->height() - bottom) };
}

// A chart draws its labels itself and ends a label with "..." where it has no room for it.
void LayoutChecker::CheckChartLabels(QGraphicsView* view)
{
    if (!view->scene())
        return;
    QStringList cut;
    for (QGraphicsItem* item : view->scene()->items())
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible()) {
            ++TextsRead;
            if (text->toPlainText().endsWith(QLatin1String("...")))
                cut += text->toPlainText();
        }
    if (!cut.isEmpty())
        Fault(QStringLiteral("%1 labels of %2 are cut: %3")
                  .arg(cut.size())
                  .arg(PathOf(view, Root), cut.mid(0, 5).join(QStringLiteral(", "))));
}

// The labels a widget paints itself (a phasor's name, a bar's value): each whole inside the widget,
// none over another, none over a shape it must leave clear (a bar).
void LayoutChecker::CheckPaintedLabels(QWidget* w)
{
    auto* painted = dynamic_cast<TPaintedLabels*>(w);
    if (!painted)
        return;
    // Where labels go is known after a paint.
    w->grab();
    const QList<TPaintedLabel> labels = painted->PaintedLabels();
    const QList<QRect> shapes = painted->PaintedShapes();
    for (int i = 0; i < labels.size(); ++i) {
        const TPaintedLabel& a = labels[i];
        ++TextsRead;
        if (!w->rect().contains(a.Rect))
            Fault(QStringLiteral("painted label \"%1\" (%2) of %3 reaches out of it (%4)")
                      .arg(a.Text, Rect(a.Rect), PathOf(w, Root), Rect(w->rect())));
        for (int k = i + 1; k < labels.size(); ++k)
            if (a.Rect.intersects(labels[k].Rect))
                Fault(QStringLiteral("painted label \"%1\" (%2) of %3 lies over \"%4\" (%5)")
                          .arg(a.Text, Rect(a.Rect), PathOf(w, Root), labels[k].Text, Rect(labels[k].Rect)));
        for (const QRect& shape : shapes)
            if (a.Rect.intersects(shape)) {
                Fault(QStringLiteral("painted label \"%1\" (%2) of %3 lies over a shape it draws (%4)")
                          .arg(a.Text, Rect(a.Rect), PathOf(w, Root), Rect(shape)));
                break;
            }
    }
}

// A dialog that opens with a list's columns behind a scroll bar while the screen has room for them.
void LayoutChecker::CheckDialogList(QAbstractItemView* view)
{
    if (!Dialog || !view->horizontalScrollBar()->isVisible())
        return;
    const QWidget* dialog = view->window();
    // A dialog keeps a margin of the screen free (the Device Manager 40 pixels).
    const int room = dialog->screen()->availableGeometry().width() - dialog->frameGeometry().width() - 40;
    if (room > 0)
        Fault(QStringLiteral("%1 opens with columns behind its scroll bar (%2 more pixels needed, %3 free)")
                  .arg(PathOf(view, Root))
                  .arg(view->horizontalScrollBar()->maximum())
                  .arg(room));
}

// Selects the first row that shows a text and compares its text's colour with its background.
void LayoutChecker::CheckSelection(QAbstractItemView* view)
{
    QAbstractItemModel* model = view->model();
    if (!model || !view->selectionModel() || view->selectionMode() == QAbstractItemView::NoSelection)
        return;
    auto* tree = qobject_cast<QTreeWidget*>(view);
    QTreeWidgetItem* sample = nullptr;
    if (tree && tree->topLevelItemCount() == 0 && tree->columnCount() > 0) {
        // An empty list gets a row as the page would fill it.
        sample = new QTreeWidgetItem(tree);
        const auto* page = [tree]() -> const TFrameDevicePage* {
            for (QObject* p = tree->parent(); p; p = p->parent())
                if (auto* frame = qobject_cast<const TFrameDevicePage*>(p))
                    return frame;
            return nullptr;
        }();
        for (int c = 0; c < tree->columnCount(); ++c) {
            sample->setText(c, QStringLiteral("8888"));
            if (page)
                sample->setForeground(c, page->CellColour(tree, c, QStringLiteral("8888")));
        }
    }
    QModelIndex row;
    for (int r = 0; r < model->rowCount() && !row.isValid(); ++r)
        if (!model->index(r, 0).data().toString().isEmpty())
            row = model->index(r, 0);
    if (row.isValid()) {
        const QItemSelection before = view->selectionModel()->selection();
        const QModelIndex current = view->currentIndex();
        view->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view->scrollTo(row);
        const QImage image = view->viewport()->grab().toImage();
        QRect rect = view->visualRect(row).adjusted(2, 2, -2, -2) & image.rect();
        if (rect.width() > 4 && rect.height() > 4) {
            std::map<QRgb, int> counts;
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x)
                    ++counts[image.pixel(x, y)];
            QRgb background = counts.begin()->first;
            for (const auto& [colour, count] : counts)
                if (count > counts[background])
                    background = colour;
            double best = 1;
            for (const auto& [colour, count] : counts)
                best = std::max(best, Contrast(colour, background));
            if (best < 3.0)
                Fault(QStringLiteral("the selected row of %1 cannot be read: contrast %2 against its background")
                          .arg(PathOf(view, Root))
                          .arg(best, 0, 'f', 2));
        }
        view->selectionModel()->select(before, QItemSelectionModel::ClearAndSelect);
        view->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    }
    if (sample) {
        const std::unique_ptr<QTreeWidgetItem> gone(tree->takeTopLevelItem(tree->indexOfTopLevelItem(sample)));
    }
}

// An up-down steps the edit it stands against; one standing off in a column of its own reads as
// belonging to whatever is nearer. A number ("1.") before an entry names that entry only when
// it stands beside it.
void LayoutChecker::CheckBesideTheirEdits(QWidget* w)
{
    const QList<QWidget*> children = ShownChildren(w);
    for (QWidget* child : children) {
        auto* upDown = qobject_cast<TDeviceUpDown*>(child);
        if (!upDown || !upDown->Associate || !upDown->Associate->isVisible())
            continue;
        const QRect edit(upDown->Associate->mapTo(w, QPoint(0, 0)), upDown->Associate->size());
        const QRect arrows = upDown->geometry();
        const int gap = arrows.left() - edit.right() - 1;
        const bool level = arrows.top() <= edit.bottom() && edit.top() <= arrows.bottom();
        if (!level || gap < 0 || gap > 4)
            Fault(QStringLiteral("up-down %1 (%2) stands %3 px from its edit %4 (%5)%6")
                      .arg(PathOf(upDown, Root), Rect(arrows))
                      .arg(gap)
                      .arg(PathOf(upDown->Associate, Root), Rect(edit),
                          level ? QString() : QStringLiteral(", not on its row")));
    }
    static const QRegularExpression number(QStringLiteral("^\\d{1,3}\\.?$"));
    for (QWidget* child : children) {
        auto* label = qobject_cast<QLabel*>(child);
        if (!label || !number.match(label->text()).hasMatch())
            continue;
        const QRect text = TextRect(label);
        if (text.isEmpty())
            continue;
        // The nearest widget to its right on its row: a number is an entry's when that is an edit.
        QWidget* next = nullptr;
        for (QWidget* other : children) {
            const QRect g = other->geometry();
            if (other == label || g.left() <= text.right() || g.center().y() < text.top()
                || g.center().y() > text.bottom())
                continue;
            if (!next || g.left() < next->geometry().left())
                next = other;
        }
        if (!qobject_cast<QLineEdit*>(next))
            continue;
        const int gap = next->geometry().left() - text.right() - 1;
        // A column of numbers left-aligned ("9." above "10.") leaves a digit's width more.
        const int room = std::max(16, 6 + 2 * label->fontMetrics().horizontalAdvance(QLatin1Char('0')));
        if (gap > room)
            Fault(QStringLiteral("number \"%1\" of %2 stands %3 px from its entry %4")
                      .arg(label->text(), PathOf(label, Root))
                      .arg(gap)
                      .arg(PathOf(next, Root)));
    }
}

// A tree's item whose text runs past the viewport's right edge is cut there unless the tree lets
// the view scroll sideways to it; in a maximised window, which has room to show it, it is cut even so.
// A tree that wraps its nodes at their blanks is measured by its longest word and its lines.
void LayoutChecker::CheckTreeItems(QAbstractItemView* view)
{
    auto* tree = qobject_cast<QTreeView*>(view);
    if (!tree || !tree->model() || !tree->isHeaderHidden())
        return;
    QScrollBar* sideways = tree->horizontalScrollBar();
    const bool scrolls = sideways->isVisible() && sideways->maximum() > 0;
    const QRect shown = tree->viewport()->rect();
    QStyle* style = tree->style();
    const int margin = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1);
    for (QModelIndex index = tree->indexAt(QPoint(1, 1)); index.isValid(); index = tree->indexBelow(index)) {
        const QRect rect = tree->visualRect(index);
        if (rect.top() > shown.bottom())
            break;
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.isEmpty())
            continue;
        ++TextsRead;
        const QVariant font = index.data(Qt::FontRole);
        const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : tree->font());
        // A tree that wraps its nodes shows a node whole when its longest word fits across and its
        // lines fit down.
        const bool wraps = tree->wordWrap();
        if (wraps && WrappedHeight(metrics, text, rect.width() - margin) > rect.height())
            Fault(QStringLiteral("tree item \"%1\" of %2 wraps into more lines than its row shows (%3 px)")
                      .arg(text.left(60), PathOf(tree, Root))
                      .arg(rect.height()));
        // Where the text ends with the view not scrolled, and scrolled as far as it goes.
        const int start
            = rect.left() + sideways->value() + margin + (wraps ? WordWidth(metrics, text) : TextWidth(metrics, text));
        const int end = start - (scrolls ? sideways->maximum() : 0);
        if (end > shown.right() + 1 || (Roomy && start > shown.right() + 1))
            Fault(QStringLiteral("tree item \"%1\" of %2 is cut at its edge: it ends at %3, the view at %4%5")
                      .arg(text.left(60), PathOf(tree, Root))
                      .arg(start)
                      .arg(shown.right() + 1)
                      .arg(end > shown.right() + 1 ? QStringLiteral(" with no sideways scroll bar to reach it")
                                                   : QStringLiteral(" in a maximised window")));
    }
}
