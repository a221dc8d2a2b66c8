/*
 * Builds the widgets that data-log settings pages are put together from: the size, space and
 * logging mode groups, the sector bar with its scale, and the record capacity text. The group
 * functions create a box in a cell of the caller's grid, fill it and hand back a struct of plain
 * pointers to the widgets a page works with, while the widgets live in Qt's parent tree.
 * AddSectorBar works on a finished size group: it takes that group's grid and fills the rows below
 * the two edits. The scale under the bar keeps no positions of its own but asks the bar's style
 * for them again whenever either of the two moves or resizes.
 */
#include "frmDataLogSettingsParts.h"

#include "WrapRow.h"
#include "frmDevicePage.h"
#include "frmDeviceSettingsPage.h"
#include "frmItemListPicker.h"

#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimeEdit>

#include <algorithm>

// The four cells all go in row 0, so the rows below stay free for AddSectorBar, whose hint, bar
// and scale span the same four columns in rows 1 to 3.
TDataLogSizeGroup AddDataLogSizeGroup(QGridLayout* grid, int row, const QString& sectorsText)
{
    TDataLogSizeGroup g;
    g.Sizes = DeviceSettingsLayout::AddGroup(
        grid, QStringLiteral("GroupRegisters"), QStringLiteral("Registers and Sectors"), row, 0);
    // The cast is unchecked: it holds only as long as AddGroup gives its box a QGridLayout. The
    // other groups here and AddSectorBar rely on the same thing.
    auto* sizeGrid = static_cast<QGridLayout*>(g.Sizes->layout());
    g.EditRegisters = AddCounterEdit(g.Sizes, QStringLiteral("EditRegisters"));
    g.EditSectors = AddCounterEdit(g.Sizes, QStringLiteral("EditSectors"), sectorsText);
    sizeGrid->addWidget(new QLabel(QStringLiteral("Registers"), g.Sizes), 0, 0);
    sizeGrid->addWidget(g.EditRegisters, 0, 1);
    sizeGrid->addWidget(new QLabel(QStringLiteral("Sectors"), g.Sizes), 0, 2);
    sizeGrid->addWidget(g.EditSectors, 0, 3);
    return g;
}

// The group goes in column 2 of the grid, where the size group takes column 0, so the two can
// share a row. LabelMaxRecords starts without text.
TDataLogSpaceGroup AddDataLogSpaceGroup(QGridLayout* grid, int row)
{
    TDataLogSpaceGroup g;
    QGroupBox* space = DeviceSettingsLayout::AddGroup(
        grid, QStringLiteral("GroupSpace"), QStringLiteral("Space Allocation"), row, 2);
    auto* spaceGrid = static_cast<QGridLayout*>(space->layout());
    g.EditBytesUsed = AddCounterEdit(space, QStringLiteral("EditBytesUsed"));
    g.EditBytesRemaining = AddCounterEdit(space, QStringLiteral("EditBytesRemaining"));
    g.LabelMaxRecords = new QLabel(space);
    g.LabelMaxRecords->setObjectName(QStringLiteral("LabelMaxRecords"));
    spaceGrid->addWidget(new QLabel(QStringLiteral("Total Bytes Used"), space), 0, 0);
    spaceGrid->addWidget(g.EditBytesUsed, 0, 1);
    spaceGrid->addWidget(new QLabel(QStringLiteral("Bytes Remaining"), space), 1, 0);
    spaceGrid->addWidget(g.EditBytesRemaining, 1, 1);
    spaceGrid->addWidget(new QLabel(QStringLiteral("Max Records"), space), 2, 0);
    spaceGrid->addWidget(g.LabelMaxRecords, 2, 1);
    return g;
}

namespace {

// The printed scale under a sector bar: each mark centred under the tick of its value, wherever the
// style puts the ticks, at any width and text size.
class TSectorBarScale : public QWidget {
public:
    // The scale takes its object name from the bar's, so the bar must be named before the scale is
    // made. The event filter is what tells the scale of changes in the bar's own geometry, which
    // reach no handler of this widget.
    TSectorBarScale(QSlider* bar, QWidget* parent)
        : QWidget(parent)
        , Bar(bar)
    {
        setObjectName(bar->objectName() + QStringLiteral("Scale"));
        bar->installEventFilter(this);
    }

    // Marks must be added in rising order of value: Close and Before compare a mark with those
    // added ahead of it. The label becomes a child of the scale, and the layout is told to ask for
    // the size again.
    void AddMark(QLabel* label, int value)
    {
        label->setParent(this);
        Marks.append({ label, value });
        updateGeometry();
    }

    QSize sizeHint() const override { return minimumSizeHint(); }
    QSize minimumSizeHint() const override
    {
        // Wide enough that neighbouring marks of a line stand apart over their ticks; a mark close
        // to the one before it (63 after 60) stands on a line of its own below, as it would hold
        // the bar, and the page, wider than a view at the larger text sizes.
        int height = 0;
        int width = 0;
        // Held to at least 1, as is the distance between two marks below, so an empty range or two
        // marks of the same value cannot lead to a division by zero.
        const int range = std::max(1, Bar->maximum() - Bar->minimum());
        for (int k = 0; k < Marks.size(); ++k) {
            const QSize size = Marks[k].first->sizeHint();
            height = std::max(height, size.height());
            width = std::max(width, size.width());
            const int before = Before(k);
            if (before < 0)
                continue;
            const int apart = std::max(1, Marks[k].second - Marks[before].second);
            // Two blanks between them, at any text size.
            const int gap = (Marks[before].first->sizeHint().width() + size.width()) / 2
                + 2 * Marks[k].first->fontMetrics().horizontalAdvance(QLatin1Char(' ')) + 2;
            // Scales the distance two neighbours need up to the whole range. With a range of 60
            // and marks 10 apart whose centres need 30 pixels, the ticks must spread over 30 * 60
            // / 10 = 180 pixels. The neediest pair decides.
            width = std::max(width, gap * range / apart);
        }
        // The ticks spread only over the bar's length less one handle, since the handle's centre
        // stops half a handle short of either end; so a handle's length is added to the width the
        // ticks need.
        return { width + Bar->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, Bar), height * Lines() };
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        Place();
    }
    // A move matters as much as a resize, because TickX subtracts this widget's own x from the
    // tick's place in the parent.
    void moveEvent(QMoveEvent* event) override
    {
        QWidget::moveEvent(event);
        Place();
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The scale only listens: the event goes on to the bar through the base class's result.
        if (watched == Bar && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
            Place();
        return QWidget::eventFilter(watched, event);
    }
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::FontChange) {
            // Another font changes the size hints of the labels, so both the room asked for and
            // the places of the marks are worked out anew.
            updateGeometry();
            Place();
        }
    }

private:
    // Where the style draws the tick of `value`, in this widget's coordinates.
    int TickX(int value) const
    {
        // The option is filled by hand because QSlider keeps its own initStyleOption protected. It
        // has to match the bar's real state, or the style would measure a different slider and the
        // marks would drift from the ticks.
        QStyleOptionSlider option;
        option.initFrom(Bar);
        option.orientation = Bar->orientation();
        option.minimum = Bar->minimum();
        option.maximum = Bar->maximum();
        option.sliderPosition = Bar->sliderPosition();
        option.sliderValue = Bar->value();
        option.tickPosition = Bar->tickPosition();
        option.tickInterval = Bar->tickInterval();
        // A horizontal bar runs from right to left when exactly one of the two holds: inverted
        // appearance or a right-to-left layout. Both together cancel out.
        option.upsideDown = Bar->invertedAppearance() != (Bar->layoutDirection() == Qt::RightToLeft);
        const int length = Bar->style()->pixelMetric(QStyle::PM_SliderLength, &option, Bar);
        const int available = Bar->style()->pixelMetric(QStyle::PM_SliderSpaceAvailable, &option, Bar);
        // The style's position is that of the handle's leading edge, so half a handle is added to
        // reach its centre. For a range of 0 to 100, 200 pixels available and a handle of 10, the
        // value 25 gives 50 + 5 = 55.
        const int x
            = QStyle::sliderPositionFromValue(option.minimum, option.maximum, value, available, option.upsideDown)
            + length / 2;
        // Goes through the common parent: mapTo needs a widget that contains the bar, and the
        // scale is its sibling, not its ancestor.
        return Bar->mapTo(parentWidget(), QPoint(x, 0)).x() - this->x();
    }

    // A mark closer to the one before it than half the widest step of the scale.
    bool Close(int k) const
    {
        int widest = 0;
        for (int i = 1; i < Marks.size(); ++i)
            widest = std::max(widest, Marks[i].second - Marks[i - 1].second);
        // For marks 0, 20, 40, 60 and 63 the widest step is 20; 63 is close, as 2 * 3 < 20, while
        // 60 is not, as 2 * 20 is more. Evenly spaced marks are never close, and the first mark
        // has none before it to be close to.
        return k > 0 && 2 * (Marks[k].second - Marks[k - 1].second) < widest;
    }
    int Line(int k) const { return Close(k) ? 1 : 0; }
    int Lines() const
    {
        for (int k = 0; k < Marks.size(); ++k)
            if (Close(k))
                return 2;
        return 1;
    }
    // The mark before mark k on its line, or -1.
    int Before(int k) const
    {
        // Skips marks on the other line: a lone mark on the second line gets -1 and so asks for no
        // width, however near it is to its neighbour in value.
        for (int i = k - 1; i >= 0; --i)
            if (Line(i) == Line(k))
                return i;
        return -1;
    }

    void Place()
    {
        const int lineHeight = height() / Lines();
        for (int k = 0; k < Marks.size(); ++k) {
            QLabel* label = Marks[k].first;
            const QSize size = label->sizeHint();
            // Centres the label on its tick but keeps it inside the widget: a label 20 wide over a
            // tick at 195 of 200 would start at 185 and is moved to 180. The upper bound is held
            // at 0 or more, since std::clamp needs its bounds in order even when the label is
            // wider than the widget.
            const int left
                = std::clamp(TickX(Marks[k].second) - size.width() / 2, 0, std::max(0, width() - size.width()));
            label->setGeometry(left, Line(k) * lineHeight, size.width(), lineHeight);
        }
    }

    QSlider* Bar;
    QList<std::pair<QLabel*, int>> Marks;
};

} // namespace

TSectorBar AddSectorBar(
    QGroupBox* sizes, const QString& name, int maximum, int tickInterval, std::initializer_list<const char*> marks)
{
    auto* sizeGrid = static_cast<QGridLayout*>(sizes->layout());
    TSectorBar bar;
    sizeGrid->addWidget(new QLabel(QStringLiteral("(Drag the bar to control)"), sizes), 1, 0, 1, 4);
    bar.TrackBar = new QSlider(Qt::Horizontal, sizes);
    bar.TrackBar->setObjectName(name);
    bar.TrackBar->setRange(0, maximum);
    bar.TrackBar->setPageStep(5);
    bar.TrackBar->setTickInterval(tickInterval);
    bar.TrackBar->setTickPosition(QSlider::TicksBelow);
    sizeGrid->addWidget(bar.TrackBar, 2, 0, 1, 4);
    auto* scale = new TSectorBarScale(bar.TrackBar, sizes);
    for (const char* mark : marks) {
        auto* label = new QLabel(QString::fromLatin1(mark), scale);
        label->setAlignment(Qt::AlignCenter);
        bar.ScaleLabels += label;
        // The text of a mark is also its value on the bar, so marks must be plain whole numbers; a
        // text that is not a number would be placed at 0.
        scale->AddMark(label, QString::fromLatin1(mark).toInt());
    }
    sizeGrid->addWidget(scale, 3, 0, 1, 4);
    return bar;
}

// Keeps a bar from being drawn back below previousEnd and returns the position that then holds.
// With previousEnd 20, a position of 25 is returned untouched, while 12 sets the bar to 20.
int HoldSectorBar(QSlider* bar, int position, int previousEnd)
{
    if (position >= previousEnd)
        return position;
    // Without the blocker, setValue would emit valueChanged and call a connected handler again
    // from within the change it is handling.
    const QSignalBlocker blocker(bar);
    bar->setValue(previousEnd);
    // Read back from the bar, because setValue holds the value to the bar's range: with a maximum
    // of 60 and a previousEnd of 70 the result is 60.
    return bar->value();
}

namespace {

// A caption that goes on in further lines where its group is narrower than it, standing for the
// radio button beside it: a click on it chooses the button.
class TRadioCaption : public QLabel {
public:
    TRadioCaption(const QString& text, QRadioButton* radio, QWidget* parent)
        : QLabel(text, parent)
        , Radio(radio)
    {
        // A QRadioButton cannot wrap its own text, so this label carries it. The button itself
        // stays without text and needs the accessible name for screen readers to announce it.
        setWordWrap(true);
        setBuddy(radio);
        radio->setAccessibleName(text);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QLabel::mouseReleaseEvent(event);
        // Only a left release inside the caption counts, so a press can be taken back by dragging
        // off it. click() gives the button's usual signals, as if it had been clicked itself.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && Radio->isEnabled())
            Radio->click();
    }

private:
    QRadioButton* Radio;
};

// A widget holding `layout` without margins of its own.
QWidget* Holding(QWidget* parent, QLayout* layout)
{
    auto* box = new QWidget(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    // Installing the layout also makes the box the parent of widgets already added to it, so the
    // layout can be filled before or after this call.
    box->setLayout(layout);
    return box;
}

} // namespace

// Moves the chosen list from its cell to column 2 of the row below `row`. The list keeps its
// parent and its items; the wrapping rows are marked last, when it is already in its new cell.
void LetDataLogPickerWrap(QGridLayout* grid, QListWidget* chosen, int row)
{
    grid->removeWidget(chosen);
    grid->addWidget(chosen, row + 1, 2);
    TFrameDevicePage::MarkWrappingRows(grid->parentWidget());
}

// Puts a panel with a grid of its own into one row of `grid`, so the column widths of the groups
// inside do not depend on the columns outside. `grid` must already be installed on a widget, which
// becomes the panel's parent.
QGridLayout* AddDataLogGroupRows(QGridLayout* grid, int row, int columnSpan)
{
    auto* groups = new QWidget(grid->parentWidget());
    groups->setObjectName(QStringLiteral("PanelGroups"));
    auto* inner = new QGridLayout(groups);
    inner->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(groups, row, 0, 1, columnSpan);
    return inner;
}

TLoggingModeGroup AddLoggingModeGroup(QGridLayout* grid, int row, TUpDownEnds scheduledEnds)
{
    QGroupBox* mode = DeviceSettingsLayout::AddGroup(
        grid, QStringLiteral("GroupMode"), QStringLiteral("Logging Mode"), row, 0, 1, 2);
    auto* modeGrid = static_cast<QGridLayout*>(mode->layout());
    TLoggingModeGroup g;
    // The longest text of the page: at the larger text sizes it goes on in a second line.
    g.RadioContinuousMode = new QRadioButton(mode);
    g.RadioContinuousMode->setObjectName(QStringLiteral("RadioContinuousMode"));
    auto* continuous = new QHBoxLayout;
    // Aligned to the top so that the button stays beside the first line when the caption wraps;
    // the stretch of 1 gives the caption the rest of the width.
    continuous->addWidget(g.RadioContinuousMode, 0, Qt::AlignTop);
    continuous->addWidget(new TRadioCaption(QStringLiteral("Start Logging Immediately, No Stop (first-in first-out)"),
                              g.RadioContinuousMode, mode),
        1);
    modeGrid->addWidget(Holding(mode, continuous), 0, 0, 1, 2);

    // The scheduled start: the hour with its unit and the minute with its note each stay whole,
    // going on in a further line where the group is narrower than the row.
    g.RadioScheduledMode = new QRadioButton(QStringLiteral("Start Logging at"), mode);
    g.RadioScheduledMode->setObjectName(QStringLiteral("RadioScheduledMode"));
    g.EditScheduledHour = new QLineEdit(mode);
    g.EditScheduledHour->setObjectName(QStringLiteral("EditScheduledHour"));
    g.EditScheduledHour->setToolTip(QStringLiteral("Range: 0~23"));
    g.EditScheduledMinute = new QLineEdit(mode);
    g.EditScheduledMinute->setObjectName(QStringLiteral("EditScheduledMinute"));
    g.EditScheduledMinute->setToolTip(QStringLiteral("Range: 0~59"));
    auto* hourUpDown
        = new TDeviceUpDown(QStringLiteral("UpDownScheduledHour"), g.EditScheduledHour, 0, 23, mode, scheduledEnds);
    auto* minuteUpDown
        = new TDeviceUpDown(QStringLiteral("UpDownScheduledMinute"), g.EditScheduledMinute, 0, 59, mode, scheduledEnds);
    TFrameDevicePage::HoldToWidestText(g.EditScheduledHour, QStringLiteral("23"));
    TFrameDevicePage::HoldToWidestText(g.EditScheduledMinute, QStringLiteral("59"));
    auto* hour = new QLabel(QStringLiteral("Hour"), mode);
    auto* minute = new QLabel(QStringLiteral("Min, No Stop (first-in first-out)"), mode);
    auto* scheduledRow = new TWrapRow;
    QWidget* scheduled = Holding(mode, scheduledRow);
    scheduled->setObjectName(QStringLiteral("PanelScheduledMode"));
    scheduledRow->addWidget(g.RadioScheduledMode);
    scheduledRow->AddPair(Holding(scheduled, DeviceSettingsLayout::UpDownPair(g.EditScheduledHour, hourUpDown)), hour);
    scheduledRow->AddPair(
        Holding(scheduled, DeviceSettingsLayout::UpDownPair(g.EditScheduledMinute, minuteUpDown)), minute);
    // Gathers the panel and the controls in it, so the row can be handled as a whole; a control
    // added to this row belongs in the list too.
    g.ScheduledControls = { scheduled, g.RadioScheduledMode, g.EditScheduledHour, hourUpDown, hour,
        g.EditScheduledMinute, minuteUpDown, minute };
    modeGrid->addWidget(scheduled, 1, 0, 1, 2);

    // Between two times: the start and the stop, their date and time kept on the line of their
    // caption as far as it holds them.
    g.RadioIntervalMode = new QRadioButton(QStringLiteral("Start Logging at"), mode);
    g.RadioIntervalMode->setObjectName(QStringLiteral("RadioIntervalMode"));
    g.DatePickerStartTime = new QDateEdit(mode);
    g.DatePickerStartTime->setObjectName(QStringLiteral("DatePickerStartTime"));
    g.TimePickerStartTime = new QTimeEdit(mode);
    g.TimePickerStartTime->setObjectName(QStringLiteral("TimePickerStartTime"));
    // A fixed 24-hour format with seconds, whatever the locale; the date edits keep their default
    // format.
    g.TimePickerStartTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    g.DatePickerEndTime = new QDateEdit(mode);
    g.DatePickerEndTime->setObjectName(QStringLiteral("DatePickerEndTime"));
    g.TimePickerEndTime = new QTimeEdit(mode);
    g.TimePickerEndTime->setObjectName(QStringLiteral("TimePickerEndTime"));
    g.TimePickerEndTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    auto* startRow = new TWrapRow;
    QWidget* start = Holding(mode, startRow);
    startRow->addWidget(g.DatePickerStartTime);
    startRow->addWidget(g.TimePickerStartTime);
    auto* stopRow = new TWrapRow;
    QWidget* stop = Holding(mode, stopRow);
    stopRow->addWidget(g.DatePickerEndTime);
    stopRow->addWidget(g.TimePickerEndTime);
    stopRow->addWidget(new QLabel(QStringLiteral("(or till memory is full)"), stop));
    modeGrid->addWidget(g.RadioIntervalMode, 2, 0);
    modeGrid->addWidget(start, 2, 1);
    modeGrid->addWidget(new QLabel(QStringLiteral("Stop at"), mode), 3, 0, Qt::AlignRight);
    modeGrid->addWidget(stop, 3, 1);
    // Spare width goes to the column of the date and time rows, so they wrap only when the group
    // is really too narrow. The first two modes span both columns.
    modeGrid->setColumnStretch(1, 1);
    return g;
}

// Whole records are counted per sector before multiplying, so what is left over in one sector is
// not added to the next. With 20 registers of 4 bytes a record is 4 * 20 + 12 = 92, 65536 / 92
// gives 712, and 10 sectors make 7120. An empty or zero register count is taken as 1, while a
// sector count that is not a number gives an empty text.
QString DataLogMaxRecordsText(const QString& registers, const QString& sectors, int bytesPerRegister)
{
    bool ok = false;
    const int count = std::max(registers.trimmed().toInt(), 1);
    const int sectorCount = sectors.trimmed().toInt(&ok);
    const int record = bytesPerRegister * count + 12;
    return ok ? QString::number(static_cast<qint64>(sectorCount) * (65536 / record)) : QString();
}

// The texts come in row order with duplicates kept; a list without items gives an empty result.
QStringList ListTexts(const QListWidget* list)
{
    QStringList texts;
    for (int k = 0; k < list->count(); ++k)
        texts += list->item(k)->text();
    return texts;
}
