#pragma once

#include "LogFiles.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMdiArea;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDeviceUpDown;
class TLoggedForm;

// What the dialog needs of the main window beyond the framework's seams (connections through
// TConnectionRegistry, the row limits through TMainWindowLink).
struct TMonitorParaHost {
    bool LoggingRunning = false;
    TLogOptions Monitoring; // MonDataStartRow and the program-wide row count
    // Asks the capacity check of every connection in the connection list's order; answers the name of
    // the first whose logged devices' reads do not fit in their intervals, or an empty text. Unset: the
    // global connection list is checked (CheckAllLoggingCapacity).
    std::function<QString()> FirstOverloadedConnection;
};

// The modal "Data Log Settings" dialog: whether and how each device window is logged. It works on a
// copy of every device's settings; OK writes them back (not while logging runs) and checks that the
// logging reads of every connection fit into the chosen intervals.
class TFormMonitorPara : public QDialog {
    Q_OBJECT

public:
    // Item boxes, in the order of a row's item flags.
    enum TItem {
        itBase,
        itDemand,
        itRTEnergy,
        itCurrentTou,
        itPulseInput,
        itDI,
        itAnalogInput,
        itTHD,
        itHD_U_I,
        itPhase,
        ItemCount
    };

    // One row's copy of a device's settings.
    struct TRowSettings {
        std::array<bool, ItemCount> Items {};
        QString IntervalText;
        int Unit = 0; // 0 minutes, 1 seconds
        bool DurationLimited = false;
        QString DurationText;
        QString FileName;
        QString Folder;
        int Format = 0;
        int ColumnName = 1;
    };

    // devices: the logged devices of the device windows in MDI order, the first (front) window first.
    TFormMonitorPara(QWidget* parent, const QList<TLoggedForm*>& devices, TMonitorParaHost host);
    ~TFormMonitorPara() override;

    // The device forms of an MDI area, front window first.
    static QList<TLoggedForm*> DeviceFormsOf(QMdiArea* area);
    // Shows the dialog modally while FormMonitorPara points at it; the result code of the dialog.
    static int Execute(QWidget* parent, const QList<TLoggedForm*>& devices, TMonitorParaHost host);

    // The default log file name of a device: "Memo (Type,Connection,Address)".
    static QString DefaultFileName(const TLoggedForm& device);

    // Event handlers.
    void FormShow();
    void ListViewMetersSelectItem();
    void ItemBoxClick(int item);
    void EditRecordIntervalChange();
    void EditRecordIntervalExit();
    void RBLogFileFullClick();
    void RBLogFileDurationClick();
    void ComboDaysChange();
    void RadioGroupFileFormatClick(int index);
    void ComboPulseChange();
    void EditFilenameChange();
    void EditFilePathChange();
    void EditFilenameExit(QLineEdit* left);
    void ButtonDefaultClick();
    void ButtonBrowerClick();
    // Every logged row's folder that does not exist is offered to be created; false when the user
    // cancelled, or a folder could not be created (the dialog stays open).
    bool OfferMissingFolders();
    void ButtonOkClick();

    // Own operations.
    void UpdateRowCaption(int row);
    bool RowIsSummaryMember(int row) const;
    void ApplyItemAvailability();
    void RefreshLoggingTimes();

    int SelectedRow() const;
    const TRowSettings& Row(int row) const { return Rows[row].Settings; }
    int RowCount() const { return Rows.size(); }

    QTreeWidget* ListViewMeters = nullptr;
    std::array<QCheckBox*, ItemCount> ItemBoxes {};
    QLineEdit* EditRecordInterval = nullptr;
    TDeviceUpDown* UpDownInterval = nullptr;
    QComboBox* ComboIUnit = nullptr;
    QRadioButton* RBLogFileFull = nullptr;
    QRadioButton* RBLogFileDuration = nullptr;
    QComboBox* ComboDays = nullptr;
    QGroupBox* RadioGroupFileFormat = nullptr;
    QButtonGroup* FileFormatButtons = nullptr;
    QComboBox* ComboPulse = nullptr;
    QLineEdit* EditFilename = nullptr;
    QPushButton* ButtonDefault = nullptr;
    QLineEdit* EditFilePath = nullptr;
    QPushButton* ButtonBrower = nullptr;
    QLabel* LabelUsingTime = nullptr;
    QLabel* LabelRemainTime = nullptr;
    QPushButton* ButtonOk = nullptr;
    QPushButton* ButtonCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FitColumns();
    struct TRow {
        QPointer<const QObject> Alive; // the device, as an object
        TLoggedForm* Form = nullptr; // valid while Alive is
        TRowSettings Settings;
        TLoggedForm* Device() const { return Alive ? Form : nullptr; }
    };

    void BuildControls();
    void SetOptionControlsEnabled(bool enabled);
    void ShowRowColumns(int row);
    void ApplyRowColours(int row);
    bool RowChecked(int row) const;
    void SetColumnComboEnabled();

    QList<TRow> Rows;
    TMonitorParaHost Host;
    bool Loading = false; // controls are being filled from a row: their handlers store nothing
    bool Shown = false;
    bool InExit = false;
    bool IntervalEdited = false; // the interval text was changed and its edit not left since
    // Texts of the name and folder edits before and after their last change, for undoing a collision.
    QString NameBefore, NameNow, FolderBefore, FolderNow;
};

// The dialog while it is shown modally, else nullptr; the monitoring tick refreshes its times.
extern TFormMonitorPara* FormMonitorPara;
