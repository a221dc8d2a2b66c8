/*
 * Lets the user set, device by device, what is logged, how often and into which files. FormShow
 * copies each device's logging settings into a row's working copy, and selecting a row loads that
 * copy into the controls below the list. The handlers of the controls write changes back to the
 * selected row's copy and redraw its list entry; the devices receive them in ButtonOkClick.
 * Filling controls and list entries from code fires the same signals as the user does, so such
 * code sets Loading and the handlers then return at once. While Host.LoggingRunning is set, the
 * controls are disabled, the time labels come from the running log, and OK closes without storing.
 */
#include "frmMonitorPara.h"

#include "ConnectionRegistry.h"
#include "DeviceConnection.h"
#include "DeviceFormWidget.h"
#include "LogFileNames.h"
#include "ProgramFolder.h"
#include "Prompts.h"
#include "frmDeviceLogic.h"
#include "frmDeviceSettingsPage.h"
#include "frmPModbus.h"
#include "glbMain.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

// Points to the dialog while Execute shows it and is null again before Execute returns. The dialog
// lives on Execute's stack, so the pointer must not be kept beyond that.
TFormMonitorPara* FormMonitorPara = nullptr;

namespace {

// The dialog's texts.
namespace cst {
const char* const Caption = "Data Log Settings";
const char* const FileExists = "The file already exists!";
const char* const ChooseFolder = "Choose the destination folder";
const char* const Minutes = "min";
const char* const Seconds = "sec";
} // namespace cst

// The order must match ColumnCaptions below, which is read by position; ColumnCount stays last
// because it sizes that array and bounds the loops over the columns.
enum TColumn {
    colEnabled,
    colDeviceType,
    colConnection,
    colAddress,
    colDescription,
    colInterval,
    colDuration,
    colFormat,
    colPath,
    colFileName,
    colColumnName,
    ColumnCount
};

const char* const ColumnCaptions[ColumnCount]
    = { "Enabled", "Device Type", "Connection", "Address", "Description", "Log Interval *", "Log file duration *",
          "Log file format *", "Log file path *", "Log file name", "Column Display Name" };

// One check box: its object name, its caption, and the index under which a device's own settings
// keep the item. That index is separate from the position in the table, so every copy between a
// row and a device goes through LogItem.
struct TItemBox {
    const char* Name;
    const char* Caption;
    TLogItem LogItem;
};

// The position here is the item's index throughout the dialog: in ItemBoxes, in a row's Items, in
// the columns of the availability rows below and in the digits of the Enabled caption. An entry
// moved or inserted here has to move in all of them, and in the it... constants.
const TItemBox ItemBoxTable[TFormMonitorPara::ItemCount] = {
    { "CheckBase", "Real-Time Metering", liRealTime },
    { "CheckDemand", "Demand", liDemand },
    { "CheckRTEnergy", "Energy (Real-Time)", liEnergy },
    { "CheckCurrentTou", "Energy (TOU)", liTouEnergy },
    { "CheckPulseInput", "Pulse Input", liPulseInput },
    { "CheckDI", "DI Counter", liCounter },
    { "CheckAnalogInput", "Analog Input", liAnalogInput },
    { "CheckTHD", "Harmonics (THD)", liThd },
    { "CheckHD_U_I", "Harmonic Spectrum", liHarmonics },
    { "CheckPhase", "Phase Angles", liPhaseAngle },
};

// Which items a family offers: no, yes, while Harmonics (THD) is checked, while Pulse Input is checked.
enum TAvail : char { N = 0, Y = 1, T = 2, P = 3 };
using TAvailRow = std::array<TAvail, TFormMonitorPara::ItemCount>;

// Read by position against ItemBoxTable. This row offers real-time metering, demand, real-time
// energy and THD, offers the harmonic spectrum while THD is checked, and refuses TOU energy, pulse
// input, DI counter, analog input and phase angles.
const TAvailRow QuorvaRItems = { Y, Y, Y, N, N, N, N, Y, T, N };
const TAvailRow QuorvaP34Items = { Y, Y, Y, N, Y, P, N, Y, T, Y };
const TAvailRow QuorvaP5Items = { Y, Y, Y, Y, Y, P, N, Y, T, Y };
const TAvailRow QuorvaPOtherItems = { Y, N, Y, N, N, N, N, N, N, N };
const TAvailRow QuorvaKTouItems = { Y, Y, Y, Y, Y, P, Y, Y, T, Y };
const TAvailRow QuorvaKItems = { Y, Y, Y, N, Y, P, Y, Y, T, Y };
const TAvailRow Ombrel850Items = { Y, Y, Y, Y, Y, P, N, N, N, N };
const TAvailRow QuorvaItems = { Y, Y, Y, N, N, N, N, Y, T, N };
const TAvailRow Ferix600Items = { Y, N, Y, N, N, N, N, N, N, N };

// The family by device type index: 0-3 Quorva-R, 4-7 Quorva-P, 8-12 Quorva K, 13-14 Quorva,
// 15-16 Ferix 600, 17-20 Ombrel 850.
const TAvailRow& ItemsOffered(int deviceTypeIndex, int modelIndex)
{
    // The tests run upwards, so each needs its upper bound alone. Type index 9 with model index 2
    // fails the first two, meets <= 12 and gets QuorvaKTouItems, while the same type with model
    // index 3 gets QuorvaKItems.
    if (deviceTypeIndex <= 3)
        return QuorvaRItems;
    if (deviceTypeIndex <= 7)
        return modelIndex <= 1 ? QuorvaP34Items : modelIndex == 2 ? QuorvaP5Items : QuorvaPOtherItems;
    if (deviceTypeIndex <= 12)
        return modelIndex == 2 || modelIndex == 4 ? QuorvaKTouItems : QuorvaKItems;
    if (deviceTypeIndex <= 14)
        return QuorvaItems;
    if (deviceTypeIndex <= 16)
        return Ferix600Items;
    return Ombrel850Items;
}

// Uses the bound at which ItemsOffered falls through to its last row; the two have to change
// together. ButtonOkClick asks it whether to fill the group file flags too.
bool IsOmbrel850(int deviceTypeIndex)
{
    return deviceTypeIndex >= 17;
}

// Turns a ComboDays index into its text; the index itself is what rows and devices store. The
// first three are out of order by length, and from 3 on the count is one less than the index: 3
// gives "2 Days" and 46, the last entry, "45 Days".
QString DurationText(int index)
{
    switch (index) {
    case 0:
        return QStringLiteral("1 Week");
    case 1:
        return QStringLiteral("1 Month");
    case 2:
        return QStringLiteral("1 Day");
    default:
        return QStringLiteral("%1 Days").arg(index - 1);
    }
}

// Gives an empty text for a format outside 0 to 2, which leaves the list cell blank.
QString FormatText(int format)
{
    static const char* const Texts[] = { "Text", "CSV", "Excel" };
    return format >= 0 && format <= 2 ? QString::fromLatin1(Texts[format]) : QString();
}

QString ColumnNameText(int columnName)
{
    return columnName == 0 ? QStringLiteral("Name") : QStringLiteral("Name(Unit)");
}

QString UnitText(int unit)
{
    return QString::fromLatin1(unit == 1 ? cst::Seconds : cst::Minutes);
}

// Whole number 1..1440, else 0.
int IntervalValue(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value >= 1 && value <= 1440 ? value : 0;
}

// Tests the text a key press would insert. Keys without text, such as the arrows, give an empty
// string and pass.
bool Refused(const QString& forbidden, const QString& typed)
{
    for (QChar c : typed)
        if (forbidden.contains(c))
            return true;
    return false;
}

// Stricter than the folder's list below: a name may not hold the separators, the colon or square
// brackets, all of which a folder such as "C:/Logs" may.
const QString NameForbidden = QStringLiteral("\"*/:<>?[\\]|");
// "/" is the path separator here, so a folder can be typed.
const QString FolderForbidden = QStringLiteral("\"*<>?|");

} // namespace

// Takes the devices into Rows but reads no settings yet; that waits for FormShow. Null entries in
// the list are skipped.
TFormMonitorPara::TFormMonitorPara(QWidget* parent, const QList<TLoggedForm*>& devices, TMonitorParaHost host)
    : QDialog(parent)
    , Host(std::move(host))
{
    setObjectName(QStringLiteral("FormMonitorPara"));
    setWindowTitle(QString::fromLatin1(cst::Caption));
    BuildControls();
    // Rows run from the last device window to the first, so the first window is the last row.
    for (auto it = devices.rbegin(); it != devices.rend(); ++it)
        if (TLoggedForm* device = *it)
            Rows.append(TRow { device->LoggedExchange()->FormObject(), device, {} });
}

// Clears the global only when it still points to this dialog, so the end of one dialog can't wipe
// the pointer to another.
TFormMonitorPara::~TFormMonitorPara()
{
    if (FormMonitorPara == this)
        FormMonitorPara = nullptr;
}

// Lists the logged device windows from the top of the stack down: Qt gives the stacking order from
// the bottom up, and the loop walks it backwards. Windows that are not logged devices are left
// out, and a null area gives an empty list.
QList<TLoggedForm*> TFormMonitorPara::DeviceFormsOf(QMdiArea* area)
{
    QList<TLoggedForm*> forms;
    if (!area)
        return forms;
    const QList<QMdiSubWindow*> subs = area->subWindowList(QMdiArea::StackingOrder);
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (TLoggedForm* device = LoggedFormOf((*it)->widget()))
            forms.append(device);
    return forms;
}

// Runs the dialog modally and returns its result. The global is set before the dialog is shown, so
// code reached from its event loop can find it, and cleared while the dialog still exists.
int TFormMonitorPara::Execute(QWidget* parent, const QList<TLoggedForm*>& devices, TMonitorParaHost host)
{
    TFormMonitorPara dialog(parent, devices, std::move(host));
    FormMonitorPara = &dialog;
    const int result = Prompts::ShowModal(dialog);
    FormMonitorPara = nullptr;
    return result;
}

QString TFormMonitorPara::DefaultFileName(const TLoggedForm& device)
{
    return DefaultLogFileNameOf(device.LoggedIdentity());
}

// Creates the controls and connects them. The combo boxes are filled before their signals are
// connected, so filling them calls no handler, and the constructor calls this before it adds any
// rows.
void TFormMonitorPara::BuildControls()
{
    auto* layout = new QVBoxLayout(this);

    ListViewMeters = new QTreeWidget(this);
    ListViewMeters->setObjectName(QStringLiteral("ListViewMeters"));
    ListViewMeters->setColumnCount(ColumnCount);
    QStringList captions;
    for (const char* caption : ColumnCaptions)
        captions += QString::fromLatin1(caption);
    ListViewMeters->setHeaderLabels(captions);
    ListViewMeters->setRootIsDecorated(false);
    ListViewMeters->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewMeters->setSelectionMode(QAbstractItemView::SingleSelection);
    ListViewMeters->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(ListViewMeters, 1);

    auto* items = new QGroupBox(QStringLiteral("Logging Items of Selection"), this);
    auto* itemLayout = new QGridLayout(items);
    for (int k = 0; k < ItemCount; ++k) {
        auto* box = new QCheckBox(QString::fromLatin1(ItemBoxTable[k].Caption), items);
        box->setObjectName(QString::fromLatin1(ItemBoxTable[k].Name));
        itemLayout->addWidget(box, k / 5, k % 5);
        // Connected to clicked, not toggled: setChecked from code then stays silent.
        // ApplyItemAvailability and ItemBoxClick rely on this when they uncheck boxes, and so
        // write the row's flag themselves.
        connect(box, &QCheckBox::clicked, this, [this, k] { ItemBoxClick(k); });
        ItemBoxes[static_cast<std::size_t>(k)] = box;
    }
    layout->addWidget(items);

    auto* interval = new QHBoxLayout;
    EditRecordInterval = new QLineEdit(QStringLiteral("1"), this);
    EditRecordInterval->setObjectName(QStringLiteral("EditRecordInterval"));
    EditRecordInterval->setToolTip(QStringLiteral("Range: 1~1440"));
    // Arrows beside the edit, not a second number box: the interval is shown once.
    UpDownInterval
        = new TDeviceUpDown(QStringLiteral("UpDownInterval"), EditRecordInterval, 1, 1440, this, TUpDownEnds::Wrap);
    ComboIUnit = new QComboBox(this);
    ComboIUnit->setObjectName(QStringLiteral("ComboIUnit"));
    ComboIUnit->addItems({ UnitText(0), UnitText(1) });
    interval->setSpacing(0);
    interval->addWidget(new QLabel(QStringLiteral("Logging Data Interval:"), this));
    interval->addSpacing(6);
    interval->addWidget(EditRecordInterval);
    interval->addWidget(UpDownInterval);
    interval->addSpacing(6);
    interval->addWidget(ComboIUnit);
    interval->addStretch(1);
    EditRecordInterval->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addLayout(interval);
    // The filter reports when the edit loses focus, which is when a text out of range is
    // corrected. While typing, it may be empty or too large for a moment.
    EditRecordInterval->installEventFilter(this);
    connect(EditRecordInterval, &QLineEdit::textChanged, this, [this] {
        // Marks changes made while the dialog is in use, not the loading of another row.
        // ButtonOkClick and the arrows look at the mark to decide whether a correction is due.
        if (!Loading)
            IntervalEdited = true;
        EditRecordIntervalChange();
    });
    connect(ComboIUnit, &QComboBox::currentIndexChanged, this, [this] { EditRecordIntervalChange(); });
    // A step starts from the corrected text, as leaving the edit would correct it.
    for (auto* arrow : UpDownInterval->findChildren<QToolButton*>())
        connect(arrow, &QToolButton::pressed, this, [this] {
            if (IntervalEdited)
                EditRecordIntervalExit();
        });

    // A child of the dialog and not of the box below it, so that it has the same parent as
    // RBLogFileDuration. Qt makes radio buttons exclusive among siblings; inside the box both
    // could be on at once.
    RBLogFileFull = new QRadioButton(QStringLiteral("Log data until file is full"), this);
    RBLogFileFull->setObjectName(QStringLiteral("RBLogFileFull"));
    auto* full = new QGroupBox(QStringLiteral("Log data until file is full"), this);
    auto* fullLayout = new QGridLayout(full);
    LabelUsingTime = new QLabel(full);
    LabelUsingTime->setObjectName(QStringLiteral("LabelUsingTime"));
    LabelRemainTime = new QLabel(full);
    LabelRemainTime->setObjectName(QStringLiteral("LabelRemainTime"));
    fullLayout->addWidget(new QLabel(QStringLiteral("Monitoring Time Used:"), full), 0, 0);
    fullLayout->addWidget(LabelUsingTime, 0, 1);
    fullLayout->addWidget(new QLabel(QStringLiteral("Remaining Available Timespan:"), full), 1, 0);
    fullLayout->addWidget(LabelRemainTime, 1, 1);
    layout->addWidget(RBLogFileFull);
    layout->addWidget(full);
    connect(RBLogFileFull, &QRadioButton::clicked, this, [this] { RBLogFileFullClick(); });

    auto* duration = new QHBoxLayout;
    RBLogFileDuration = new QRadioButton(QStringLiteral("Specify log file duration"), this);
    RBLogFileDuration->setObjectName(QStringLiteral("RBLogFileDuration"));
    ComboDays = new QComboBox(this);
    ComboDays->setObjectName(QStringLiteral("ComboDays"));
    // The index range 0 to 46 is the same that ButtonOkClick clamps the stored duration to; a
    // longer list needs both changed.
    for (int k = 0; k <= 46; ++k)
        ComboDays->addItem(DurationText(k));
    duration->addWidget(RBLogFileDuration);
    duration->addWidget(new QLabel(QStringLiteral("Create a new file every "), this));
    duration->addWidget(ComboDays);
    layout->addLayout(duration);
    connect(RBLogFileDuration, &QRadioButton::clicked, this, [this] { RBLogFileDurationClick(); });
    connect(ComboDays, &QComboBox::currentIndexChanged, this, [this] { ComboDaysChange(); });

    RadioGroupFileFormat = new QGroupBox(QStringLiteral("Log file format"), this);
    RadioGroupFileFormat->setObjectName(QStringLiteral("RadioGroupFileFormat"));
    FileFormatButtons = new QButtonGroup(this);
    auto* formatLayout = new QHBoxLayout(RadioGroupFileFormat);
    for (int k = 0; k < 3; ++k) {
        auto* button = new QRadioButton(FormatText(k), RadioGroupFileFormat);
        // The button's id is the format number stored in the row, so idClicked can pass it
        // straight on and ListViewMetersSelectItem can find the button by it.
        FileFormatButtons->addButton(button, k);
        formatLayout->addWidget(button);
    }
    connect(FileFormatButtons, &QButtonGroup::idClicked, this, [this](int id) { RadioGroupFileFormatClick(id); });
    auto* columns = new QGroupBox(QStringLiteral("Column Display Name"), this);
    auto* columnsLayout = new QHBoxLayout(columns);
    ComboPulse = new QComboBox(columns);
    ComboPulse->setObjectName(QStringLiteral("ComboPulse"));
    ComboPulse->addItems({ ColumnNameText(0), ColumnNameText(1) });
    columnsLayout->addWidget(ComboPulse);
    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(RadioGroupFileFormat);
    formatRow->addWidget(columns);
    layout->addLayout(formatRow);
    connect(ComboPulse, &QComboBox::currentIndexChanged, this, [this] { ComboPulseChange(); });

    auto* files = new QGridLayout;
    EditFilename = new QLineEdit(this);
    EditFilename->setObjectName(QStringLiteral("EditFilename"));
    ButtonDefault = new QPushButton(QStringLiteral("Default"), this);
    ButtonDefault->setObjectName(QStringLiteral("ButtonDefault"));
    EditFilePath = new QLineEdit(this);
    EditFilePath->setObjectName(QStringLiteral("EditFilePath"));
    ButtonBrower = new QPushButton(QStringLiteral("Browse"), this);
    ButtonBrower->setObjectName(QStringLiteral("ButtonBrower"));
    files->addWidget(new QLabel(QStringLiteral("Log file name:"), this), 0, 0);
    files->addWidget(EditFilename, 0, 1);
    files->addWidget(new QLabel(QStringLiteral(".YYYYMMDD"), this), 0, 2);
    files->addWidget(ButtonDefault, 0, 3);
    files->addWidget(new QLabel(QStringLiteral("Log file folder location:"), this), 1, 0);
    files->addWidget(EditFilePath, 1, 1, 1, 2);
    files->addWidget(ButtonBrower, 1, 3);
    layout->addLayout(files);
    EditFilename->installEventFilter(this);
    EditFilePath->installEventFilter(this);
    connect(EditFilename, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Keeps the text as it was one change ago, for EditFilenameExit to put back when the name
        // clashes. After "Log" becomes "Log1", NameBefore is "Log" and NameNow "Log1". This runs
        // while Loading too, so the pair follows the selected row.
        NameBefore = std::exchange(NameNow, text);
        EditFilenameChange();
    });
    connect(EditFilePath, &QLineEdit::textChanged, this, [this](const QString& text) {
        FolderBefore = std::exchange(FolderNow, text);
        EditFilePathChange();
    });
    connect(ButtonDefault, &QPushButton::clicked, this, [this] { ButtonDefaultClick(); });
    connect(ButtonBrower, &QPushButton::clicked, this, [this] { ButtonBrowerClick(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ButtonOk = new QPushButton(QStringLiteral("OK"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    connect(ListViewMeters, &QTreeWidget::itemSelectionChanged, this, [this] { ListViewMetersSelectItem(); });
    // A toggled check box changes what the row logs: its caption and colours follow.
    connect(ListViewMeters, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        // Only the check box column matters. UpdateRowCaption and ApplyRowColours change the item
        // themselves and set Loading meanwhile, or they would come back here without end.
        if (!Loading && column == colEnabled)
            UpdateRowCaption(ListViewMeters->indexOfTopLevelItem(item));
    });
}

// Show events can come more than once, for example after the window was minimized. Loading again
// would replace the user's edits with the devices' settings, so it is done the first time only.
// The columns are fitted afterwards because their widths depend on the entries.
void TFormMonitorPara::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!Shown) {
        Shown = true;
        FormShow();
        FitColumns();
    }
}

void TFormMonitorPara::FitColumns()
{
    // Every column as wide as its caption and entries, and the dialog wide enough to show them all
    // without a scroll bar while the screen has room.
    int columns = 0;
    for (int c = 0; c < ColumnCount; ++c) {
        ListViewMeters->resizeColumnToContents(c);
        columns += ListViewMeters->columnWidth(c);
    }
    const int frame = 2 * ListViewMeters->frameWidth()
        + (ListViewMeters->verticalScrollBar()->isVisible() ? ListViewMeters->verticalScrollBar()->width() : 0);
    // What the list lacks in width is added to the dialog, up to the screen's width less the
    // window border. Columns of 900 with a frame of 4 in a list 680 wide lack 224, so a dialog 700
    // wide becomes 924 if the screen has room.
    const int missing = columns + frame - ListViewMeters->width();
    if (missing <= 0)
        return;
    const QRect screen = this->screen()->availableGeometry();
    const int border = frameGeometry().width() - width();
    const int wanted = std::min(width() + missing, screen.width() - border);
    if (wanted <= width())
        return;
    resize(wanted, height());
    QRect placed = frameGeometry();
    // The right edge is pulled in first and the left edge checked after it, so when both can't
    // fit, the left edge is the one kept on the screen.
    if (placed.right() > screen.right())
        placed.moveRight(screen.right());
    if (placed.left() < screen.left())
        placed.moveLeft(screen.left());
    move(placed.topLeft());
}

// Gives -1 when nothing is selected. The handlers test for it before they index Rows.
int TFormMonitorPara::SelectedRow() const
{
    const QList<QTreeWidgetItem*> selected = ListViewMeters->selectedItems();
    return selected.isEmpty() ? -1 : ListViewMeters->indexOfTopLevelItem(selected.first());
}

// While logging runs the list has no check boxes (FormShow leaves them out), so the device's own
// setting answers instead. An unchecked or absent entry counts as not logged.
bool TFormMonitorPara::RowChecked(int row) const
{
    if (Host.LoggingRunning)
        return Rows[row].Device() && Rows[row].Device()->LoggingSettings().Enabled;
    const QTreeWidgetItem* item = ListViewMeters->topLevelItem(row);
    return item && item->checkState(colEnabled) == Qt::Checked;
}

// Switches all option controls alike. Afterwards ApplyItemAvailability and SetColumnComboEnabled
// have to narrow the result to what the selected device offers.
void TFormMonitorPara::SetOptionControlsEnabled(bool enabled)
{
    for (QCheckBox* box : ItemBoxes)
        box->setEnabled(enabled);
    for (QWidget* w : std::initializer_list<QWidget*> { EditRecordInterval, UpDownInterval, ComboIUnit, ComboDays,
             RBLogFileFull, RBLogFileDuration, RadioGroupFileFormat, EditFilename, EditFilePath, ButtonDefault,
             ButtonBrower, ComboPulse })
        w->setEnabled(enabled);
}

void TFormMonitorPara::FormShow()
{
    // Covers the whole filling of the list: setting check states and texts emits itemChanged,
    // which would otherwise update captions for rows still being filled.
    Loading = true;
    SetOptionControlsEnabled(false);
    LabelUsingTime->setEnabled(false);
    LabelRemainTime->setEnabled(false);
    ListViewMeters->clear();
    for (int r = 0; r < Rows.size(); ++r) {
        TRow& row = Rows[r];
        const TLoggedForm* d = row.Device();
        if (!d)
            continue;
        const TLoggingSettings ds = d->LoggingSettings();
        const TLoggedIdentity id = d->LoggedIdentity();
        TRowSettings& s = row.Settings;
        for (int k = 0; k < ItemCount; ++k)
            s.Items[static_cast<std::size_t>(k)] = ds.Items[ItemBoxTable[k].LogItem];
        s.IntervalText = QString::number(ds.Interval);
        s.Unit = ds.IntervalInSeconds ? 1 : 0;
        s.DurationLimited = ds.DurationLimited;
        s.DurationText = QString::number(ds.Duration);
        // A name equal to the default stored with it was not chosen by the user, so it is built
        // anew from the device's present identity. Any other name is kept as it is.
        s.FileName = ds.FileName == ds.DefaultFileName ? DefaultFileName(*d) : ds.FileName;
        s.Folder = ds.FilePath;
        s.Format = ds.FileFormat;
        s.ColumnName = ds.ColumnName;

        auto* item = new QTreeWidgetItem(ListViewMeters);
        if (!Host.LoggingRunning)
            item->setCheckState(colEnabled, ds.Enabled ? Qt::Checked : Qt::Unchecked);
        item->setText(colDeviceType, id.TypeName);
        item->setText(colConnection, id.Connection ? id.Connection->Name() : QString());
        item->setText(colAddress, QString::number(id.Address));
        item->setText(colDescription, id.Memo);
        ShowRowColumns(r);
    }
    Loading = false;
    for (int r = 0; r < Rows.size(); ++r)
        UpdateRowCaption(r);
    // Selecting the last entry fires the selection signal, which loads the controls. With a list
    // from DeviceFormsOf this entry is the topmost device window, since the constructor reverses
    // the order.
    if (QTreeWidgetItem* last = ListViewMeters->topLevelItem(ListViewMeters->topLevelItemCount() - 1)) {
        ListViewMeters->setCurrentItem(last);
        last->setSelected(true);
    }
}

void TFormMonitorPara::ShowRowColumns(int row)
{
    QTreeWidgetItem* item = ListViewMeters->topLevelItem(row);
    if (!item)
        return;
    const TRowSettings& s = Rows[row].Settings;
    item->setText(colInterval, s.IntervalText + QLatin1Char(' ') + UnitText(s.Unit));
    // DurationText in the settings holds the combo index as text, not a number of days: "3" is
    // shown as "2 Days". A row that logs until the file is full shows nothing here but keeps its
    // index, so switching back can restore it.
    item->setText(colDuration, s.DurationLimited ? DurationText(s.DurationText.toInt()) : QString());
    item->setText(colFormat, FormatText(s.Format));
    item->setText(colPath, s.Folder);
    item->setText(colFileName, s.FileName);
    item->setText(colColumnName, ColumnNameText(s.ColumnName));
}

// Builds the caption of the Enabled column: one digit per item in ItemBoxTable order, or nothing
// for a row that is not logged. Real-time metering and demand alone give "1100000000". The colours
// are derived from this text, so they are applied after it.
void TFormMonitorPara::UpdateRowCaption(int row)
{
    QTreeWidgetItem* item = ListViewMeters->topLevelItem(row);
    if (!item)
        return;
    QString caption;
    if (RowChecked(row))
        for (bool on : Rows[row].Settings.Items)
            caption += on ? QLatin1Char('1') : QLatin1Char('0');
    // The earlier value is put back instead of a plain false, so that a call made while a caller
    // is still loading does not end the caller's protection.
    const bool loading = Loading;
    Loading = true;
    item->setText(colEnabled, caption);
    Loading = loading;
    ApplyRowColours(row);
}

// Tests the bounds and the device itself, so any row number may be passed, -1 included.
bool TFormMonitorPara::RowIsSummaryMember(int row) const
{
    return row >= 0 && row < Rows.size() && Rows[row].Device() && Rows[row].Device()->LoggingCycle().InSummaryLog;
}

// Reads the caption set by UpdateRowCaption. An empty caption or a device without a connection
// gives the disabled colour; a caption with at least one "1" gives the normal colour, or blue for
// a member of the summary log while logging runs. A caption of zeros only turns the row red except
// for its device type.
void TFormMonitorPara::ApplyRowColours(int row)
{
    QTreeWidgetItem* item = ListViewMeters->topLevelItem(row);
    const TLoggedForm* d = Rows[row].Device();
    if (!item || !d)
        return;
    const QString caption = item->text(colEnabled);
    const bool attached = d->LoggedIdentity().Connection != nullptr;
    QColor colour = palette().color(QPalette::WindowText);
    QColor typeColour;
    if (caption.isEmpty() || !attached) {
        colour = palette().color(QPalette::Disabled, QPalette::Text);
    } else if (caption.contains(QLatin1Char('1'))) {
        if (RowIsSummaryMember(row) && Host.LoggingRunning)
            colour = Qt::blue;
    } else {
        // Logged, but nothing to log.
        colour = Qt::red;
        typeColour = palette().color(QPalette::WindowText);
    }
    const bool loading = Loading;
    Loading = true;
    for (int c = 0; c < ColumnCount; ++c)
        item->setForeground(c, c == colDeviceType && typeColour.isValid() ? typeColour : colour);
    Loading = loading;
}

// Loads the selected row into the controls. While logging runs the values are still shown, but the
// controls stay disabled and only the time labels are enabled.
void TFormMonitorPara::ListViewMetersSelectItem()
{
    const int row = SelectedRow();
    if (row < 0 || Host.LoggingRunning) {
        SetOptionControlsEnabled(false);
        LabelUsingTime->setEnabled(row >= 0 && Host.LoggingRunning);
        LabelRemainTime->setEnabled(row >= 0 && Host.LoggingRunning);
        if (row < 0)
            return;
    }
    const TRowSettings& s = Rows[row].Settings;
    // Without this the handlers would write into the row being loaded. A change of ComboIUnit, for
    // one, would store the interval still in the edit, which belongs to the row selected before.
    Loading = true;
    for (int k = 0; k < ItemCount; ++k)
        ItemBoxes[static_cast<std::size_t>(k)]->setChecked(s.Items[static_cast<std::size_t>(k)]);
    ComboDays->setCurrentIndex(s.DurationText.toInt());
    // Both calls are needed. Qt ignores setChecked(false) on the checked button of an exclusive
    // pair, so for a limited duration it is the second call that moves the mark.
    RBLogFileFull->setChecked(!s.DurationLimited);
    RBLogFileDuration->setChecked(s.DurationLimited);
    ComboIUnit->setCurrentIndex(s.Unit);
    EditRecordInterval->setText(s.IntervalText);
    EditFilename->setText(s.FileName);
    EditFilePath->setText(s.Folder);
    // A format outside 0 to 2 has no button, hence the null test.
    if (QAbstractButton* format = FileFormatButtons->button(s.Format))
        format->setChecked(true);
    ComboPulse->setCurrentIndex(s.ColumnName == 0 ? 0 : 1);
    Loading = false;
    RefreshLoggingTimes();
    if (Host.LoggingRunning)
        return;
    // The order matters: everything is enabled first, then the items the device lacks are disabled
    // and unchecked, and last the column combo is set from the boxes that remain checked.
    SetOptionControlsEnabled(true);
    ApplyItemAvailability();
    SetColumnComboEnabled();
}

// The column name choice is open only while Pulse Input or Analog Input is checked, so this has to
// run after every change to those two boxes.
void TFormMonitorPara::SetColumnComboEnabled()
{
    const int row = SelectedRow();
    ComboPulse->setEnabled(row >= 0 && !Host.LoggingRunning
        && (ItemBoxes[itPulseInput]->isChecked() || ItemBoxes[itAnalogInput]->isChecked()));
}

// Enables the boxes the device's family offers and unchecks the rest, in the row's settings as
// well as on screen. A flag the device held for an item it does not offer is thus dropped from the
// row once the row is selected.
void TFormMonitorPara::ApplyItemAvailability()
{
    const int row = SelectedRow();
    if (row < 0 || !Rows[row].Device())
        return;
    const TLoggedIdentity d = Rows[row].Device()->LoggedIdentity();
    const TAvailRow& offered = ItemsOffered(d.TypeIndex, d.ModelIndex);
    TRowSettings& s = Rows[row].Settings;
    for (int k = 0; k < ItemCount; ++k) {
        bool enabled = false;
        // T and P read the state of their leading box, which this loop must have settled already.
        // It has, because in ItemBoxTable THD (7) precedes the harmonic spectrum (8) and Pulse
        // Input (4) precedes the DI counter (5).
        switch (offered[static_cast<std::size_t>(k)]) {
        case Y:
            enabled = true;
            break;
        case T:
            enabled = ItemBoxes[itTHD]->isEnabled() && ItemBoxes[itTHD]->isChecked();
            break;
        case P:
            enabled = ItemBoxes[itPulseInput]->isEnabled() && ItemBoxes[itPulseInput]->isChecked();
            break;
        case N:
            break;
        }
        QCheckBox* box = ItemBoxes[static_cast<std::size_t>(k)];
        box->setEnabled(enabled);
        if (!enabled) {
            box->setChecked(false);
            s.Items[static_cast<std::size_t>(k)] = false;
        }
    }
    UpdateRowCaption(row);
}

void TFormMonitorPara::ItemBoxClick(int item)
{
    const int row = SelectedRow();
    if (Loading || row < 0)
        return;
    TRowSettings& s = Rows[row].Settings;
    s.Items[static_cast<std::size_t>(item)] = ItemBoxes[static_cast<std::size_t>(item)]->isChecked();
    // Harmonic Spectrum follows Harmonics (THD), DI Counter follows Pulse Input.
    const auto follow = [&](int leader, int follower) {
        QCheckBox* box = ItemBoxes[static_cast<std::size_t>(follower)];
        const bool on = ItemBoxes[static_cast<std::size_t>(leader)]->isChecked();
        box->setEnabled(on);
        if (!on) {
            box->setChecked(false);
            s.Items[static_cast<std::size_t>(follower)] = false;
        }
    };
    const TLoggedForm* device = Rows[row].Device();
    // A row whose device is gone falls back to the Quorva K items, in which both followers depend
    // on their leaders.
    const TAvailRow& offered
        = device ? ItemsOffered(device->LoggedIdentity().TypeIndex, device->LoggedIdentity().ModelIndex) : QuorvaKItems;
    if (item == itTHD && offered[itHD_U_I] == T)
        follow(itTHD, itHD_U_I);
    if (item == itPulseInput && offered[itDI] == P)
        follow(itPulseInput, itDI);
    SetColumnComboEnabled();
    UpdateRowCaption(row);
}

// Stores the interval and its unit as soon as the text is valid; an invalid text leaves the row at
// its last good value. Typing 1500 stores 1, 15 and 150 in turn and then stops, until leaving the
// edit corrects the text to 1440.
void TFormMonitorPara::EditRecordIntervalChange()
{
    const int row = SelectedRow();
    if (Loading || row < 0)
        return;
    const int value = IntervalValue(EditRecordInterval->text());
    if (!value)
        return;
    TRowSettings& s = Rows[row].Settings;
    s.IntervalText = QString::number(value);
    s.Unit = ComboIUnit->currentIndex() == 1 ? 1 : 0;
    ShowRowColumns(row);
    RefreshLoggingTimes();
}

// Corrects the text when the edit is left. Text that is no whole number, or is too large for an
// int, becomes 15; other values are moved into the range, so 0 becomes 1 and 2000 becomes 1440.
void TFormMonitorPara::EditRecordIntervalExit()
{
    IntervalEdited = false;
    bool ok = false;
    int value = EditRecordInterval->text().trimmed().toInt(&ok);
    if (!ok)
        value = 15;
    value = std::clamp(value, 1, 1440);
    EditRecordInterval->setText(QString::number(value));
    // Called outright because setText emits no signal when the text was right already, and the row
    // has to be up to date in that case too.
    EditRecordIntervalChange();
}

void TFormMonitorPara::RBLogFileFullClick()
{
    const int row = SelectedRow();
    if (Loading || row < 0)
        return;
    Rows[row].Settings.DurationLimited = false;
    ShowRowColumns(row);
}

void TFormMonitorPara::RBLogFileDurationClick()
{
    const int row = SelectedRow();
    if (Loading || row < 0)
        return;
    Rows[row].Settings.DurationLimited = true;
    // Stores the combo's present index along with the choice, so the row takes the duration the
    // user sees even if the combo was never touched.
    ComboDaysChange();
}

void TFormMonitorPara::ComboDaysChange()
{
    const int row = SelectedRow();
    if (Loading || row < 0)
        return;
    Rows[row].Settings.DurationText = QString::number(ComboDays->currentIndex());
    ShowRowColumns(row);
}

void TFormMonitorPara::RadioGroupFileFormatClick(int index)
{
    const int row = SelectedRow();
    if (Loading || row < 0)
        return;
    Rows[row].Settings.Format = index;
    ShowRowColumns(row);
}

void TFormMonitorPara::ComboPulseChange()
{
    const int row = SelectedRow();
    if (Loading || row < 0)
        return;
    Rows[row].Settings.ColumnName = ComboPulse->currentIndex();
    ShowRowColumns(row);
}

void TFormMonitorPara::EditFilenameChange()
{
    const int row = SelectedRow();
    if (Loading || row < 0)
        return;
    // Only the row gets the cleaned name while typing. The edit keeps the typed text until
    // EditFilenameExit, so the cursor is not disturbed.
    Rows[row].Settings.FileName = CleanFileName(EditFilename->text());
    ShowRowColumns(row);
}

void TFormMonitorPara::EditFilePathChange()
{
    const int row = SelectedRow();
    if (Loading || row < 0)
        return;
    Rows[row].Settings.Folder = EditFilePath->text().trimmed();
    ShowRowColumns(row);
}

// Runs when the name or the folder edit is left, with the edit in question in `left`. It corrects
// both, since the check for clashes needs both; each setText passes the new text on to the row
// through textChanged.
void TFormMonitorPara::EditFilenameExit(QLineEdit* left)
{
    EditFilename->setText(CleanedLogFileName(EditFilename->text()));
    if (EditFilename->text().isEmpty())
        ButtonDefaultClick();
    // The edit shows the folder the files will go to: a relative one from the program folder.
    EditFilePath->setText(CleanLogFolder(EditFilePath->text(), ProgramFolder()));

    const int row = SelectedRow();
    if (row < 0)
        return;
    const TRowSettings& s = Rows[row].Settings;
    // Two rows clash when name and folder are both equal, whether or not they are checked for
    // logging. The first clash ends the search: one message is shown, and the edit just left goes
    // back one change and gets the focus again.
    for (int r = 0; r < Rows.size(); ++r) {
        if (r == row)
            continue;
        const TRowSettings& other = Rows[r].Settings;
        if (other.FileName == s.FileName && other.Folder == s.Folder) {
            Prompts::Message(PromptIcon::Prompt, QStringLiteral("Prompt"), QString::fromLatin1(cst::FileExists));
            if (left) {
                left->setText(left == EditFilename ? NameBefore : FolderBefore);
                left->setFocus();
            }
            return;
        }
    }
}

// Does nothing for a device without a connection.
void TFormMonitorPara::ButtonDefaultClick()
{
    const int row = SelectedRow();
    if (row < 0 || !Rows[row].Device() || !Rows[row].Device()->LoggedIdentity().Connection)
        return;
    EditFilename->setText(DefaultFileName(*Rows[row].Device()));
    EditFilename->setFocus();
}

void TFormMonitorPara::ButtonBrowerClick()
{
    EditFilePath->setText(Prompts::ChooseFolder(QString::fromLatin1(cst::ChooseFolder), EditFilePath->text()));
    // Text set from code is not checked when it is set. With the focus in the edit, leaving it
    // runs EditFilenameExit on the chosen folder.
    EditFilePath->setFocus();
}

// Shows the time used and the time left until the row limit, both in whole minutes. Before logging
// starts the used time is 0, and the count begins just before the first data row.
void TFormMonitorPara::RefreshLoggingTimes()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    const TRowSettings& s = Rows[row].Settings;
    TLoggedForm* d = Rows[row].Device();
    long long used = 0;
    long long recordIndex = Host.Monitoring.MonDataStartRow - 1;
    long long limit = ProgramRowLimit(Host.Monitoring);
    if (Host.LoggingRunning && d) {
        const TLoggingCycle cycle = d->LoggingCycle();
        used = std::max<long long>(cycle.ElapsedSeconds, 0);
        recordIndex = cycle.RecordIndex;
        limit = d->LogRowLimit();
    }
    const long long interval = IntervalValue(s.IntervalText);
    // One interval for each row still free, in the row's own unit. With limit 1002, record index
    // 100 and interval 15, 900 rows remain: 13500 minutes if the unit is minutes, or 13500 / 60 =
    // 225 minutes if it is seconds.
    long long remaining = interval * (limit - 2 - recordIndex);
    if (s.Unit == 1)
        remaining /= 60;
    LabelUsingTime->setText(QStringLiteral("%1 %2").arg(used / 60).arg(QString::fromLatin1(cst::Minutes)));
    LabelRemainTime->setText(QStringLiteral("%1 %2").arg(remaining).arg(QString::fromLatin1(cst::Minutes)));
}

// Stores the rows in their devices and closes. The folder questions come before anything is
// stored, so a Cancel there changes no device's settings.
void TFormMonitorPara::ButtonOkClick()
{
    if (Host.LoggingRunning) {
        accept();
        return;
    }
    // OK by the Enter key does not leave the edit: its correction is due all the same, so that what is
    // stored is what the edit shows.
    if (IntervalEdited && SelectedRow() >= 0)
        EditRecordIntervalExit();
    if (!OfferMissingFolders())
        return;
    const TConnectionRegistry* registry = TConnectionRegistry::Current();
    const bool anyRunning = registry && registry->AnyConnectionRunning();
    for (int r = 0; r < Rows.size(); ++r) {
        TLoggedForm* d = Rows[r].Device();
        if (!d)
            continue;
        const TRowSettings& s = Rows[r].Settings;
        // Starts from the device's current settings, so fields this dialog doesn't edit keep their
        // values.
        TLoggingSettings ds = d->LoggingSettings();
        ds.Enabled = RowChecked(r);
        for (int k = 0; k < ItemCount; ++k)
            ds.Items[ItemBoxTable[k].LogItem] = s.Items[static_cast<std::size_t>(k)];
        // For this family the group file flags repeat the item choices and have to be set together
        // with them.
        if (IsOmbrel850(d->LoggedIdentity().TypeIndex)) {
            ds.GroupFileFlags[lgRealTime] = s.Items[itBase];
            ds.GroupFileFlags[lgDemand] = s.Items[itDemand];
            ds.GroupFileFlags[lgEnergy] = s.Items[itRTEnergy];
            ds.GroupFileFlags[lgTouEnergy] = s.Items[itCurrentTou];
            ds.GroupFileFlags[lgThd] = s.Items[itTHD];
            ds.GroupFileFlags[lgVhs] = s.Items[itHD_U_I];
        }
        // The last bounds before storing: an interval that doesn't parse becomes 1, and the
        // duration stays within the entries of ComboDays.
        ds.Interval = std::max(IntervalValue(s.IntervalText), 1);
        ds.IntervalInSeconds = s.Unit == 1;
        ds.DurationLimited = s.DurationLimited;
        ds.Duration = std::clamp(s.DurationText.toInt(), 0, 46);
        ds.FileFormat = s.Format;
        ds.ColumnName = s.ColumnName;
        const QString defaultName = DefaultFileName(*d);
        ds.FileName = CleanLogFileName(s.FileName, defaultName);
        // Stored beside the name so that FormShow can tell next time whether the name is still the
        // default one.
        ds.DefaultFileName = defaultName;
        ds.FilePath = CleanLogFolder(s.Folder, ProgramFolder());
        d->SetLoggingSettings(ds);
        d->RefreshLoggedCaption(anyRunning);
    }
    // The capacity check follows the storing. A host that supplies its own check names the first
    // overloaded connection, and an empty name means there is none; otherwise
    // CheckAllLoggingCapacity decides. Either refusal keeps the dialog open.
    if (Host.FirstOverloadedConnection) {
        const QString overloaded = Host.FirstOverloadedConnection();
        if (!overloaded.isEmpty()) {
            Prompts::Message(PromptIcon::Error, QStringLiteral("Error"), LoggingCapacityMessage(overloaded));
            return;
        }
    } else if (!CheckAllLoggingCapacity()) {
        return;
    }
    accept();
}

// Asks about the missing folders of the rows to be logged. "No" goes on without creating the
// folder; Cancel or a failed creation returns false, and the dialog stays open.
bool TFormMonitorPara::OfferMissingFolders()
{
    QStringList asked;
    for (int r = 0; r < Rows.size(); ++r) {
        if (!Rows[r].Device() || !RowChecked(r))
            continue;
        const QString folder = CleanLogFolder(Rows[r].Settings.Folder, ProgramFolder());
        // Each folder is asked about once: if two rows share a missing folder and the first
        // question is answered "No", the second row passes without another.
        if (QFileInfo(folder).isDir() || asked.contains(folder))
            continue;
        asked.append(folder);
        // Kept as the user chose it either way: logging start creates it, or says why it cannot.
        const PromptAnswer answer = Prompts::Message(PromptIcon::Confirm, QStringLiteral("Confirm"),
            QStringLiteral("The log folder \"%1\" does not exist. Do you want to create it now?")
                .arg(QDir::toNativeSeparators(folder)),
            PromptButtons::YesNoCancel);
        if (answer == PromptAnswer::Cancel)
            return false;
        QString error;
        if (answer == PromptAnswer::Yes && !MakeLogFolder(folder, error)) {
            Prompts::Message(PromptIcon::Error, QStringLiteral("Error"), error);
            return false;
        }
    }
    return true;
}

bool TFormMonitorPara::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // Leaving the interval edit corrects it, but switching to another window or opening a popup
    // does not count as leaving. The isVisible test keeps out a loss of focus that comes while the
    // dialog is hidden.
    if (edit && edit == EditRecordInterval && event->type() == QEvent::FocusOut && isVisible()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && SelectedRow() >= 0
            && !Host.LoggingRunning)
            EditRecordIntervalExit();
    }
    if (edit && (edit == EditFilename || edit == EditFilePath)) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (Refused(edit == EditFilename ? NameForbidden : FolderForbidden, key->text())) {
                QApplication::beep();
                // Swallows the key, so the character never reaches the edit.
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && isVisible() && !InExit) {
            // Focus that goes to another window (the message box below among them) is not leaving the edit.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                // EditFilenameExit moves the focus itself, when it restores a clashing text or
                // fills in the default name. The flag keeps a focus change in there from starting
                // the same check again.
                InExit = true;
                EditFilenameExit(edit);
                InExit = false;
            }
        }
    }
    // Focus events are passed on after the work above, because the edit still has to handle them
    // itself, for instance to stop its cursor.
    return QDialog::eventFilter(watched, event);
}
