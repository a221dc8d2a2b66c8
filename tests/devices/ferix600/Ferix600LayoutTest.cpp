// Where the Ferix 600 pages put their widgets: every page of every group and firmware, at the text
// sizes Normal, Large 1 and Large 2, in a window of the default size and in a large one, with the
// values the simulated meter sends. No two visible widgets overlap, every widget sits in its
// parent's layout and inside it (below a group's title), and no caption, button, heading or value
// is cut.

#include "Ferix600FormFixture.h"
#include "frmDeviceUI.h"
#include "frmFerix600.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Widgets whose own children are their business (scroll bars, viewports, spin box editors).
bool IsComposite(const QWidget* w)
{
    // The walk in LayoutFaults does not descend into these. The widget itself is still checked
    // like its siblings.
    return qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QComboBox*>(w)
        || qobject_cast<const QAbstractSpinBox*>(w);
}

// Searches nested layouts depth first. An item that holds a widget or a spacer has no layout of
// its own, so the recursion gets null there and the first check ends it.
bool InLayout(const QLayout* layout, const QWidget* w)
{
    if (!layout)
        return false;
    for (int k = 0; k < layout->count(); ++k) {
        QLayoutItem* item = layout->itemAt(k);
        if (item->widget() == w || InLayout(item->layout(), w))
            return true;
    }
    return false;
}

QString Name(const QWidget* w)
{
    QString name = w->objectName();
    if (name.isEmpty()) {
        if (auto* label = qobject_cast<const QLabel*>(w))
            name = QLatin1Char('"') + label->text() + QLatin1Char('"');
        else if (auto* button = qobject_cast<const QAbstractButton*>(w))
            name = QLatin1Char('"') + button->text() + QLatin1Char('"');
    }
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + name;
}

// Whether `text` fits `room` pixels wide in the widget's font.
bool Fits(const QWidget* w, const QString& text, int room)
{
    return w->fontMetrics().horizontalAdvance(text) <= room;
}

// Appends one fault for each text that does not fit. The pixels subtracted from a width are a
// margin the text must leave free: a group box 200 wide takes a title of up to 184.
void CheckCut(const QWidget* w, QStringList& faults)
{
    const auto cut = [&](const QString& what) { faults += QStringLiteral("cut: %1 %2").arg(Name(w), what); };
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        const QString text = label->text();
        // A label that wraps is skipped altogether, as its text may rightly be wider than one
        // line.
        if (!text.isEmpty() && !label->wordWrap()
            && (!Fits(w, text, label->contentsRect().width()) || w->fontMetrics().height() > label->height()))
            cut(text);
    } else if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
        const QSize need = button->minimumSizeHint();
        if (!button->text().isEmpty() && (button->width() < need.width() || button->height() < need.height()))
            cut(button->text());
    } else if (auto* group = qobject_cast<const QGroupBox*>(w)) {
        if (!group->title().isEmpty() && !Fits(w, group->title(), group->width() - 16))
            cut(group->title());
    } else if (auto* combo = qobject_cast<const QComboBox*>(w)) {
        if (!Fits(w, combo->currentText(), combo->width() - 24))
            cut(combo->currentText());
    } else if (auto* edit = qobject_cast<const QLineEdit*>(w)) {
        // With another echo mode the text on screen is not text(), so its width would say nothing.
        if (edit->echoMode() == QLineEdit::Normal && !Fits(w, edit->text(), edit->width() - 8))
            cut(edit->text());
    }
    if (auto* view = qobject_cast<const QAbstractItemView*>(w); view && view->model()) {
        const auto* tree = qobject_cast<const QTreeView*>(w);
        // Stays null for a view that is neither a tree nor a table. Both loops below test it
        // first, so such a view gets no heading or cell checks.
        QHeaderView* header = tree ? tree->header() : nullptr;
        if (auto* table = qobject_cast<const QTableView*>(w))
            header = table->horizontalHeader();
        const int columns = view->model()->columnCount();
        for (int c = 0; header && !header->isHidden() && c < columns; ++c) {
            // A stretched last section takes whatever width is left over, so it is not held to its
            // size hint.
            const bool last = c == columns - 1 && header->stretchLastSection();
            if (!last && header->sectionSize(c) < header->sectionSizeHint(c))
                cut(QStringLiteral("heading %1").arg(view->model()->headerData(c, Qt::Horizontal).toString()));
        }
        // Only the first five rows are measured, and in a tree only top-level ones, since index()
        // gets no parent. A column 80 wide takes cell text of up to 72.
        for (int r = 0; header && r < std::min(view->model()->rowCount(), 5); ++r)
            for (int c = 0; c < columns; ++c) {
                const QString text = view->model()->index(r, c).data().toString();
                const bool last = c == columns - 1 && header->stretchLastSection();
                if (!last && !Fits(w, text, header->sectionSize(c) - 8))
                    cut(QStringLiteral("cell %1,%2 %3").arg(r).arg(c).arg(text));
            }
    }
}

// The faults of the widgets below `root` (visible in `window`).
QStringList LayoutFaults(QWidget* root, QWidget* window)
{
    // Goes through the widgets level by level from a queue. The root serves only as a parent: its
    // own text and its place in the window are not checked.
    QStringList faults;
    QList<QWidget*> parents { root };
    while (!parents.isEmpty()) {
        QWidget* parent = parents.takeFirst();
        QList<QWidget*> shown;
        // isVisibleTo leaves out what is hidden inside the window, such as the pages behind the
        // current tab, which may share the same space.
        for (QWidget* child : parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (child->isVisibleTo(window) && !child->isWindow())
                shown += child;
        auto* group = qobject_cast<QGroupBox*>(parent);
        for (QWidget* child : shown) {
            CheckCut(child, faults);
            if (!InLayout(parent->layout(), child))
                faults += QStringLiteral("in no layout: %1 in %2").arg(Name(child), Name(parent));
            // A child's geometry is in its parent's coordinates, so it is compared with rect(),
            // which starts at 0,0, and not with the parent's geometry().
            if (!parent->rect().contains(child->geometry()))
                faults += QStringLiteral("outside its parent: %1 in %2").arg(Name(child), Name(parent));
            if (group && !group->title().isEmpty() && child->y() < group->fontMetrics().ascent())
                faults += QStringLiteral("over the title: %1 in %2").arg(Name(child), Name(parent));
            if (!IsComposite(child))
                parents += child;
        }
        // Starting b after a reports each pair once. Widgets that merely touch pass: one at x 0
        // with width 10 ends at pixel 9, and its neighbour may start at 10.
        for (int a = 0; a < shown.size(); ++a)
            for (int b = a + 1; b < shown.size(); ++b)
                if (shown[a]->geometry().intersects(shown[b]->geometry()))
                    faults += QStringLiteral("overlap: %1 and %2").arg(Name(shown[a]), Name(shown[b]));
    }
    return faults;
}

class Ferix600Layout : public Ferix600FormFixture {
protected:
    // The text size is shared state outside the fixture and the test leaves it at 3, so it is put
    // back for the tests that follow.
    void TearDown() override
    {
        TextSizeIndex = 1;
        Ferix600FormFixture::TearDown();
    }
    // Looks the window up anew on each call and gives null while there is none. Form itself must
    // exist, and its device window must be a TFormFerix600, because the cast is not checked.
    TFormFerix600* Win() const
    {
        return Form->DeviceWindow ? static_cast<TFormFerix600*>(Form->DeviceWindow) : nullptr;
    }
};

TEST_F(Ferix600Layout, EveryPageAtEveryTextSizeKeepsItsWidgetsApartAndWhole)
{
    for (const char* model : { "623", "641:1.50", "643:2.20:L" }) {
        SCOPED_TRACE(model);
        Meter = TFerix600Profile::FromModelText(QLatin1String(model));
        // The second character picks the argument: "623" passes 0, "641:1.50" and "643:2.20:L"
        // pass 1.
        CreateWithWindow(model[1] == '4' ? 1 : 0);
        ASSERT_TRUE(QTest::qWaitFor([this] { return Win() && Win()->PageFrame; }, 5000));
        Drain();
        // Draining handles more traffic, so the window and its page are waited for again before
        // they are used.
        ASSERT_TRUE(QTest::qWaitFor([this] { return Win() && Win()->PageFrame; }, 5000));
        Drain();
        Form->DeviceForm()->show();
        for (int size : { 1, 2, 3 }) {
            TextSizeIndex = size;
            for (QTreeWidget* tree : { Win()->TreeViewData, Win()->TreeViewSettings }) {
                Win()->PageControlIndex->setCurrentIndex(tree == Win()->TreeViewData ? 0 : 1);
                for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                    // Selecting the item that is already current signals no change. Clearing the
                    // selection first makes every step a real change, even in a tree with a single
                    // item.
                    tree->setCurrentItem(nullptr);
                    tree->setCurrentItem(*it);
                    // The page's reads and a turn of its cyclic reads fill its values.
                    Drain();
                    // Each page gets the same fixed number of exchanges before it is measured.
                    for (int k = 0; k < 7; ++k)
                        Exchange();
                    for (const QSize window : { QSize(764, 459), QSize(1600, 1000) }) {
                        Form->DeviceForm()->resize(window);
                        // Layouts are redone through posted events. Without handling them here,
                        // the check would see the geometry from before the resize.
                        QTest::qWait(0);
                        QApplication::processEvents();
                        const QStringList faults = LayoutFaults(Win()->PageFrame, Form->DeviceForm());
                        // An expectation, not an assertion, so one bad page does not keep the
                        // remaining pages, sizes and models from being checked.
                        EXPECT_TRUE(faults.isEmpty()) << (*it)->text(0).toStdString() << " at text size " << size
                                                      << " in " << window.width() << "x" << window.height() << ":\n"
                                                      << faults.join('\n').toStdString();
                    }
                }
            }
        }
        // The form goes before the next model's is created. Win() dereferences Form, so it must
        // not be called until CreateWithWindow has run again.
        Form.reset();
    }
}

} // namespace
