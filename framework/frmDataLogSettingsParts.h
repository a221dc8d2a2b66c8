#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSlider;
class QTimeEdit;
class QWidget;
enum class TUpDownEnds;

// The parts that the data-log settings pages of the meters with sector-shared logs lay out alike:
// the size and space counters, the sector bar, the logging-mode group and the record count. What
// a log's items cost and where its sectors begin stays the page's.

// A grid of its own for the groups, in (row, 0) of `grid` over `columnSpan` columns: beside one
// another where the page has room, one under another where it has not.
QGridLayout* AddDataLogGroupRows(QGridLayout* grid, int row, int columnSpan);

// The item picker in row `row` of `grid` (AddItemListPicker) as a page's rows that wrap: the chosen
// list stands beside the catalogue in its row only, and where the page is narrower than the
// catalogue, the buttons and the chosen list (long names at the larger text sizes) it goes on
// under the other two; the page's other rows wrap alike.
void LetDataLogPickerWrap(QGridLayout* grid, QListWidget* chosen, int row);

// "Registers and Sectors" in (row, 0) of `grid`: the counters in its row 0, rows 1-3 left for a
// sector bar.
struct TDataLogSizeGroup {
    QGroupBox* Sizes = nullptr;
    QLineEdit* EditRegisters = nullptr;
    QLineEdit* EditSectors = nullptr;
};
TDataLogSizeGroup AddDataLogSizeGroup(QGridLayout* grid, int row, const QString& sectorsText);
// "Space Allocation" in (row, 2) of `grid`; the page marks LabelMaxRecords as a value.
struct TDataLogSpaceGroup {
    QLineEdit* EditBytesUsed = nullptr;
    QLineEdit* EditBytesRemaining = nullptr;
    QLabel* LabelMaxRecords = nullptr;
};
TDataLogSpaceGroup AddDataLogSpaceGroup(QGridLayout* grid, int row);

struct TSectorBar {
    QSlider* TrackBar = nullptr;
    QList<QLabel*> ScaleLabels;
};
// Under the counters of `sizes`: "(Drag the bar to control)", the bar from 0 to `maximum` and its
// scale marks.
TSectorBar AddSectorBar(
    QGroupBox* sizes, const QString& name, int maximum, int tickInterval, std::initializer_list<const char*> marks);
// A log's sectors begin where the previous log's end: a position below that end is held there.
// Returns the bar's position.
int HoldSectorBar(QSlider* bar, int position, int previousEnd);

// "Logging Mode" in (row, 0) over two columns: start at once, at a scheduled hour and minute, or
// between two times, three buttons that exclude each other.
struct TLoggingModeGroup {
    QRadioButton* RadioContinuousMode = nullptr;
    QRadioButton* RadioScheduledMode = nullptr;
    QLineEdit* EditScheduledHour = nullptr;
    QLineEdit* EditScheduledMinute = nullptr;
    QRadioButton* RadioIntervalMode = nullptr;
    QDateEdit* DatePickerStartTime = nullptr;
    QTimeEdit* TimePickerStartTime = nullptr;
    QDateEdit* DatePickerEndTime = nullptr;
    QTimeEdit* TimePickerEndTime = nullptr;
    QList<QWidget*> ScheduledControls; // the scheduled start's row
};
// scheduledEnds: what the hour and minute up-downs do at the ends of their ranges.
TLoggingModeGroup AddLoggingModeGroup(QGridLayout* grid, int row, TUpDownEnds scheduledEnds);

// "Max Records": whole records (12 bytes and `bytesPerRegister` a register, at least one) in the
// sectors of 64 KiB; empty while the sectors are no number.
QString DataLogMaxRecordsText(const QString& registers, const QString& sectors, int bytesPerRegister);
// The texts of a list's rows, in order.
QStringList ListTexts(const QListWidget* list);
