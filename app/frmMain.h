#pragma once

#include "Config.h"
#include "InstanceRegistry.h"
#include "LoggingHost.h"
#include "MainWindowLink.h"

#include <QHash>
#include <QKeySequence>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <memory>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;
class QToolButton;
class TFormCalcConst;
class TFormCommPara;
class TFormDeviceLogic;
class TLoggedForm;
class TFormPModbus;
class TFormPortManager;
class TLoggingRun;
class TMainWindowHosts;
class UnattendedPrompts;

// Set when a close request is allowed (and while a connection object is added or removed): from
// then on no action, timer or page treats a connection as running.
extern bool AppClosing;
// How many device windows stay open before a further one is minimised (1..20).
extern int MaxDeviceWindows;

// The MDI main window: every device form is one of its child windows. It owns the configuration,
// reads it at creation and first show, and writes it back on every close request when it changed.
//
// Connections, devices and data logging plug in through the virtual hooks below; until they do,
// the connections and remembered devices read at start are written back as they were read.
class TFormOrblink : public QMainWindow, public TMainWindowLink, public TLoggingHost {
    Q_OBJECT
public:
    // arguments: the command-line parameters (without the program name). The window claims an
    // instance value of registry and holds the main-window lock of the same folder while it lives.
    TFormOrblink(const TInstanceRegistry& registry, const QStringList& arguments, QWidget* parent = nullptr);
    ~TFormOrblink() override;
    // The rest of the creation, which runs the hooks of a derived window (a constructor could not
    // reach them): the connection objects and the pulse constant calculator.
    void FormCreate();

    static QString Caption() { return QStringLiteral("Logrift 3.6.7"); }

    // TMainWindowLink
    QObject* MessageReceiver() override { return this; }
    void RefreshDeviceRow(TModbusDevice& device) override;
    void ApplyWindowCountLimit(QWidget* form) override;
    int MaxSheetRows() const override { return SheetRowLimit; }
    int ExcelSheetMaxRow() const override;
    bool PasswordAlways() const override { return Options.PasswordAlways; }
    bool OnlyLogTHD() const override { return Options.OnlyLogTHD; }
    QStringList PulseInputCategories() const override { return Options.PulseCategories; }
    QStringList PulseInputUnits() const override { return Options.PulseUnits; }
    bool EditPulseInputLists(QWidget* owner) override;
    QStringList AnalogInputCategories() const override { return Options.AnalogCategories; }
    QStringList AnalogInputUnits() const override { return Options.AnalogUnits; }
    bool EditAnalogInputLists(QWidget* owner) override;

    // TLoggingHost
    QList<TFormDeviceLogic*> DeviceForms() const override;
    QList<TLoggedForm*> LoggedForms() const override;
    bool StartedWithParameters() const override { return !Arguments.isEmpty(); }
    // Started with parameters, nobody answers: the capacity error goes to the status line and
    // logging starts on every connection all the same.
    bool CheckLoggingCapacity() override;
    TLogOptions LogOptions() const override;
    bool AutoTime() const override { return Options.AutoTime; }
    bool NoWindowRefresh() const override { return Options.NoWindowRefresh; }
    void LoggingStateChanged(bool running) override;
    // Recounts the device totals, rewrites LabelError when its text changes (red on failures) and
    // refreshes the Device Manager's totals when it is shown.
    void UpdateErrorSummary() override;
    // Unattended, on the status line (one line) and standard error; otherwise the error box.
    void ReportLoggingError(const QString& text) override;
    // On the status line (one line), and on standard error when started with parameters.
    void ReportLogWriteFailure(const QString& text) override;
    void ReportLoggingNotice(const QString& text) override;

    // The data logging run (created by FormCreate).
    TLoggingRun* DataLogging() const { return LoggingRun.get(); }

    TConfigFile& Config() { return *ConfigFile; }
    QMdiArea* MdiArea() const { return Mdi; }
    QTimer* TimerShowDialog() const { return ShowDialogTimer; }
    QString HelpFile() const { return HelpFileName; }
    TFormPortManager* PortManager() const { return FormPortManager; }
    TFormCalcConst* CalcConst() const { return FormCalcConst; }
    // An action or menu by its name ("OperateStartComm", "ToolTextSize1", ...), or nullptr.
    QAction* Action(const QString& name) const;

    // Status queries; each answers false while AppClosing is set.
    virtual bool AnyConnectionPolling() const;

    // Scales a window or page frame to the chosen text size (the framework's one routine).
    void ApplyTextSize(QWidget* control) const;
    static int TextSizePoints(int index); // 0 outside 1..6
    // Shows the current page of every device window again.
    void RefreshAllPages();
    // Runs every action's update rule (also done on a short timer, as an idle handler would).
    void UpdateActions();
    // UpdateActions once control is back in the event loop, however often asked until then.
    void RequestActionUpdate();

    // The device form of the active child window, or nullptr.
    QWidget* ActiveDeviceForm() const;

    // Started with parameters (the "/L" start): nothing waits for a person. The connect and logging
    // steps put their errors on the status line (first panel) and in the program's output instead
    // of a message box, and go on with what can go on.
    bool Unattended() const { return StartedWithParameters(); }
    void ReportUnattended(const QString& text);

    // Actions whose work is not a hook.
    void OperateDeleteDevice();
    void SetPortManager();
    void SetOptions();
    void SetDeviceManager();
    void SetMeterPara();
    void SetConnSettings();
    void SetTextSize(int index);
    void ToolTextSize1Click();
    void ToolsExportDevicePara();
    void ToolsImportDevicePara();
    void ToolsDeviceAllPara();
    void ToolsSearchDevice();
    void ToolsCalcPulseConst();
    void WindowCascade();
    void WindowMinimizeAll();
    void WindowExplorerBarExecute();
    void HelpContents();
    void HelpAbout();

    // The program options of [Comm] and [Monitoring] and the category and unit lists, as read at
    // creation and changed by the options dialogs; written back on a close request.
    TProgramOptions Options;
    bool LoggingRunning = false;
    // The chosen size itself is the one TextSizeIndex that every page is scaled by (frmDeviceUI.h).
    int NextTextSizeIndex = 2;

    // The start-up timer's tick (public so that the timed steps can be driven directly).
    void TimerShowDialogTimer();

protected:
    // Creation, step 7: the connection settings dialog, the Connection Manager and one connection
    // object per entry of ConnectionList.
    virtual void CreateConnectionObjects();
    // Creation, step 8: the pulse constant calculator (hidden).
    virtual void CreatePulseConstantCalculator();
    // First show: one remembered device, highest section first, through the device factory (which
    // drops a device whose connection does not exist), minimised without its device window when
    // asked. A device whose connection exists but which cannot be created is kept as read, so that
    // a close writes its section back in its place. Answers the device form created, or nullptr.
    virtual QWidget* RestoreDevice(const TDeviceSettings& settings, bool minimised);
    // First show, after the devices: bring their logging settings into range and set their default
    // log file names (the settings read here are already cleaned).
    virtual void CompleteRestoredDevices();
    // Close request: what the Connection Manager list holds, and the devices to remember (attached
    // and logged, or every attached device with DeviceAllSaved), in child-window order.
    virtual QList<TConnectionSettings> ConnectionsForSave() const;
    virtual QList<TDeviceSettings> RememberedDevicesForSave() const;
    // Close request: device k's settings file into "PMT/".
    virtual void SaveDeviceSettingsFile(int index);

public:
    // Start-up wizard, "/L" steps and the actions of the menus and tool bar.
    virtual int DeviceWindowCount() const;
    virtual int ConnectionCount() const;
    virtual bool HasConnections() const { return !AppClosing && ConnectionCount() > 0; }
    virtual void RunNewConnection();
    virtual void RunEditConnection(int index);
    virtual void OperateAddDevice();
    virtual bool AnyConnectionHasDevices() const;
    virtual bool AnyConnectionRunning() const;
    virtual void OperateStartComm();
    virtual bool AnyLoggingConnection() const;
    // Data logging plugs in here (start, stop, its settings dialog).
    virtual void OperateStartMonitor();
    virtual void OperateStopMonitor();
    // A stop by the system (a termination signal): logging stops as Stop does, every file complete
    // and closed, the connections stop, and the program ends without a question.
    void StopAtSystemRequest();
    virtual void SetMonitorPara();
    virtual bool StartMonitorEnabled() const { return !LoggingRunning && AnyLoggingConnection(); }
    virtual bool StopMonitorEnabled() const { return LoggingRunning; }
    // Also run by a close request on Yes: disconnect every connection.
    virtual void OperateStopComm();

protected:
    // WM_USER+111: a device's logging record is complete.
    virtual void RecordReady(std::uintptr_t recordIndex, std::intptr_t form);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The connections read at creation (the Connection Manager's list until it exists), and the
    // device paths of serial ports that the connections pass to their serial masters.
    QList<TConnectionSettings> ConnectionList;
    TPortPathMap SerialPortPaths;
    // Without a Connection Manager (FormCreate not run): the devices read, highest section first.
    QList<TDeviceSettings> KeptDevices;
    // Sections of remembered devices that could not be restored, written back as read.
    QList<TDeviceSettings> KeptSections;

private:
    friend class TMainWindowHosts;
    void CreateActions();
    QAction* NewAction(
        const QString& name, const QString& caption, const QString& hint, const QKeySequence& shortcut = {});
    void SubWindowActivated(QMdiSubWindow* sub);
    // Options dialog: at most `count` device windows stay open, the last in child order minimised first.
    void ApplyWindowLimit(int count);
    // Minimises these sub-windows and frees their device windows; the window in front stays in
    // front as it was, and the child order stays.
    void MinimiseKeepingFront(const QList<QMdiSubWindow*>& subs);
    // The connection objects (Connections holds the same, in the Manager's order).
    void AddConnection(const QString& name);
    void RemoveConnection(const QString& name);
    TFormPModbus* FindPModbus(const QString& name) const;
    QList<QWidget*> RememberedForms() const;
    // The remembered forms in child order with the kept sections put back in their places: a
    // form, or nullptr for KeptSections[keptIndex].
    struct TSaveEntry {
        QWidget* Form = nullptr;
        int KeptIndex = -1;
    };
    QList<TSaveEntry> SaveOrder() const;

    void FormShow();
    void RestoreDevices();
    bool FormCloseQuery();
    bool SaveConfiguration(bool& quitAnyway);
    void PaintBackground();
    void StatusBarResize();

    TInstanceRegistry Registry;
    TMainWindowLock MainWindowLock;
    QStringList Arguments;
    // Started with parameters: a message that only tells goes to the status line, never into a box.
    std::unique_ptr<UnattendedPrompts> UnattendedMessages;
    QString OwnFolder; // ExeFolder at creation: the instance value this window holds
    std::unique_ptr<TConfigFile> ConfigFile;
    QString HelpFileName;
    int SheetRowLimit = 65536;
    bool Shown = false;

    QMdiArea* Mdi = nullptr;
    // The actions by name, as Action found them: the idle update asks for each of them four times a second.
    mutable QHash<QString, QPointer<QAction>> ActionsByName;
    QLabel* LabelError = nullptr;
    QTimer* ShowDialogTimer = nullptr;
    QPixmap Image1; // the background behind the device windows

    std::unique_ptr<TMainWindowHosts> Hosts;
    std::unique_ptr<TLoggingRun> LoggingRun;
    TFormCommPara* FormCommPara = nullptr;
    TFormPortManager* FormPortManager = nullptr;
    TFormCalcConst* FormCalcConst = nullptr;
    QMenu* TextSizeMenu = nullptr;
    QToolButton* ToolTextSize1 = nullptr;
    QTimer* ActionUpdateTimer = nullptr;
    QString ImportFileName; // the open dialog's file name of the last import
    bool ArrangingWindows = false; // the window rule leaves the windows alone while set
};

// Global reference to the main window, set while it exists.
extern TFormOrblink* FormOrblink;
