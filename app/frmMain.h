#pragma once

#include "Config.h"
#include "InstanceRegistry.h"
#include "MainWindowLink.h"

#include <QMainWindow>
#include <QPixmap>
#include <QStringList>

#include <cstdint>
#include <memory>

class QLabel;
class QMdiArea;
class QTimer;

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
class TFormOrblink : public QMainWindow, public TMainWindowLink {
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
    void RefreshDeviceRow(QWidget* form) override;
    void ApplyWindowCountLimit(QWidget* form) override;
    int MaxSheetRows() const override { return SheetRowLimit; }
    int ExcelSheetMaxRow() const override;
    bool PasswordAlways() const override { return Options.PasswordAlways; }

    TConfigFile& Config() { return *ConfigFile; }
    QMdiArea* MdiArea() const { return Mdi; }
    QTimer* TimerShowDialog() const { return ShowDialogTimer; }
    QString HelpFile() const { return HelpFileName; }

    // The program options of [Comm] and [Monitoring] and the category and unit lists, as read at
    // creation and changed by the options dialogs; written back on a close request.
    TProgramOptions Options;
    bool LoggingRunning = false;
    int TextSizeIndex = 1;
    int NextTextSizeIndex = 2;

    // The start-up timer's tick (public so that the timed steps can be driven directly).
    void TimerShowDialogTimer();

protected:
    // Creation, step 7: the connection settings dialog, the Connection Manager and one connection
    // object per entry of ConnectionList.
    virtual void CreateConnectionObjects() { }
    // Creation, step 8: the pulse constant calculator (hidden).
    virtual void CreatePulseConstantCalculator() { }
    // First show: one remembered device, highest section first, through the device factory (which
    // drops a device whose connection does not exist). The default keeps the settings of a device
    // whose connection exists, so that a close writes them back.
    virtual void RestoreDevice(const TDeviceSettings& settings);
    // First show, after the devices: bring their logging settings into range and set their default
    // log file names (the settings read here are already cleaned).
    virtual void CompleteRestoredDevices() { }
    // Close request: what the Connection Manager list holds, and the devices to remember (attached
    // and logged, or every attached device with DeviceAllSaved), in child-window order.
    virtual QList<TConnectionSettings> ConnectionsForSave() const { return ConnectionList; }
    virtual QList<TDeviceSettings> RememberedDevicesForSave() const;
    // Close request: device k's settings file into "PMT/".
    virtual void SaveDeviceSettingsFile(int /*index*/) { }

    // Start-up wizard and "/L" steps.
    virtual int DeviceWindowCount() const;
    virtual int ConnectionCount() const { return static_cast<int>(ConnectionList.size()); }
    virtual bool HasConnections() const { return ConnectionCount() > 0; }
    virtual void RunNewConnection() { }
    virtual void RunEditConnection(int /*index*/) { }
    virtual void OperateAddDevice() { }
    virtual bool AnyConnectionHasDevices() const { return false; }
    virtual bool AnyConnectionRunning() const { return false; }
    virtual void OperateStartComm() { }
    virtual bool AnyLoggingConnection() const { return false; }
    virtual void OperateStartMonitor() { }
    // Close request, on Yes: disconnect every connection.
    virtual void OperateStopComm() { }
    // WM_USER+111: a device's logging record is complete.
    virtual void RecordReady(std::uintptr_t /*recordIndex*/, std::intptr_t /*form*/) { }

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The connections read at creation (the Connection Manager's list until it exists), and the
    // device paths of serial ports that the connections pass to their serial masters.
    QList<TConnectionSettings> ConnectionList;
    TPortPathMap SerialPortPaths;
    // Devices restored by the default RestoreDevice, highest section first.
    QList<TDeviceSettings> KeptDevices;

private:
    void FormShow();
    bool FormCloseQuery();
    bool SaveConfiguration(bool& quitAnyway);
    void PaintBackground();

    TInstanceRegistry Registry;
    TMainWindowLock MainWindowLock;
    QStringList Arguments;
    QString OwnFolder; // ExeFolder at creation: the instance value this window holds
    std::unique_ptr<TConfigFile> ConfigFile;
    QString HelpFileName;
    int SheetRowLimit = 65536;
    bool Shown = false;

    QMdiArea* Mdi = nullptr;
    QLabel* LabelError = nullptr;
    QTimer* ShowDialogTimer = nullptr;
    QPixmap Image1; // the background behind the device windows
};

// Global reference to the main window, set while it exists.
extern TFormOrblink* FormOrblink;
