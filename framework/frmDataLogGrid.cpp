/*
 * Supplies the parts of a data log page: a read-only table model over records that a subclass
 * delivers, the bar that chooses where reading starts, the state boxes of the logs, and the set-up
 * of the view as a grid or a list. The bar is built in two calls that share one column counter:
 * AddDataLogReadBar first, then AddDataLogReadButtons, which ends by moving the whole first row
 * into a wrapping panel. That step finds the controls by object name under the same parent, so the
 * names are part of how the functions work together. DataLogCountModeChanged later swaps the two
 * forms of the start entry.
 */
#include "frmDataLogGrid.h"

#include "GridFontSizing.h"
#include "frmDevicePage.h"
#include "glbDataLogWindow.h"

#include <QColor>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>
#include <QTreeView>

#include <algorithm>
#include <cmath>

// Tells the views that the cells of these rows, across the full width, have new contents. A
// negative or reversed range is ignored, so a caller may pass an empty one such as 0 to -1. It
// does not announce added or removed rows.
void TDataLogGridModel::RowsChanged(int first, int last)
{
    if (first >= 0 && last >= first)
        emit dataChanged(index(first, 0), index(last, columnCount() - 1));
}

// A record has no children. Without the test for a valid parent, a tree view would find the whole
// table again beneath each record.
int TDataLogGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : RecordRows();
}

int TDataLogGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : RecordColumns();
}

QVariant TDataLogGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return RecordCell(index.row(), index.column());
    // The record number column is drawn like the title row.
    if (role == Qt::ForegroundRole)
        return index.column() == 0 ? QColor(Qt::black) : QColor(Qt::blue);
    // Other roles get an empty value, which leaves font, alignment and the rest to the view.
    return {};
}

QVariant TDataLogGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return RecordTitle(section);
    // Rows count from 0 but are numbered from 1. SetUpDataLogGrid hides this header in the grid.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return QAbstractTableModel::headerData(section, orientation, role);
}

namespace {

// The controls of a read bar's first row move into a panel of pairs (the page's own selectors, a
// caption with its edit, the start time, the buttons that go together), so that a view narrower
// than the row stacks them in bands rather than leaving "Save to File" beyond its right edge. The
// description and progress row stays below them.
void WrapDataLogReadBar(QWidget* parent, QGridLayout* bar, const QList<QWidget*>& buttons)
{
    // A widget that spans several columns is found at each of them, so it is taken once; spacers
    // and nested layouts have no widget and are passed over.
    QList<QWidget*> row;
    for (int c = 0; c < bar->columnCount(); ++c)
        if (QLayoutItem* item = bar->itemAtPosition(0, c); item && item->widget() && !row.contains(item->widget()))
            row += item->widget();
    auto* pairs = new QFrame(parent);
    pairs->setObjectName(QStringLiteral("PanelReadBar"));
    pairs->setFrameShape(QFrame::NoFrame);
    auto* grid = new QGridLayout(pairs);
    grid->setContentsMargins(0, 0, 0, 0);
    // Gives null when no child has the name. A null keeps its place in its group and is skipped
    // when the panel is filled, so its partner does not move to another column.
    const auto named = [parent](const char* name) { return parent->findChild<QWidget*>(QString::fromLatin1(name)); };
    const QList<QList<QWidget*>> ours { { named("Label31"), named("EditStartRecord") },
        { named("Label10"), named("DatePickerStartTime") }, { named("TimePickerStartTime") } };
    QList<QList<QWidget*>> groups;
    // The page's own controls before the bar's, two to a pair.
    for (QWidget* w : std::as_const(row)) {
        bool known = buttons.contains(w);
        for (const QList<QWidget*>& g : ours)
            known = known || g.contains(w);
        if (known)
            continue;
        // Opens a new pair when the last one is full: three controls of the page's own give one
        // pair and a group of one.
        if (groups.isEmpty() || groups.last().size() == 2)
            groups += QList<QWidget*>();
        groups.last() += w;
    }
    // Added after the page's controls are paired, since the loop above would otherwise fill up the
    // bar's last group, where the time stands alone.
    groups += ours;
    // Read and Stop go together; Save stands alone.
    for (QWidget* w : buttons)
        if (w->objectName() == QLatin1String("ButtonStopReading") && !groups.isEmpty()
            && groups.last().contains(parent->findChild<QWidget*>(QStringLiteral("ButtonReadAll"))))
            groups.last() += w;
        else
            groups += QList<QWidget*> { w };
    // The widgets leave the old row before they enter the panel's grid, so that none is held by
    // two layouts and the row is free for the panel.
    for (QWidget* w : std::as_const(row))
        bar->removeWidget(w);
    // Group g owns columns 2g and 2g + 1, so group 2 stands in columns 4 and 5. A group of one
    // leaves its second column empty, which keeps the later pairs on even columns.
    for (int g = 0; g < groups.size(); ++g)
        for (int k = 0; k < groups[g].size(); ++k)
            if (QWidget* w = groups[g][k])
                grid->addWidget(w, 0, 2 * g + k);
    // What is left of the row's width stays at its right.
    grid->setColumnStretch(2 * static_cast<int>(groups.size()), 1);
    TFrameDevicePage::MarkValuePairs(pairs);
    // Spans at least ten columns because the row below uses columns 0 to 9: three for the
    // description, four for the progress bar and three for the remaining time.
    bar->addWidget(pairs, 0, 0, 1, qMax(bar->columnCount(), 10));
}

} // namespace

// Adds five controls to row 0 from `column` on and leaves `column` behind the last, ready for the
// buttons. The bar starts in its record number form with the time controls hidden;
// DataLogCountModeChanged shows them when the mode asks for a time.
TDataLogReadBar AddDataLogReadBar(QWidget* parent, QGridLayout* bar, int& column)
{
    TDataLogReadBar w;
    w.Label31 = new QLabel(QStringLiteral("Start Record Num"), parent);
    w.Label31->setObjectName(QStringLiteral("Label31"));
    bar->addWidget(w.Label31, 0, column++);
    w.EditStartRecord = new QLineEdit(QStringLiteral("1"), parent);
    w.EditStartRecord->setObjectName(QStringLiteral("EditStartRecord"));
    w.EditStartRecord->setToolTip(QStringLiteral("Range: 1~Used"));
    w.EditStartRecord->setMaximumWidth(70);
    // Locked at first; a mode above 0 opens it for entry.
    SetDataLogEditable(w.EditStartRecord, false);
    bar->addWidget(w.EditStartRecord, 0, column++);
    w.Label10 = new QLabel(QStringLiteral("Start"), parent);
    w.Label10->setObjectName(QStringLiteral("Label10"));
    w.Label10->hide();
    bar->addWidget(w.Label10, 0, column++);
    w.DatePickerStartTime = new QDateEdit(QDate(2000, 1, 1), parent);
    w.DatePickerStartTime->setObjectName(QStringLiteral("DatePickerStartTime"));
    w.DatePickerStartTime->hide();
    bar->addWidget(w.DatePickerStartTime, 0, column++);
    w.TimePickerStartTime = new QTimeEdit(QTime(0, 0), parent);
    w.TimePickerStartTime->setObjectName(QStringLiteral("TimePickerStartTime"));
    w.TimePickerStartTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    w.TimePickerStartTime->hide();
    bar->addWidget(w.TimePickerStartTime, 0, column++);
    w.LabelDescription = new QLabel(parent);
    w.LabelDescription->setObjectName(QStringLiteral("LabelDescription"));
    bar->addWidget(w.LabelDescription, 1, 0, 1, 3);
    w.ProgressRead = new QProgressBar(parent);
    w.ProgressRead->setObjectName(QStringLiteral("ProgressRead"));
    w.ProgressRead->setRange(0, 100);
    w.ProgressRead->hide();
    bar->addWidget(w.ProgressRead, 1, 3, 1, 4);
    w.LabelRemainingTime = new QLabel(parent);
    w.LabelRemainingTime->setObjectName(QStringLiteral("LabelRemainingTime"));
    w.LabelRemainingTime->hide();
    bar->addWidget(w.LabelRemainingTime, 1, 7, 1, 3);
    return w;
}

// Read and Stop are left disabled, so the page has to enable them when they apply. Call this after
// the rest of the row is in place: what is added to row 0 later stays outside the panel.
TDataLogReadButtons AddDataLogReadButtons(QWidget* parent, QGridLayout* bar, int& column, bool saveFirst)
{
    // Made in the order they stand, which is the order the focus takes.
    const auto button = [parent, bar, &column](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), parent);
        b->setObjectName(QString::fromLatin1(name));
        bar->addWidget(b, 0, column++);
        return b;
    };
    TDataLogReadButtons b;
    if (saveFirst)
        b.ButtonSave = button("ButtonSave", "Save to File");
    b.ButtonReadAll = button("ButtonReadAll", "Read");
    b.ButtonReadAll->setEnabled(false);
    b.ButtonStopReading = button("ButtonStopReading", "Stop");
    b.ButtonStopReading->setEnabled(false);
    if (!saveFirst)
        b.ButtonSave = button("ButtonSave", "Save to File");
    // The list repeats the order in which the buttons stand. Stop has to follow Read directly,
    // because it joins the group made just before it.
    WrapDataLogReadBar(parent, bar,
        saveFirst ? QList<QWidget*> { b.ButtonSave, b.ButtonReadAll, b.ButtonStopReading }
                  : QList<QWidget*> { b.ButtonReadAll, b.ButtonStopReading, b.ButtonSave });
    return b;
}

// Mode 0 shows a locked record number, 1 and 2 an open one, and 3 and above a date and time. The
// value is converted when the form changes, so a move from 1 to 2 leaves the entry as it is, while
// one from 2 to 3 turns the record number into its time.
void DataLogCountModeChanged(const TDataLogReadBar& bar, const QWidget* page, int mode, const QDateTime& firstRecord,
    int intervalMinutes, std::int64_t firstRecordNumber)
{
    SetDataLogEditable(bar.EditStartRecord, mode > 0);
    // The picker's own visibility serves as the memory of the current form. isVisibleTo answers as
    // if the page were shown, so the form is recognised even while the page is hidden, where
    // isVisible would give false.
    const bool timeShown = bar.DatePickerStartTime->isVisibleTo(page);
    if (mode <= 2 && timeShown) {
        bar.Label31->show();
        bar.EditStartRecord->show();
        bar.Label10->hide();
        bar.DatePickerStartTime->hide();
        bar.TimePickerStartTime->hide();
        const QDateTime t(bar.DatePickerStartTime->date(), bar.TimePickerStartTime->time());
        bar.EditStartRecord->setText(
            QString::number(DataLogStartRecordAt(firstRecord, intervalMinutes, t, firstRecordNumber)));
    } else if (mode >= 3 && !timeShown) {
        bar.Label31->hide();
        bar.EditStartRecord->hide();
        bar.Label10->show();
        bar.DatePickerStartTime->show();
        bar.TimePickerStartTime->show();
        // Text that is not a number is passed on as record 0.
        const QDateTime t = DataLogStartTimeOf(
            firstRecord, intervalMinutes, bar.EditStartRecord->text().trimmed().toLongLong(), firstRecordNumber);
        bar.DatePickerStartTime->setDate(t.date());
        bar.TimePickerStartTime->setTime(t.time());
    }
}

// Sets the lock and the background together, so that a grey field is one that takes no typing.
void SetDataLogEditable(QLineEdit* edit, bool editable)
{
    edit->setReadOnly(!editable);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, editable ? QColor(Qt::white) : QColor(0xF0, 0xF0, 0xF0));
    edit->setPalette(palette);
}

// Logs are counted from 0 and shown from 1: log 0 gets the title "Data Log 1", and its value
// labels carry their given name with "1" appended, which keeps the names distinct between boxes. A
// lastLog below firstLog gives a panel without boxes.
QWidget* AddDataLogStateBoxes(QWidget* parent, int firstLog, int lastLog, std::span<const char* const> captions,
    std::span<const char* const> names, void (*markAsValue)(QLabel*))
{
    auto* states = new QWidget(parent);
    states->setObjectName(QStringLiteral("Panel6"));
    auto* outer = new QHBoxLayout(states);
    outer->setContentsMargins(4, 4, 4, 4);
    // The boxes stand side by side, one to a pair of columns, and stack when the view is narrower
    // than the three need.
    auto* boxes = new QFrame(states);
    boxes->setObjectName(QStringLiteral("PanelDataLogs"));
    boxes->setFrameShape(QFrame::NoFrame);
    auto* logs = new QGridLayout(boxes);
    logs->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(boxes);
    TFrameDevicePage::MarkValuePairs(boxes);
    // The shorter list sets the number of rows, so neither is read past its end.
    const int rows = static_cast<int>(std::min(captions.size(), names.size()));
    for (int log = firstLog; log <= lastLog; ++log) {
        auto* box = new QGroupBox(QStringLiteral("Data Log %1").arg(log + 1), boxes);
        box->setObjectName(QStringLiteral("DataLog%1").arg(log + 1));
        auto* grid = new QGridLayout(box);
        // A caption and its value stay a blank apart at the largest text size.
        grid->setHorizontalSpacing(12);
        for (int k = 0; k < rows; ++k) {
            grid->addWidget(new QLabel(QString::fromLatin1(captions[static_cast<std::size_t>(k)]), box), k, 0);
            auto* value = new QLabel(box);
            value->setObjectName(QString::fromLatin1(names[static_cast<std::size_t>(k)]) + QString::number(log + 1));
            markAsValue(value);
            grid->addWidget(value, k, 1);
        }
        // Columns count from the first log shown: logs 3 to 5 stand at columns 0, 2 and 4, each
        // two wide.
        logs->addWidget(box, 0, 2 * (log - firstLog), 1, 2);
    }
    return states;
}

void SetUpDataLogGrid(QTableView* grid, int rowHeight, int columnWidth)
{
    grid->setObjectName(QStringLiteral("StringGridDataLog"));
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The function handed over can run before the grid has a model, so it tests for one and leaves
    // the columns alone until then.
    SizeGridByFont(grid, rowHeight, columnWidth, [grid] {
        if (grid->model())
            SizeDataLogColumns(grid, grid->model()->columnCount());
    });
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setMinimumHeight(260);
}

// Column 0 keeps its width, column 1 gets two and a half times the default and the others one and
// a half: a default of 50 gives 125 and 75. Multiplying before dividing keeps the half in whole
// numbers. The headings are measured last, so they can widen these widths but not narrow them.
void SizeDataLogColumns(QTableView* grid, int columns)
{
    QHeaderView* header = grid->horizontalHeader();
    header->resizeSection(1, header->defaultSectionSize() * 5 / 2);
    for (int c = 2; c < columns; ++c)
        header->resizeSection(c, header->defaultSectionSize() * 3 / 2);
    // A title wider than its column widens it, so that no heading is cut ("Pwr Factor Total").
    for (int c = 0; c < columns; ++c)
        header->resizeSection(c, std::max(header->sectionSize(c), header->sectionSizeHint(c)));
}

void SetUpDataLogList(QTreeView* list, QAbstractItemModel* model)
{
    list->setObjectName(QStringLiteral("StringGridDataLog"));
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    // Every record has the same fields in the same form: the first row's height is every row's,
    // which keeps a list of 64000 records quick to lay out.
    list->setUniformRowHeights(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->header()->setSectionsClickable(false);
    list->header()->setStretchLastSection(false);
    // The model goes in before the two calls below because the header has no sections to size
    // until the view has one.
    list->setModel(model);
    SizeListByFont(list);
    TFrameDevicePage::FitColumns(list);
}

void SizeDataLogColumns(QTreeView* list, int columns)
{
    // The grid's default column at the list's text size (50 pixels at 8 pt, 6 more a point).
    const int points = list->font().pointSize() > 0 ? list->font().pointSize() : 8;
    // 10 pt gives 62 pixels, and the floor of 16 takes effect at 2 pt, where the sum is 14. A font
    // set in pixels reports a point size of -1 and counts as 8 pt.
    const int standard = std::max(50 + 6 * (points - 8), 16);
    QHeaderView* header = list->header();
    // Stops at the header's own count, so a larger `columns` does not reach sections that do not
    // exist.
    for (int c = 0; c < columns && c < header->count(); ++c)
        header->resizeSection(c,
            std::max(c == 0  ? standard
                    : c == 1 ? standard * 5 / 2
                             : standard * 3 / 2,
                header->sectionSizeHint(c)));
}
