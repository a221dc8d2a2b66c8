/*
 * Shows the program options as check boxes and one number field, and writes them back to the
 * referenced TProgramOptions only when OK is pressed. FormShow copies the options into the
 * widgets, at construction and again from showEvent, so edits dropped with Cancel do not survive
 * to the next showing. ButtonOkClick goes the other way: it checks the window count first, then
 * stores the fields in two groups with BringSchedulesToNow between them, and closes the dialog.
 * The order of those steps matters, because the second group changes what scheduled turns do.
 */
#include "frmOptions.h"

#include "Prompts.h"
#include "cstMain.h"
#include "frmPModbus.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Both ends are allowed values. StepCount and ButtonOkClick clamp to this range; the tool tip
// "1~20" repeats the numbers as plain text and has to be changed along with them.
constexpr int MinWindows = 1;
constexpr int MaxWindows = 20;

// The parent owns the check box, so Qt deletes it together with the dialog and no caller frees it.
// The name is read as Latin-1 and serves as the object name, not as visible text.
QCheckBox* NewCheck(const QString& caption, const char* name, QWidget* parent)
{
    auto* check = new QCheckBox(caption, parent);
    check->setObjectName(QLatin1String(name));
    return check;
}

} // namespace

// Keeps a reference to options, which must therefore outlive the dialog. loggingRunning is copied,
// so a dialog that stays alive keeps the state it was built with. The widgets must all exist
// before the closing FormShow call, which fills every input.
TFormOptions::TFormOptions(
    TProgramOptions& options, bool loggingRunning, std::function<void(int)> applyWindowLimit, QWidget* parent)
    : QDialog(parent)
    , Options(options)
    , LoggingRunning(loggingRunning)
    , ApplyWindowLimit(std::move(applyWindowLimit))
{
    setObjectName(QStringLiteral("FormOptions"));
    setWindowTitle(tr("Options"));

    CheckOnlyIdlePort
        = NewCheck(tr("Show only idle port in the drop-down list of the Com Port"), "CheckOnlyIdlePort", this);
    CheckPassword = NewCheck(tr("Need to enter your password each time"), "CheckPassword", this);
    auto* notePassword = new QLabel(tr("Note: It needs to input device password when data or parameters related to "
                                       "meter\r\n are changed, such as Update Device, Modify Energy and Clear Demand "
                                       "and so on."),
        this);
    CheckAutoTime = NewCheck(tr("Auto-correct device clock at 3:30 AM every day"), "CheckAutoTime", this);
    EditMaxMDIChildCount = new QLineEdit(this);
    EditMaxMDIChildCount->setObjectName(QStringLiteral("EditMaxMDIChildCount"));
    EditMaxMDIChildCount->setToolTip(tr("Range: 1~20"));
    EditMaxMDIChildCount->setMaximumWidth(60);
    UpDownUp = new QToolButton(this);
    UpDownUp->setObjectName(QStringLiteral("UpDownUp"));
    UpDownUp->setArrowType(Qt::UpArrow);
    UpDownDown = new QToolButton(this);
    UpDownDown->setObjectName(QStringLiteral("UpDownDown"));
    UpDownDown->setArrowType(Qt::DownArrow);
    auto* noteCount = new QLabel(tr("Note: The maximum number of visible child window, but displays the window "
                                    "more,\r\n the software occupied the more system resources. The default value is "
                                    "12."),
        this);
    CheckMultiWindow = NewCheck(tr("Multiple windows to refresh the data at the same time"), "CheckMultiWindow", this);
    CheckDeviceAllSaved = NewCheck(tr("Remember all the windows before exiting progarm"), "CheckDeviceAllSaved", this);
    CheckMonSumEnabled = NewCheck(tr("Enable Tallyfold funtion"), "CheckMonSumEnabled", this);
    auto* labelMonSum = new QLabel(tr("Note:  In the Data Log Settings, you must ensure that each Logging Options "
                                      "and\r\n Log file folder location in the device list are the same."),
        this);
    labelMonSum->setObjectName(QStringLiteral("LabelMonSum"));
    CheckInsertEmptyRow = NewCheck(
        tr("Insert an empty data row when there is no response from the device"), "CheckInsertEmptyRow", this);
    CheckAddEOFLine = NewCheck(tr("Append an \"EOF\" line at the end of the data log file"), "CheckAddEOFLine", this);
    CheckOnlyLogTHD = NewCheck(tr("Only log the total parameters of \"Harmonics (THD)\""), "CheckOnlyLogTHD", this);
    CheckNoWindow = NewCheck(tr("No windows to refresh the data when data logging in progress"), "CheckNoWindow", this);
    ButtonOk = new QPushButton(tr("OK"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    // Enter in the count field then acts as OK, so a typed number still goes through the check in
    // ButtonOkClick.
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton(tr("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));

    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(tr("Number of visualization windows: "), this));
    countRow->addWidget(EditMaxMDIChildCount);
    countRow->addWidget(UpDownUp);
    countRow->addWidget(UpDownDown);
    countRow->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CheckOnlyIdlePort);
    layout->addWidget(CheckPassword);
    layout->addWidget(notePassword);
    layout->addWidget(CheckAutoTime);
    layout->addLayout(countRow);
    layout->addWidget(noteCount);
    layout->addWidget(CheckMultiWindow);
    layout->addWidget(CheckDeviceAllSaved);
    layout->addWidget(CheckMonSumEnabled);
    layout->addWidget(labelMonSum);
    layout->addWidget(CheckInsertEmptyRow);
    layout->addWidget(CheckAddEOFLine);
    layout->addWidget(CheckOnlyLogTHD);
    layout->addWidget(CheckNoWindow);
    layout->addLayout(buttons);

    // The arrows work on the text of the field alone; Options.MaxMDIChildCount does not change
    // before OK.
    connect(UpDownUp, &QToolButton::clicked, this, [this] { StepCount(1); });
    connect(UpDownDown, &QToolButton::clicked, this, [this] { StepCount(-1); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    // Cancel closes without touching Options. The edited widget states stay behind until the next
    // showEvent reloads them.
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    FormShow();
}

// Reloads before the base class handles the event, so the dialog appears with the current option
// values even if they changed while it was hidden.
void TFormOptions::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

// Copies every option into its widget and nothing back, so it can be called repeatedly; each call
// discards unsaved edits.
void TFormOptions::FormShow()
{
    // These options cannot be changed while data logging runs. The boxes are only disabled, not
    // skipped: they are still filled below, and ButtonOkClick relies on that.
    for (QCheckBox* check :
        { CheckMonSumEnabled, CheckInsertEmptyRow, CheckAddEOFLine, CheckOnlyLogTHD, CheckNoWindow })
        check->setEnabled(!LoggingRunning);
    CheckOnlyIdlePort->setChecked(Options.OnlyIdlePort);
    CheckPassword->setChecked(Options.PasswordAlways);
    CheckAutoTime->setChecked(Options.AutoTime);
    EditMaxMDIChildCount->setText(QString::number(Options.MaxMDIChildCount));
    CheckMultiWindow->setChecked(Options.MultiwindowRefresh);
    CheckDeviceAllSaved->setChecked(Options.DeviceAllSaved);
    CheckMonSumEnabled->setChecked(Options.MonSumEnabled);
    CheckInsertEmptyRow->setChecked(Options.InsertEmptyRow);
    CheckAddEOFLine->setChecked(Options.AppendEOFLine);
    CheckOnlyLogTHD->setChecked(Options.OnlyLogTHD);
    CheckNoWindow->setChecked(Options.NoWindowRefresh);
}

// Moves the shown count by step and keeps it within the limits: 12 with step 1 gives 13, while 20
// with step 1 gives 21 and is clamped back to 20. Text that is no whole number is replaced by 12,
// the default, without applying the step.
void TFormOptions::StepCount(int step)
{
    bool ok = false;
    const int count = EditMaxMDIChildCount->text().trimmed().toInt(&ok);
    EditMaxMDIChildCount->setText(QString::number(std::clamp(ok ? count + step : 12, MinWindows, MaxWindows)));
}

void TFormOptions::ButtonOkClick()
{
    // A count that is no whole number is refused before anything changes, instead of half-applying.
    bool ok = false;
    // toInt also reports failure for empty text and for numbers too large for an int, so both end
    // in the message below.
    const int count = EditMaxMDIChildCount->text().trimmed().toInt(&ok);
    if (!ok) {
        Prompts::Message(PromptIcon::Error, QCoreApplication::translate("cstMain", cstMain::SCaptionError),
            tr("'%1' is not a valid integer value").arg(EditMaxMDIChildCount->text()));
        EditMaxMDIChildCount->setFocus();
        return;
    }
    // Disabled boxes are read as well. They still hold the state set by FormShow, so during
    // logging the loaded values are written back unchanged.
    Options.OnlyIdlePort = CheckOnlyIdlePort->isChecked();
    Options.DeviceAllSaved = CheckDeviceAllSaved->isChecked();
    Options.MonSumEnabled = CheckMonSumEnabled->isChecked();
    Options.PasswordAlways = CheckPassword->isChecked();
    // A whole number outside the range is corrected without a message: 25 is stored as 20, and 0
    // as 1.
    Options.MaxMDIChildCount = std::clamp(count, MinWindows, MaxWindows);
    // An empty std::function would throw when called, so the callback is optional. It gets the
    // clamped value, not the typed one.
    if (ApplyWindowLimit)
        ApplyWindowLimit(Options.MaxMDIChildCount);
    // Which turns send something changes with these: the turns not woken for are taken first.
    BringSchedulesToNow();
    // From here on the new values count. Assigning them above the call would have the turns
    // already past judged by the new options.
    Options.NoWindowRefresh = CheckNoWindow->isChecked();
    Options.MultiwindowRefresh = CheckMultiWindow->isChecked();
    Options.AutoTime = CheckAutoTime->isChecked();
    Options.InsertEmptyRow = CheckInsertEmptyRow->isChecked();
    Options.AppendEOFLine = CheckAddEOFLine->isChecked();
    Options.OnlyLogTHD = CheckOnlyLogTHD->isChecked();
    accept();
}
