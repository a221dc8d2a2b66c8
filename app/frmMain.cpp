#include "frmMain.h"

#include "Messages.h"
#include "Prompts.h"
#include "glbMain.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

bool AppClosing = false;
int MaxDeviceWindows = 12;
TFormOrblink* FormOrblink = nullptr;

TFormOrblink::TFormOrblink(const TInstanceRegistry& registry, const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent)
    , Registry(registry)
    , MainWindowLock(registry.Folder())
    , Arguments(arguments)
    , OwnFolder(ExeFolder)
{
    setObjectName(QStringLiteral("FormOrblink"));
    FormOrblink = this;
    AppClosing = false;
    MainWindowLock.Acquire();
    InstancePaths.resize(TInstanceRegistry::MaxInstances);
    Registry.Claim(OwnFolder, InstancePaths);

    QGuiApplication::setApplicationDisplayName(QStringLiteral("Logrift"));
    HelpFileName = ExeFolder + QStringLiteral("Logrift.pdf");
    setWindowTitle(Caption());
    resize(1024, 720);
    setWindowState(Qt::WindowMaximized);

    Mdi = new QMdiArea(this);
    Mdi->setObjectName(QStringLiteral("MDIClient"));
    setCentralWidget(Mdi);
    Image1 = QPixmap(QStringLiteral(":/pictures/Background.jpg"));
    Mdi->installEventFilter(this);

    // Four panels of a quarter each; the fourth shows the error summary.
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        bar->addWidget(panel, 1);
    }
    LabelError = new QLabel(bar);
    LabelError->setObjectName(QStringLiteral("LabelError"));
    LabelError->setToolTip(QStringLiteral("Click the Device Manager menu/button to view details"));
    bar->addWidget(LabelError, 1);

    ShowDialogTimer = new QTimer(this);
    ShowDialogTimer->setObjectName(QStringLiteral("TimerShowDialog"));
    ShowDialogTimer->setInterval(100);
    connect(ShowDialogTimer, &QTimer::timeout, this, &TFormOrblink::TimerShowDialogTimer);

    ConfigFile = std::make_unique<TConfigFile>(ExeFolder + QStringLiteral("Logrift.ini"));
    Options = ConfigFile->ReadOptions();
    MaxDeviceWindows = Options.MaxMDIChildCount;
    ConnectionList = ConfigFile->ReadConnections();
    SerialPortPaths = ConfigFile->ReadSerialPortPaths();

    TMainWindowLink::Install(this);
}

void TFormOrblink::FormCreate()
{
    CreateConnectionObjects();
    CreatePulseConstantCalculator();
}

TFormOrblink::~TFormOrblink()
{
    if (TMainWindowLink::Current() == this)
        TMainWindowLink::Install(nullptr);
    ConfigFile.reset(); // nothing is saved here
    Registry.Release(OwnFolder, InstancePaths);
    if (FormOrblink == this)
        FormOrblink = nullptr;
}

void TFormOrblink::RefreshDeviceRow(QWidget*) { }

void TFormOrblink::ApplyWindowCountLimit(QWidget*) { }

int TFormOrblink::ExcelSheetMaxRow() const
{
    return ConfigFile->ReadExcelSheetMaxRow();
}

void TFormOrblink::RestoreDevice(const TDeviceSettings& settings)
{
    // As the device factory does: a device whose connection no longer exists is dropped.
    const bool attached = std::any_of(ConnectionList.cbegin(), ConnectionList.cend(),
        [&](const TConnectionSettings& c) { return c.Name == settings.PortID; });
    if (attached)
        KeptDevices.append(settings);
}

QList<TDeviceSettings> TFormOrblink::RememberedDevicesForSave() const
{
    // Restored highest section first; written back under the numbers they came with.
    QList<TDeviceSettings> devices = KeptDevices;
    std::reverse(devices.begin(), devices.end());
    return devices;
}

int TFormOrblink::DeviceWindowCount() const
{
    return static_cast<int>(Mdi->subWindowList().size());
}

void TFormOrblink::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!Shown) {
        Shown = true;
        FormShow();
    }
}

void TFormOrblink::FormShow()
{
    LabelError->clear();
    // The options of first show were read with the others at creation; the file does not change
    // in between. The log sheet row limit follows "ExcelSheetMaxRow".
    SheetRowLimit = std::min(SheetRowLimit, ExcelSheetMaxRow() + Options.MonDataStartRow + 1);
    for (const TDeviceSettings& device : ConfigFile->ReadDevices(ExeFolder))
        RestoreDevice(device);
    CompleteRestoredDevices();
    ShowDialogTimer->setInterval(100);
    ShowDialogTimer->start();
}

void TFormOrblink::TimerShowDialogTimer()
{
    ShowDialogTimer->stop();
    const int interval = ShowDialogTimer->interval();
    if (interval < 1000) {
        if (DeviceWindowCount() > 0) {
            if (!Arguments.isEmpty() && Arguments.first().toUpper() == QStringLiteral("/L")) {
                ShowDialogTimer->setInterval(2000);
                ShowDialogTimer->start();
            }
            return;
        }
        // A new user: the first connection, then the first device, then connect.
        const int connections = ConnectionCount();
        if (connections == 0)
            RunNewConnection();
        else if (connections == 1)
            RunEditConnection(0);
        if (HasConnections())
            OperateAddDevice();
        if (AnyConnectionHasDevices() && !AnyConnectionRunning())
            OperateStartComm();
    } else if (interval < 5000) {
        if (AnyConnectionHasDevices() && !AnyConnectionRunning()) {
            OperateStartComm();
            ShowDialogTimer->setInterval(30000);
            ShowDialogTimer->start();
        }
    } else {
        // Started with a parameter: data logging starts without a question.
        if (AnyLoggingConnection() && !LoggingRunning)
            OperateStartMonitor();
    }
}

void TFormOrblink::closeEvent(QCloseEvent* event)
{
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

bool TFormOrblink::SaveConfiguration(bool& quitAnyway)
{
    quitAnyway = false;
    TProgramOptions options = Options;
    options.MaxMDIChildCount = MaxDeviceWindows;
    const TConfigSaveResult result = ConfigFile->Save(options, ConnectionsForSave(), RememberedDevicesForSave(),
        [this](int index) { SaveDeviceSettingsFile(index); });
    if (result != TConfigSaveResult::Failed)
        return true;
    // The program must stay possible to quit even when its folder cannot be written.
    const QString text = QStringLiteral("The configuration could not be saved to \"%1\".")
                             .arg(QDir::toNativeSeparators(ConfigFile->FileName()));
    if (LoggingRunning) {
        Prompts::Message(PromptIcon::Error, QStringLiteral("Error"), text);
    } else {
        quitAnyway
            = Prompts::Message(PromptIcon::Error, QStringLiteral("Error"),
                  text + QStringLiteral("\n\nQuit the application anyway?"), PromptButtons::YesNo, PromptAnswer::No)
            == PromptAnswer::Yes;
    }
    return false;
}

bool TFormOrblink::FormCloseQuery()
{
    bool quitAnyway = false;
    const bool saved = SaveConfiguration(quitAnyway);
    if (LoggingRunning) {
        Prompts::Message(PromptIcon::Information, QStringLiteral("Prompt"),
            QStringLiteral("Please stop data logging before quitting the application."));
        return false;
    }
    if (!saved && !quitAnyway)
        return false;
    if (saved
        && Prompts::Message(PromptIcon::Confirm, QStringLiteral("Confirm"),
               QStringLiteral("Are you sure you want to quit the application?"), PromptButtons::YesNo)
            != PromptAnswer::Yes)
        return false;
    OperateStopComm();
    AppClosing = true;
    return true;
}

bool TFormOrblink::event(QEvent* event)
{
    if (const TMessage* message = Messages::FromEvent(event)) {
        if (message->Id == WM_RECORD_READY)
            RecordReady(message->WParam, message->LParam);
        return true;
    }
    return QMainWindow::event(event);
}

bool TFormOrblink::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Mdi && event->type() == QEvent::Resize)
        PaintBackground();
    return QMainWindow::eventFilter(watched, event);
}

void TFormOrblink::PaintBackground()
{
    if (Image1.isNull() || Mdi->size().isEmpty())
        return;
    Mdi->setBackground(QBrush(Image1.scaled(Mdi->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}
