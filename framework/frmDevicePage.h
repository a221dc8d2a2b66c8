#pragma once

#include "PageLayout.h"

#include <QLabel>

#include <QColor>
#include <QGroupBox>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

class QAbstractItemView;
class QButtonGroup;
class QFrame;
class QGridLayout;
class QLineEdit;
class QPainter;
class QPushButton;
class QTabWidget;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class TDevicePaintBox;
class TFormDeviceLogic;

// What every family's page frame shares: the walker of a page's own register-reply cases, the
// builders of its panels, value labels and report lists, the list-page Save and the confirmation
// of a command that changes the meter. A family derives its page base from it and adds the hooks
// its window calls. The frame is built in the window's page host and keeps no state that must
// outlive it.
// What a family's page frame is built with: the window's page host (the frame's parent) and the
// family's logic form, which the page reads and tells. Never the family's window: the window names
// its pages in its page table, and a page that named the window back would tie the two into one knot.
template <class TForm> struct TPageOwner {
    QWidget* PageHost;
    TForm& Form;
};

// The page frame of a window's page table row for `index`: the row's own frame, or an empty `Page`
// named "EmptyPage" for a page this version does not show yet; null for an index without a row.
template <class Page, class Row, class Owner>
QWidget* CreatePageFromTable(std::span<const Row> table, int index, Owner&& owner)
{
    for (const Row& row : table)
        if (row.PageIndex == index) {
            if (row.Create)
                return row.Create(owner);
            auto* empty = new Page(owner);
            empty->setObjectName(QStringLiteral("EmptyPage"));
            return empty;
        }
    return nullptr;
}

// A value label that takes a click (blue, underlined, hand cursor); a disabled one takes none.
class TDeviceClickLabel : public QLabel {
    Q_OBJECT

public:
    explicit TDeviceClickLabel(QWidget* parent);

signals:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class TFrameDevicePage : public QWidget {
    Q_OBJECT

public:
    TFrameDevicePage(QWidget* pageHost, TFormDeviceLogic& logic);
    // A page of a family with a logic class of its own (the X-series): its gate instead (the
    // connection running and the device password).
    TFrameDevicePage(QWidget* pageHost, std::function<bool()> passwordGate);

    // The logic form of a page built on one (the first constructor).
    TFormDeviceLogic& LogicForm() const { return *Logic; }

    // The confirmation of a command that changes the meter: the gate (the connection runs and the
    // device password is accepted), then the question captioned "Confirm" with Yes and No. True only
    // when the command may go.
    bool Confirmed(const QString& question);

    // The controls that send a command to the meter (a value that presets its register, Reset,
    // Clear): usable only while the connection runs. Every click label is one; a button is one once
    // marked. Stopping disables those that were enabled and starting gives them back, before the
    // page's own enabling rules run, so a rule of the page (a wiring, a model) still holds.
    static void MarkCommandControl(QWidget* control);
    static bool IsCommandControl(const QWidget* control);
    static void EnableCommandControls(QWidget* page, bool running);

    // The Save action of every list page: asks for a file (text, CSV or workbook) and saves the
    // list in the format of its extension, or of the chosen filter when the extension is another.
    void SaveList(const QTreeWidget* list);
    // The folder a page's save dialog opens in ("." the working folder); empty: where the last
    // file dialog was left.
    QString SaveFolder;
    // The colour of a list cell's text (column 0 is the row caption); blue unless a page says.
    virtual QColor CellColour(const QTreeWidget* list, int column, const QString& text) const;

    // The width the pages were designed for, at 8 pt.
    static constexpr int PageWidth = PageLayout::DesignPageWidth;
    // That width at the text size of `widget`.
    static int DesignWidth(const QWidget* widget);

    // Holds a widget of a page to the designed width at the page's text size, also after the size
    // changes, but never below the width of what it holds.
    static void CapToDesignWidth(QWidget* widget);

    // Keeps the columns of a list as wide as their headings and cells, at any text size. A report
    // list's columns stay inside its view: too wide for it, they wrap their headings and cells at
    // their blanks (never inside a word or number), each at least as wide as its longest word.
    static void FitColumns(QAbstractItemView* view);
    // A list read by scrolling sideways (a column per harmonic order): its columns keep their widths
    // whatever the view. Marked before FitColumns, its heading is left as built; marked after, its
    // columns are still never wrapped.
    static void MarkScrollsSideways(QAbstractItemView* list);
    // A column of a report list that shows only the head of its text (a capture's samples, saved
    // whole): it keeps its given width at any text size, one line, cut at its edge (ListElidedColumns).
    static void MarkElidedColumn(QTreeView* list, int column);

    // A field shown but not typed into: read-only and drawn grey like a panel, not white; or
    // editable again in the edit's usual colour.
    static void ShowReadOnly(QLineEdit* edit, bool readOnly);

    // Keeps an edit wide enough for `widest`, the widest text its field can take, at any text size.
    static void FitToWidestText(QLineEdit* edit, const QString& widest);
    // Holds an edit to the width `widest` needs, at any text size: a number field in a row that
    // wraps, which would otherwise take a line's width of its own.
    static void HoldToWidestText(QLineEdit* edit, const QString& widest);

    // A panel whose grid holds its cells in pairs of columns (a caption in an even column and its
    // value in the next, or two controls that go together): when the page's view is narrower than
    // the panel's columns need, its pair columns are stacked in bands of fewer columns, and spread
    // again once there is room. A row above the pairs (a title) stays on top; an item that spans two
    // pair columns below it keeps the panel as built. The panels of AddValue are marked already.
    // `cells`: the grid columns of one pair (3 where a value has a button or a second value).
    // `order`: how a user reads the pairs, down each column (a column of voltages beside one of
    // currents: a column stays whole) or along each row (numbered inputs: they stay in number order,
    // refilling fewer columns row by row).
    using PairOrder = PageLayout::PairOrder;
    static void MarkValuePairs(QFrame* panel, int cells = 2, PairOrder order = PairOrder::DownColumns);
    // A widget whose grid is a table of rows (a setting per row, its fields across): when the page's
    // view is narrower than its columns, each row goes on in a further line below it, in fewer
    // columns, and spreads again once there is room. A grid of groups side by side (a settings page)
    // does the same unmarked. `keep`: the first grid columns (a row's caption) stay in the row's
    // first line, and only the columns after them go on below, under the same heads. `cells`: the
    // grid columns that go on below as one (an entry's number and its edit).
    static void MarkWrappingRows(QWidget* panel, int keep = 0, int cells = 1);
    // Rows `first` to `first + rows - 1` of such a grid are one heading of several lines (a heading
    // over the heading of its column): when the rows go on below, the heading's further lines go
    // below all of its first lines, so each heading stays over the one under it and over its column.
    static void MarkHeadingLines(QWidget* panel, int first, int rows);
    // `widgets` one under another in one widget (a demand with its date and time), to stand in one
    // cell of a table whose rows wrap, so that they move as one.
    static QWidget* StackedCell(QWidget* parent, const QList<QWidget*>& widgets);

protected:
    // One case of a page: a block with an exact word count (or a second accepted count).
    template <class Page> struct TReplyCase {
        std::uint16_t Start;
        int Count;
        int OtherCount; // 0: none
        void (Page::*Show)(std::uint16_t start, const QList<std::uint16_t>& words);
    };
    // The case of a block the family's reply table decodes, with the word counts the table accepts
    // for it (`Page::ReplyTableCounts`, which the family's page base gives), so that the page and the
    // table cannot tell two counts. A block the table decodes by meter (`When`) or not at all keeps
    // its counts in the page.
    template <class Page>
    static TReplyCase<Page> TableCase(
        std::uint16_t start, void (Page::*show)(std::uint16_t start, const QList<std::uint16_t>& words))
    {
        const std::vector<int> counts = Page::ReplyTableCounts(start);
        Q_ASSERT_X(!counts.empty() && counts.size() <= 2, "TableCase", "a block the table decodes for every meter");
        return { start, counts.empty() ? -1 : counts[0], counts.size() > 1 ? counts[1] : 0, show };
    }
    // Runs the case of the start register when the count fits; anything else changes nothing.
    // True when the start register has a case (whether or not its count fitted).
    template <class Page>
    static bool Dispatch(
        Page& page, std::span<const TReplyCase<Page>> cases, std::uint16_t start, const QList<std::uint16_t>& words)
    {
        for (const TReplyCase<Page>& c : cases)
            if (c.Start == start) {
                if (words.size() == c.Count || (c.OtherCount && words.size() == c.OtherCount))
                    (page.*c.Show)(start, words);
                return true;
            }
        return false;
    }

    // Builders of the pages' layouts.
    // A panel of the page's column, aligned to the top; a title takes the grid's first row.
    QFrame* AddPanel(const QString& name, const QString& title = {});
    // The width reference panel of the page ("PanelButtom", 765 pixels); call after the panels.
    QWidget* AddWidthReference();
    // A caption and a value label in the next cell of a panel's grid (`columns` pairs per row).
    QLabel* AddValue(QFrame* panel, const QString& caption, const QString& name, int columns = 2);
    // The same with a value label that takes a click.
    class TDeviceClickLabel* AddClickValue(QFrame* panel, const QString& caption, const QString& name, int columns = 2);
    // A measured-value label: blue and empty at first, at a fixed size that fits the longest value
    // shown so far (so that a new value does not lay the page out again).
    static void MarkAsValue(QLabel* label);
    // Beside a sequence diagram in rows 0-5 of `grid`: its caption below it and the five values of the
    // sequence ("LabelPS_Ua_" ... "LabelPS_UIa_" followed by `suffix`).
    void AddSequenceValues(QGridLayout* grid, const QString& sequence, const QString& suffix);
    // The panels of a phase-angle page: the angles against V AN ("PanelPhaseAngleLN", labels
    // "LabelPA_Va_...") and against V AB ("PanelPhaseAngleLL", labels "LabelPA_Vab_...").
    std::pair<QFrame*, QFrame*> AddPhaseAnglePanels();
    // The phasor diagram panel of a phase-angle page ("Panel142" with "PaintBoxPA").
    TDevicePaintBox* AddPhasorDiagramPanel(std::function<void(QPainter& canvas, int size)> paint);
    // The panels of a sequence page: "Panel5" with the unbalance values, and "Panel6" with the tab
    // control "PageControl1", a tab per sequence with its paint box (painted by `paint` with the
    // sequence, 0-2) and its values.
    QTabWidget* AddSequenceTabs(
        TDevicePaintBox* (&boxes)[3], std::function<void(QPainter& canvas, int size, int sequence)> paint);
    // "ON" in red or "OFF" in lime green: the states of digital inputs and relay outputs.
    static void ShowOnOff(QLabel* label, bool on);

    // A read-only report list with fixed columns (caption, width) and `captions.size()` rows,
    // the list's width at most 765.
    QTreeWidget* AddListView(const QString& name, const QList<std::pair<const char*, int>>& columns,
        const QStringList& captions, QWidget* parent = nullptr);
    // A "Save" button (hint "Save to File") that saves `list`.
    QPushButton* AddSaveButton(QWidget* parent, QTreeWidget* list);
    // Sets a cell of a list row, coloured by CellColour; unchanged text is left alone unless forced.
    void SetCell(QTreeWidgetItem* item, int column, const QString& text, bool force = false) const;

private:
    QLabel* PlaceValue(QFrame* panel, const QString& caption, QLabel* value, const QString& name, int columns);
    TFormDeviceLogic* Logic = nullptr;
    std::function<bool()> PasswordGate;
};

// A titled group of radio buttons with one chosen item, -1 for none.
class TDeviceRadioGroup : public QGroupBox {
    Q_OBJECT

public:
    // Items run down the first column, or across `columns` columns row by row; on a page whose view
    // is narrower than those columns need, they stack in fewer columns, still row by row.
    TDeviceRadioGroup(
        const QString& name, const QString& caption, const QStringList& items, QWidget* parent, int columns = 1);

    int ItemIndex() const;
    // `first` is the meter's word of the first item (1 for a list the meter counts from 1): a held
    // index is shown as the word the meter holds.
    void SetItemIndex(int index, int first = 0);
    int ItemCount() const;
    // Drops the items from `count` on (firmware rules shorten lists from their end).
    void SetItemCount(int count);

signals:
    // The user or the program chose another item.
    void Clicked();

private:
    QButtonGroup* Buttons;
};
