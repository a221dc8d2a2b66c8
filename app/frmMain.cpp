#include "frmMain.h"

#include "ActionIcons.h"
#include "DefaultLogFileName.h"
#include "DeviceFormWidget.h"
#include "IniFile.h"
#include "LoggingRun.h"
#include "Messages.h"
#include "Prompts.h"
#include "UnattendedPrompts.h"
#include "WorkbookLogWriter.h"
#include "frmCalcConst.h"
#include "frmCommPara.h"
#include "frmDevice.h"
#include "frmDeviceManager.h"
#include "frmDeviceUI.h"
#include "frmMainHosts.h"
#include "frmPModbus.h"
#include "frmPortManager.h"
#include "glbMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProxyStyle>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <array>

bool AppClosing = false;
int MaxDeviceWindows = 12;
TFormOrblink* FormOrblink = nullptr;

namespace {
constexpr const char* RestoredMonItemsProperty = "RestoredMonItems";
}

namespace {

// Every MDI sub-window asks the style for the same title-bar icons when it is made, and the
// style decodes them from their image files each time: with a hundred devices that was a sixth of
// the start. The icons are shared values, so one decoded set serves every sub-window.
class TTitleBarIconStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override
    {
        if (option || icon < 0 || icon > SP_TitleBarContextHelpButton)
            return QProxyStyle::standardIcon(icon, option, widget);
        Cached& cached = Icons[static_cast<std::size_t>(icon)];
        // An icon theme, which the style prefers, may be chosen later.
        const QString theme = QIcon::themeName();
        if (!cached.Made || cached.Theme != theme) {
            cached.Icon = QProxyStyle::standardIcon(icon, nullptr, widget);
            cached.Theme = theme;
            cached.Made = true;
        }
        return cached.Icon;
    }

private:
    struct Cached {
        QIcon Icon;
        QString Theme;
        bool Made = false;
    };
    mutable std::array<Cached, SP_TitleBarContextHelpButton + 1> Icons;
};

void UseTitleBarIconStyle()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())
        || dynamic_cast<TTitleBarIconStyle*>(QApplication::style()))
        return;
    // The proxy takes the current style as its base, so nothing else about it changes.
    QApplication::setStyle(new TTitleBarIconStyle(QApplication::style()));
}

} // namespace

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
    if (StartedWithParameters())
        UnattendedMessages
            = std::make_unique<UnattendedPrompts>([this](const QString& text) { ReportUnattended(text); });
    InstancePaths.resize(TInstanceRegistry::MaxInstances);
    Registry.Claim(OwnFolder, InstancePaths);

    // The application's title is its name (set by main); no display name, which Qt would append to
    // every window title ("Logrift 3.6.7 — Logrift").
    HelpFileName = ExeFolder + QStringLiteral("Logrift.pdf");
    setWindowTitle(Caption());
    resize(1024, 720);
    setWindowState(Qt::WindowMaximized);
    TextSizeIndex = 1;

    UseTitleBarIconStyle();
    Mdi = new QMdiArea(this);
    Mdi->setObjectName(QStringLiteral("MDIClient"));
    setCentralWidget(Mdi);
    Image1 = QPixmap(QStringLiteral(":/pictures/Background.jpg"));
    Mdi->installEventFilter(this);
    connect(Mdi, &QMdiArea::subWindowActivated, this, &TFormOrblink::SubWindowActivated);
    Hosts = std::make_unique<TMainWindowHosts>(*this);

    // Four panels of a quarter each; the fourth shows the error summary.
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // The traffic texts change with every exchange of the shown device. Opaque, a panel repaints
        // only itself, not the status bar and main window under it; and its Latin text is laid out
        // without the shaper, which was the larger part of drawing it (the family and size still
        // follow the window's).
        panel->setAutoFillBackground(true);
        QFont plain;
        plain.setStyleStrategy(QFont::PreferNoShaping);
        panel->setFont(plain);
        bar->addWidget(panel, 1);
    }
    LabelError = new QLabel(bar);
    LabelError->setObjectName(QStringLiteral("LabelError"));
    LabelError->setToolTip(QStringLiteral("Click the Device Manager menu/button to view details"));
    bar->addWidget(LabelError, 1);
    bar->installEventFilter(this);
    StatusBarResize();

    ShowDialogTimer = new QTimer(this);
    ShowDialogTimer->setObjectName(QStringLiteral("TimerShowDialog"));
    ShowDialogTimer->setInterval(100);
    connect(ShowDialogTimer, &QTimer::timeout, this, &TFormOrblink::TimerShowDialogTimer);

    // No other copy runs from this folder: a temporary file of the configuration is left from a
    // copy that was killed while saving it.
    IniFile::RemoveStaleTemporaryFiles(ExeFolder + QStringLiteral("Logrift.ini"));
    ConfigFile = std::make_unique<TConfigFile>(ExeFolder + QStringLiteral("Logrift.ini"));
    Options = ConfigFile->ReadOptions();
    MaxDeviceWindows = Options.MaxMDIChildCount;
    ConnectionList = ConfigFile->ReadConnections();
    SerialPortPaths = ConfigFile->ReadSerialPortPaths();

    CreateActions();
    ApplyActionIcons(*this);
    TMainWindowLink::Install(this);
}

void TFormOrblink::FormCreate()
{
    CreateConnectionObjects();
    CreatePulseConstantCalculator();
    LoggingRun = std::make_unique<TLoggingRun>(static_cast<TLoggingHost&>(*this));
}

TFormOrblink::~TFormOrblink()
{
    ActionUpdateTimer->stop();
    // The device windows go with the QWidget base, after this class is gone.
    disconnect(Mdi, nullptr, this, nullptr);
    // Logging is stopped before the window goes (closing is refused while it runs, but a window
    // torn down otherwise must still close its log files).
    if (LoggingRun)
        LoggingRun->StopDataLogging();
    LoggingRun.reset();
    Hosts.reset();
    if (TMainWindowLink::Current() == this)
        TMainWindowLink::Install(nullptr);
    ConfigFile.reset(); // nothing is saved here
    Registry.Release(OwnFolder, InstancePaths);
    if (FormOrblink == this)
        FormOrblink = nullptr;
}

void TFormOrblink::CreateConnectionObjects()
{
    FormCommPara = new TFormCommPara(Options.OnlyIdlePort, SerialPortPaths, this);
    FormPortManager = new TFormPortManager(*Hosts, *FormCommPara, this);
    FormPortManager->LoadConnections(ConnectionList);
    for (int i = 0; i < FormPortManager->EntryCount(); ++i)
        FormPortManager->CreateConnection(i);
}

void TFormOrblink::CreatePulseConstantCalculator()
{
    FormCalcConst = new TFormCalcConst(this);
    FormCalcConst->setWindowFlag(Qt::Window);
    FormCalcConst->hide();
}

QList<TConnectionSettings> TFormOrblink::ConnectionsForSave() const
{
    return FormPortManager ? FormPortManager->ConnectionSettingsList() : ConnectionList;
}

int TFormOrblink::ConnectionCount() const
{
    return FormPortManager ? FormPortManager->EntryCount() : static_cast<int>(ConnectionList.size());
}

void TFormOrblink::RunNewConnection()
{
    if (FormPortManager)
        FormPortManager->ButtonNewClick();
}

void TFormOrblink::RunEditConnection(int index)
{
    if (!FormPortManager)
        return;
    if (FormPortManager->SelectedIndex() < 0)
        FormPortManager->SelectEntry(index);
    FormPortManager->ButtonEditClick();
}

bool TFormOrblink::AnyConnectionRunning() const
{
    if (AppClosing)
        return false;
    return std::any_of(Connections.cbegin(), Connections.cend(), [](const TFormPModbus* c) { return c->Running; });
}

bool TFormOrblink::AnyConnectionHasDevices() const
{
    if (AppClosing)
        return false;
    return std::any_of(
        Connections.cbegin(), Connections.cend(), [](const TFormPModbus* c) { return !c->Devices.isEmpty(); });
}

bool TFormOrblink::AnyConnectionPolling() const
{
    if (AppClosing)
        return false;
    return std::any_of(
        Connections.cbegin(), Connections.cend(), [](const TFormPModbus* c) { return c->IsRunningWithDevices(); });
}

bool TFormOrblink::AnyLoggingConnection() const
{
    if (AppClosing)
        return false;
    return std::any_of(
        Connections.cbegin(), Connections.cend(), [](const TFormPModbus* c) { return c->IsLoggingConnection(); });
}

TFormPModbus* TFormOrblink::FindPModbus(const QString& name) const
{
    for (TFormPModbus* connection : Connections)
        if (connection->ConnectionName == name)
            return connection;
    return nullptr;
}

void TFormOrblink::RefreshDeviceRow(TModbusDevice& device)
{
    TFormDeviceManager::RefreshShownRow(device);
}

int TFormOrblink::ExcelSheetMaxRow() const
{
    return ConfigFile->ReadExcelSheetMaxRow();
}

namespace {

TNewDevice RestoredDevice(const TDeviceSettings& settings, bool minimised)
{
    TNewDevice device;
    device.ConnectionName = settings.PortID;
    device.TypeIndex = settings.DevTypeIndex;
    device.TypeName = settings.DevTypeName;
    device.Address = static_cast<std::uint8_t>(settings.DevAddr);
    device.Memo = settings.DevMemo;
    device.LoggingEnabled = settings.MonEnabled;
    device.MonItems = settings.MonItems;
    device.LoadSettings = true;
    device.LogInterval = settings.MonIntervalMin;
    device.LogIntervalInSeconds = settings.MonUnitIsSec;
    device.LogDurationLimited = settings.LogFileDurationFlag;
    device.LogDuration = settings.MonDays;
    device.LogFileFormat = settings.LogFileFormat;
    device.LogColumnName = settings.LogColumnName;
    device.LogFileName = settings.LogFileName;
    device.LogFilePath = settings.LogFilePath;
    device.Minimised = minimised;
    return device;
}

} // namespace

QWidget* TFormOrblink::RestoreDevice(const TDeviceSettings& settings, bool minimised)
{
    const bool attached = FormPortManager ? FindPModbus(settings.PortID) != nullptr
                                          : std::any_of(ConnectionList.cbegin(), ConnectionList.cend(),
                                              [&](const TConnectionSettings& c) { return c.Name == settings.PortID; });
    // As the device factory does: a device whose connection no longer exists is dropped.
    if (!attached)
        return nullptr;
    if (!FormPortManager) {
        KeptDevices.append(settings);
        return nullptr;
    }
    if (!settings.Kept) {
        // The X-series form keeps its logging selection to itself: it goes back to the file as it came.
        if (QWidget* form = CreateDeviceWindow(RestoredDevice(settings, minimised))) {
            form->setProperty(RestoredMonItemsProperty, settings.MonItems);
            // Rows that a copy which died left in workbook journals go into their workbooks.
            if (const auto* logged = LoggedFormOf(form); logged && settings.LogFileFormat == 2) {
                const TDeviceLogSettings log = DeviceLogSettings(*logged);
                RecoverWorkbookJournals(log.FilePath, log.FileName);
                RecoverSummaryJournals(log.FilePath); // the summary log writes into its first member's folder
            }
            return form;
        }
    }
    // Nothing this build cannot show is lost: the section goes back as it was read.
    TDeviceSettings kept = settings;
    kept.Kept = true;
    KeptSections.append(kept);
    return nullptr;
}

void TFormOrblink::CompleteRestoredDevices()
{
    for (QWidget* window : MdiChildForms(true)) {
        TLoggedForm* form = LoggedFormOf(window);
        if (!form)
            continue;
        TLoggingSettings s = form->LoggingSettings();
        const QString defaultName = DefaultLogFileNameOf(form->LoggedIdentity());
        s.Interval = std::clamp(s.Interval, 1, 1440);
        s.Duration = std::clamp(s.Duration, 0, 46);
        if (s.FileName.isEmpty())
            s.FileName = defaultName;
        s.DefaultFileName = defaultName;
        if (s.FilePath.isEmpty())
            s.FilePath = ExeFolder + QStringLiteral("MonData");
        form->SetLoggingSettings(s);
    }
}

QList<QWidget*> TFormOrblink::RememberedForms() const
{
    QList<QWidget*> forms;
    for (QWidget* window : MdiChildForms(true)) {
        const TDeviceFormRef ref = TDeviceFormRef::Of(window);
        if (ref.Connection() && (ref.LoggingEnabled() || Options.DeviceAllSaved))
            forms.append(window);
    }
    return forms;
}

QList<TFormOrblink::TSaveEntry> TFormOrblink::SaveOrder() const
{
    QList<TSaveEntry> entries;
    for (QWidget* form : RememberedForms())
        entries.append({ form, -1 });
    // Sections are restored highest first, so the child order runs from section 0 up: a kept
    // section goes back to the number it came with (or the end, when devices went meanwhile).
    QList<int> kept;
    for (int i = 0; i < KeptSections.size(); ++i)
        kept.append(i);
    std::sort(
        kept.begin(), kept.end(), [this](int a, int b) { return KeptSections[a].Section < KeptSections[b].Section; });
    for (int i : kept) {
        const qsizetype at = std::clamp<qsizetype>(KeptSections[i].Section, 0, entries.size());
        entries.insert(at, { nullptr, i });
    }
    return entries;
}

void TFormOrblink::SaveDeviceSettingsFile(int index)
{
    const TDeviceFormRef form = TDeviceFormRef::Of(SaveOrder().value(index).Form);
    // A saved file the device refused at start is the user's still: not written over.
    if (!form.IsDevice() || form.SavedSettingsRefused())
        return;
    QDir().mkpath(ExeFolder + QStringLiteral("PMT"));
    form.ExportSettingsFile(DeviceSettingsFileName(form.Form()->windowTitle()), false);
}

QList<TDeviceSettings> TFormOrblink::RememberedDevicesForSave() const
{
    if (FormPortManager) {
        QList<TDeviceSettings> devices;
        for (const TSaveEntry& entry : SaveOrder()) {
            if (!entry.Form) {
                devices.append(KeptSections[entry.KeptIndex]);
                continue;
            }
            QWidget* window = entry.Form;
            const TDeviceFormRef ref = TDeviceFormRef::Of(window);
            TDeviceSettings settings;
            settings.PortID = ref.Connection()->Name();
            settings.DevTypeIndex = ref.TypeIndex();
            settings.DevTypeName = ref.TypeName();
            settings.DevAddr = ref.Address();
            settings.DevMemo = ref.Memo();
            settings.MonEnabled = ref.LoggingEnabled();
            settings.MonItems = window->property(RestoredMonItemsProperty).toString();
            if (const TFormDeviceLogic* form = ref.LogicForm()) {
                TDeviceTypeEntry type;
                if (DeviceTypeOf(ref.TypeIndex(), type))
                    settings.MonItems = MonItemsText(*form, type.Family);
                settings.MonIntervalMin = form->LogInterval;
                settings.MonUnitIsSec = form->LogIntervalInSeconds;
                settings.LogFileDurationFlag = form->LogDurationLimited;
                settings.MonDays = form->LogDuration;
                settings.LogFileFormat = form->LogFileFormat;
                settings.LogColumnName = form->LogColumnName;
                settings.LogFileName = form->LogFileName;
                settings.LogFilePath = form->LogFilePath;
                settings.DefaultLogFileName = form->DefaultLogFileName;
            } else if (auto* separate = TDeviceFormWidget::DeviceOf<const TSeparateDeviceForm>(window)) {
                // The X-series form keeps its own logging selection and settings.
                settings.XSeries = true;
                TNewDevice saved;
                separate->SavedSettings(saved);
                if (!saved.MonItems.isEmpty()) {
                    settings.MonItems = saved.MonItems;
                    settings.MonIntervalMin = saved.LogInterval;
                    settings.MonUnitIsSec = saved.LogIntervalInSeconds;
                    settings.LogFileDurationFlag = saved.LogDurationLimited;
                    settings.MonDays = saved.LogDuration;
                    settings.LogFileFormat = saved.LogFileFormat;
                    settings.LogColumnName = saved.LogColumnName;
                    settings.LogFileName = saved.LogFileName;
                    settings.LogFilePath = saved.LogFilePath;
                }
            } else {
                settings.XSeries = true;
            }
            devices.append(settings);
        }
        return devices;
    }
    // Restored highest section first; written back under the numbers they came with.
    QList<TDeviceSettings> devices = KeptDevices;
    std::reverse(devices.begin(), devices.end());
    return devices;
}

int TFormOrblink::DeviceWindowCount() const
{
    return MdiChildFormCount(Mdi);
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
    Action(QStringLiteral("WindowExplorerBar"))->setChecked(true);
    if (!QFileInfo::exists(HelpFileName))
        Action(QStringLiteral("HelpContents"))->setEnabled(false);
    // The options of first show were read with the others at creation; the file does not change
    // in between. The log sheet row limit follows "ExcelSheetMaxRow".
    SheetRowLimit = std::min(SheetRowLimit, ExcelSheetMaxRow() + Options.MonDataStartRow + 1);
    // Unattended, the message goes to the status line and standard error instead of a box.
    if (!ConfigFile->ReadWhole())
        Prompts::Message(PromptIcon::Warning, QStringLiteral("Warning"), ConfigFile->DamageMessage());
    RestoreDevices();
    CompleteRestoredDevices();
    ShowDialogTimer->setInterval(100);
    ShowDialogTimer->start();
}

void TFormOrblink::RestoreDevices()
{
    const QList<TDeviceSettings> devices = ConfigFile->ReadDevices(ExeFolder);
    QStringList unaddressable;
    int creatable = 0;
    for (const TDeviceSettings& device : devices) {
        if (device.Kept)
            unaddressable << QStringLiteral("Meter_%1").arg(device.Section);
        else if (FormPortManager && CanCreateDevice(RestoredDevice(device, false)))
            ++creatable;
    }
    if (!unaddressable.isEmpty() && !StartedWithParameters())
        Prompts::Message(PromptIcon::Warning, QStringLiteral("Warning"),
            QStringLiteral("These remembered devices have no device address in the range 1~247 and are not "
                           "restored; their settings are kept in the configuration file: %1")
                .arg(unaddressable.join(QStringLiteral(", "))));
    // Each device created goes in front of the ones before, so the child order ends as section 0,
    // 1, 2 ...; the window limit minimises from the back of that order, which are the devices
    // created first: they are restored minimised and never build a device window.
    const int minimise = std::max(0, creatable - MaxDeviceWindows);
    int created = 0;
    {
        // Each new window takes the activation from the one before; the limit holds by construction.
        const QScopedValueRollback<bool> arranging(ArrangingWindows, true);
        const TMinimisedTitleHold titles;
        for (const TDeviceSettings& device : devices)
            if (RestoreDevice(device, created < minimise))
                ++created;
        // Each sub-window asks for its layout on a posted request, and each answer recomputes its
        // title bar's regions, which lays its title out several times over. Answered while the
        // titles are still held empty, they cost little; answered later, after every title is in,
        // they were an eighth of a start with a hundred devices.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // The main window is not active yet: when it becomes active, the focus goes to the window in
    // front, not to the first focusable control of the first device created (which would bring
    // that device to the front and rotate the order at every start).
    if (QMdiSubWindow* front = Mdi->currentSubWindow())
        front->setFocus(Qt::OtherFocusReason);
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
        // Nobody is there to answer the new user's dialogs.
        if (Unattended()) {
            ReportUnattended(QStringLiteral("No remembered device to connect and log in \"%1\".")
                                 .arg(QDir::toNativeSeparators(ConfigFile->FileName())));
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
    if (FormCommPara) // serial devices picked by name keep their port numbers
        ConfigFile->AddSerialPortPaths(FormCommPara->PortPaths());
    const TConfigSaveResult result = ConfigFile->Save(options, ConnectionsForSave(), RememberedDevicesForSave(),
        [this](int index) { SaveDeviceSettingsFile(index); });
    if (result != TConfigSaveResult::Failed)
        return true;
    // The program must stay possible to quit even when its folder cannot be written.
    QString text = QStringLiteral("The configuration could not be saved to \"%1\".")
                       .arg(QDir::toNativeSeparators(ConfigFile->FileName()));
    if (!ConfigFile->SaveError().isEmpty())
        text += QLatin1Char('\n') + ConfigFile->SaveError();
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
        && Prompts::Message(PromptIcon::None, QStringLiteral("Confirm"),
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

// Each panel takes a quarter of the bar at a fixed size. The traffic panels change at every
// exchange of the active device; a label whose size may follow its text has the bar and then the
// whole main window laid out again for each new text, where a fixed one only repaints itself.
void TFormOrblink::StatusBarResize()
{
    QStatusBar* bar = statusBar();
    int room = bar->width();
    if (const QLayout* layout = bar->layout()) {
        const QMargins margins = layout->contentsMargins();
        room -= margins.left() + margins.right() + 3 * std::max(0, layout->spacing());
    }
    const int width = std::max(0, room / 4);
    const int height = LabelError->fontMetrics().height() + 2;
    for (int i = 0; i < 3; ++i)
        if (auto* panel = bar->findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(i), Qt::FindDirectChildrenOnly))
            panel->setFixedSize(width, height);
    LabelError->setFixedSize(width, height);
}

bool TFormOrblink::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Mdi && event->type() == QEvent::Resize)
        PaintBackground();
    if (watched == statusBar() && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
        StatusBarResize();
    return QMainWindow::eventFilter(watched, event);
}

void TFormOrblink::PaintBackground()
{
    if (Image1.isNull() || Mdi->size().isEmpty())
        return;
    Mdi->setBackground(QBrush(Image1.scaled(Mdi->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

// ---- Data logging ----

QList<TFormDeviceLogic*> TFormOrblink::DeviceForms() const
{
    // The MDI list, front window first: the summary log chooses its members in this order.
    QList<TFormDeviceLogic*> forms;
    for (QWidget* child : MdiChildForms(true))
        if (TFormDeviceLogic* form = TDeviceFormRef::Of(child).LogicForm())
            forms.append(form);
    return forms;
}

QList<TLoggedForm*> TFormOrblink::LoggedForms() const
{
    QList<TLoggedForm*> forms;
    for (QWidget* child : MdiChildForms(true))
        if (TLoggedForm* form = LoggedFormOf(child))
            forms.append(form);
    return forms;
}

TLogOptions TFormOrblink::LogOptions() const
{
    TLogOptions options;
    options.MonDataStartRow = Options.MonDataStartRow;
    options.ExcelSheetMaxRow = ExcelSheetMaxRow();
    options.InsertEmptyRow = Options.InsertEmptyRow;
    options.AppendEOFLine = Options.AppendEOFLine;
    options.MonSumEnabled = Options.MonSumEnabled;
    // The templates sit in the same program folder as the configuration.
    options.TemplateFolder = ExeFolder + QStringLiteral("TMPL/");
    return options;
}

void TFormOrblink::LoggingStateChanged(bool running)
{
    // Whether a logging connection sends only priority turns changes with this.
    BringSchedulesToNow();
    LoggingRunning = running;
    UpdateActions();
}

void TFormOrblink::UpdateErrorSummary()
{
    Hosts->UpdateErrorSummary();
    Hosts->RefreshErrorSummary();
}

bool TFormOrblink::CheckLoggingCapacity()
{
    if (!Unattended())
        return CheckAllLoggingCapacity();
    // An overloaded connection loses rows (counted as logging failures); the others log in full.
    for (const TFormPModbus* connection : Connections)
        if (!connection->CheckLoggingCapacity())
            ReportUnattended(LoggingCapacityMessage(connection->ConnectionName));
    return true;
}

void TFormOrblink::OperateStartMonitor()
{
    if (LoggingRun)
        LoggingRun->OperateStartMonitor();
}

void TFormOrblink::OperateStopMonitor()
{
    if (!LoggingRun)
        return;
    if (Prompts::Message(PromptIcon::Confirm, QStringLiteral("Confirm"),
            QStringLiteral("Are you sure you want to stop data logging?"), PromptButtons::YesNo)
        == PromptAnswer::Yes)
        LoggingRun->StopDataLogging();
}

void TFormOrblink::StopAtSystemRequest()
{
    if (LoggingRun)
        LoggingRun->StopDataLogging();
    OperateStopComm();
    AppClosing = true;
    // exit, not quit: quit would ask every window to close, and this one asks the user first.
    QCoreApplication::exit(0);
}

void TFormOrblink::RecordReady(std::uintptr_t recordIndex, std::intptr_t form)
{
    if (LoggingRun)
        LoggingRun->HandleRecordReady(recordIndex, form);
}
