// The main window's actions, menus and tool bar, and its window rules.

#include "frmMain.h"

#include "DeviceFormWidget.h"

#include "Clock.h"
#include "ConnectionRegistry.h"
#include "Prompts.h"
#include "ShellOpen.h"
#include "cstMain.h"
#include "frmAbout.h"
#include "frmAdvancedOptionsSettings.h"
#include "frmCalcConst.h"
#include "frmDevice.h"
#include "frmDeviceManager.h"
#include "frmDeviceUI.h"
#include "frmMonitorPara.h"
#include "frmOptions.h"
#include "frmPModbus.h"
#include "frmPortManager.h"
#include "frmSearchDevice.h"
#include "frmTestConnect.h"
#include "glbMain.h"
#include "glbSettingsFileKeys.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <array>

namespace {

// One row of the text size table. Action is the object name under which TFormOrblink::Action finds
// the menu entry, so it has to match the name given to NewAction. The pointers refer to string
// literals, which live as long as the program.
struct TTextSize {
    const char* Action;
    const char* Caption;
    int Points;
};

// The order of the rows carries meaning: a text size index is the row number plus one. Index 4,
// for example, is row 3, "Extra Large 1" with 16 points. CreateActions, TextSizePoints and
// SetTextSize rely on this, and the tool button steps through the sizes in this order.
constexpr std::array<TTextSize, 6> TextSizes { {
    { "SetTextNormal", "Normal", 8 },
    { "SetTextLarge1", "Large 1", 10 },
    { "SetTextLarge2", "Large 2", 12 },
    { "SetTextExtraLarge1", "Extra Large 1", 16 },
    { "SetTextExtraLarge2", "Extra Large 2", 20 },
    { "SetTextExtraLarge3", "Extra Large 3", 24 },
} };

// Captions and pattern lists alternate, separated by bars. Export and import share the string, so
// both dialogs offer the same file types.
const QString DeviceSettingsFilter
    = QStringLiteral("Device Settings file (*.pmt, *.txt)|*.pmt; *.txt|Any file (*.*)|*.*");

// A form placed in the MDI area has its QMdiSubWindow as parent. The result is nullptr for a null
// form and for a form with no such parent, as with a device parked minimised at start, so callers
// test it before use.
QMdiSubWindow* SubWindowOf(QWidget* form)
{
    return form ? qobject_cast<QMdiSubWindow*>(form->parentWidget()) : nullptr;
}

// The sub-windows of the main window's child order: front first.
QList<QMdiSubWindow*> ChildSubWindows()
{
    // Forms without a sub-window are left out. The list can therefore be shorter than
    // MdiChildForms, and a position in one is not a position in the other; WindowCascade works
    // with both and takes a separate limit for each.
    QList<QMdiSubWindow*> subs;
    for (QWidget* form : MdiChildForms())
        if (QMdiSubWindow* sub = SubWindowOf(form))
            subs.append(sub);
    return subs;
}

} // namespace

// The action becomes a direct child of the main window and carries its name as object name, which
// is what Action searches for. Nothing is connected here: the caller attaches the handler, usually
// through bind in CreateActions.
QAction* TFormOrblink::NewAction(
    const QString& name, const QString& caption, const QString& hint, const QKeySequence& shortcut)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setToolTip(hint);
    action->setStatusTip(hint);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

// The search by name is done once per action and its result kept in ActionsByName. The QPointer
// turns null when the action is deleted, and an action that was renamed fails the name test, so in
// both cases the search runs again. A name that matches nothing gives nullptr and is searched for
// at every call.
QAction* TFormOrblink::Action(const QString& name) const
{
    QPointer<QAction>& known = ActionsByName[name];
    if (!known || known->objectName() != name)
        known = findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
    return known;
}

// Builds the actions first, then the menus and the tool bar that share them, and last the deferred
// update. Mdi must already exist, because its signals are connected here. UpdateActions must not
// run before TextSizeMenu and ToolTextSize1 are created, since it uses both without a test.
void TFormOrblink::CreateActions()
{
    // The handler is a pointer to a member function, and a call through it is still virtual: an
    // override of OperateStartComm in a derived window is what the menu entry runs. The enabling
    // is brought up to date as soon as the handler returns, including after a modal dialog it had
    // opened.
    auto bind = [this](QAction* action, auto handler) {
        connect(action, &QAction::triggered, this, [this, handler] {
            (this->*handler)();
            UpdateActions();
        });
        return action;
    };
    QAction* startComm = bind(NewAction(QStringLiteral("OperateStartComm"), QStringLiteral("Connec&t"),
                                  QStringLiteral("Connect"), QKeySequence(Qt::Key_F9)),
        &TFormOrblink::OperateStartComm);
    QAction* stopComm = bind(NewAction(QStringLiteral("OperateStopComm"), QStringLiteral("Di&sconnect"),
                                 QStringLiteral("Disconnect"), QKeySequence(Qt::CTRL | Qt::Key_F2)),
        &TFormOrblink::OperateStopComm);
    QAction* startMonitor = bind(NewAction(QStringLiteral("OperateStartMonitor"), QStringLiteral("Start Data &Logging"),
                                     QStringLiteral("Start Data Logging"), QKeySequence(Qt::Key_F10)),
        &TFormOrblink::OperateStartMonitor);
    QAction* stopMonitor = bind(NewAction(QStringLiteral("OperateStopMonitor"), QStringLiteral("Stop Data Lo&gging"),
                                    QStringLiteral("Stop Data Logging"), QKeySequence(Qt::CTRL | Qt::Key_F3)),
        &TFormOrblink::OperateStopMonitor);
    QAction* addDevice = bind(
        NewAction(QStringLiteral("OperateAddDevice"), QStringLiteral("&Add Device"), QStringLiteral("Add Device")),
        &TFormOrblink::OperateAddDevice);
    QAction* deleteDevice = bind(NewAction(QStringLiteral("OperateDeleteDevice"),
                                     QStringLiteral("&Delete Current Device"), QStringLiteral("Delete Current Device")),
        &TFormOrblink::OperateDeleteDevice);
    QAction* exitAction
        = NewAction(QStringLiteral("OperateExit"), QStringLiteral("E&xit"), QStringLiteral("Quit the application"));
    // Exit takes the same way as the window's own close button, through closeEvent, so the close
    // request is handled there in both cases.
    connect(exitAction, &QAction::triggered, this, &QWidget::close);
    QAction* portManager = bind(NewAction(QStringLiteral("SetPortManager"), QStringLiteral("&Connection Manager..."),
                                    QStringLiteral("Connection Manager")),
        &TFormOrblink::SetPortManager);
    QAction* monitorPara = bind(NewAction(QStringLiteral("SetMonitorPara"), QStringLiteral("Data &Log Settings..."),
                                    QStringLiteral("Data Log Settings"), QKeySequence(Qt::CTRL | Qt::Key_L)),
        &TFormOrblink::SetMonitorPara);
    QAction* options
        = bind(NewAction(QStringLiteral("SetOptions"), QStringLiteral("&Options..."), QStringLiteral("Options")),
            &TFormOrblink::SetOptions);
    QAction* deviceManager = bind(NewAction(QStringLiteral("SetDeviceManager"), QStringLiteral("&Device Manager"),
                                      QStringLiteral("Device Manager"), QKeySequence(Qt::CTRL | Qt::Key_D)),
        &TFormOrblink::SetDeviceManager);
    QAction* meterPara = bind(NewAction(QStringLiteral("SetMeterPara"), QStringLiteral("D&evice Properties..."),
                                  QStringLiteral("Device Properties")),
        &TFormOrblink::SetMeterPara);
    QAction* connSettings = bind(NewAction(QStringLiteral("SetConnSettings"), QStringLiteral("Co&nnection Settings..."),
                                     QStringLiteral("Connection Settings")),
        &TFormOrblink::SetConnSettings);

    auto* sizeGroup = new QActionGroup(this);
    // Checking one size unchecks the others, which is why SetTextSize only has to check the chosen
    // one.
    sizeGroup->setExclusive(true);
    TextSizeMenu = new QMenu(QStringLiteral("&Text Size"), this);
    TextSizeMenu->setObjectName(QStringLiteral("MenuTextSize"));
    for (int i = 0; i < static_cast<int>(TextSizes.size()); ++i) {
        QAction* size = NewAction(QString::fromLatin1(TextSizes[i].Action), QString::fromLatin1(TextSizes[i].Caption),
            QStringLiteral("Set font size to %1").arg(TextSizes[i].Points));
        size->setCheckable(true);
        sizeGroup->addAction(size);
        TextSizeMenu->addAction(size);
        // The loop counts from 0 and the text size index from 1, so the first entry, "Normal",
        // calls SetTextSize(1).
        connect(size, &QAction::triggered, this, [this, i] { SetTextSize(i + 1); });
    }
    // Normal is the size shown as chosen at start, in step with NextTextSizeIndex starting at 2.
    // Setting the check from code does not emit triggered, so no page is refreshed here.
    Action(QStringLiteral("SetTextNormal"))->setChecked(true);

    QAction* exportPara
        = bind(NewAction(QStringLiteral("ToolsExportDevicePara"), QStringLiteral("&Export Device Settings..."),
                   QStringLiteral("Save the Device Settings to a file")),
            &TFormOrblink::ToolsExportDevicePara);
    QAction* importPara
        = bind(NewAction(QStringLiteral("ToolsImportDevicePara"), QStringLiteral("&Import Device Settings..."),
                   QStringLiteral("Load Device Settings from a file")),
            &TFormOrblink::ToolsImportDevicePara);
    QAction* allPara = bind(NewAction(QStringLiteral("ToolsDeviceAllPara"), QStringLiteral("Import and &Update Device"),
                                QStringLiteral("Load and send the Device Settings to Device")),
        &TFormOrblink::ToolsDeviceAllPara);
    QAction* search = bind(NewAction(QStringLiteral("ToolsSearchDevice"), QStringLiteral("&Find Device..."),
                               QStringLiteral("Find Device")),
        &TFormOrblink::ToolsSearchDevice);
    QAction* calcConst
        = bind(NewAction(QStringLiteral("ToolsCalcPulseConst"), QStringLiteral("&Calculate Pulse Constant"),
                   QStringLiteral("Calculate Pulse Constant")),
            &TFormOrblink::ToolsCalcPulseConst);

    QAction* tileH = NewAction(QStringLiteral("WindowTileHorizontal"), QStringLiteral("Tile &Horizontally"),
        QStringLiteral("Tile Horizontal"));
    // Rows one above the other: QMdiArea's tiling arranges a grid, so lay the rows out here.
    connect(tileH, &QAction::triggered, this, [this] {
        QList<QMdiSubWindow*> open;
        for (QMdiSubWindow* sub : Mdi->subWindowList())
            if (!sub->isMinimized())
                open.append(sub);
        // With nothing open there is nothing to lay out, and the division below would be by zero.
        if (open.isEmpty())
            return;
        const QRect area = Mdi->viewport()->rect();
        // Whole pixels per row: three windows in an area 500 high get 166 each, at 0, 166 and 332,
        // and the last two pixels stay free. The minimum of 1 keeps the height valid when the area
        // is lower than the number of windows.
        const int height = std::max(1, area.height() / static_cast<int>(open.size()));
        for (int i = 0; i < open.size(); ++i) {
            // A maximised window has to leave that state first, otherwise the geometry set next
            // would not give it its row.
            open[i]->showNormal();
            open[i]->setGeometry(0, i * height, area.width(), height);
        }
    });
    QAction* tileV = NewAction(
        QStringLiteral("WindowTileVertical"), QStringLiteral("&Tile Vertically"), QStringLiteral("Tile Vertical"));
    connect(tileV, &QAction::triggered, Mdi, &QMdiArea::tileSubWindows);
    QAction* cascade
        = bind(NewAction(QStringLiteral("WindowCascade"), QStringLiteral("&Cascade"), QStringLiteral("Cascade")),
            &TFormOrblink::WindowCascade);
    QAction* minimizeAll = bind(
        NewAction(QStringLiteral("WindowMinimizeAll"), QStringLiteral("Mi&nimize All"), QStringLiteral("Minimize All")),
        &TFormOrblink::WindowMinimizeAll);
    QAction* explorerBar = NewAction(QStringLiteral("WindowExplorerBar"), QStringLiteral("&Explorer Bar"),
        QStringLiteral("Show or hide the explorer bar"));
    // Qt flips the check mark before it emits triggered, so WindowExplorerBarExecute reads the new
    // state from the action.
    explorerBar->setCheckable(true);
    connect(explorerBar, &QAction::triggered, this, &TFormOrblink::WindowExplorerBarExecute);
    QAction* help = bind(NewAction(QStringLiteral("HelpContents"), QStringLiteral("&Help"), QStringLiteral("Help")),
        &TFormOrblink::HelpContents);
    QAction* about
        = bind(NewAction(QStringLiteral("HelpAbout"), QStringLiteral("&About..."), QStringLiteral("About the product")),
            &TFormOrblink::HelpAbout);

    QMenuBar* bar = menuBar();
    QMenu* operation = bar->addMenu(QStringLiteral("&Operation"));
    operation->setObjectName(QStringLiteral("MenuOperation"));
    operation->addActions({ startComm, stopComm });
    operation->addSeparator();
    operation->addActions({ startMonitor, stopMonitor });
    operation->addSeparator();
    operation->addActions({ addDevice, deleteDevice });
    operation->addSeparator();
    operation->addAction(exitAction);
    QMenu* settings = bar->addMenu(QStringLiteral("&Settings"));
    settings->setObjectName(QStringLiteral("MenuSettings"));
    settings->addAction(portManager);
    settings->addSeparator();
    settings->addActions({ monitorPara, options });
    settings->addSeparator();
    settings->addActions({ deviceManager, meterPara, connSettings });
    settings->addSeparator();
    settings->addAction(explorerBar);
    settings->addMenu(TextSizeMenu);
    QMenu* tools = bar->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("MenuTools"));
    tools->addActions({ exportPara, importPara });
    tools->addSeparator();
    tools->addAction(allPara);
    tools->addSeparator();
    tools->addActions({ search, calcConst });
    QMenu* window = bar->addMenu(QStringLiteral("&Window"));
    window->setObjectName(QStringLiteral("MenuWindow"));
    // The list of child windows follows the arrangement actions, rebuilt each time the menu opens.
    connect(window, &QMenu::aboutToShow, this, [this, window, tileH, tileV, cascade, minimizeAll] {
        // Clearing deletes the actions that the menu itself owns, which are the window entries and
        // separators of the last opening. The four arrangement actions belong to the main window,
        // so they survive and can be added again.
        window->clear();
        window->addActions({ tileH, tileV, cascade, minimizeAll });
        // Every child, a device parked minimised at start (no sub-window yet) among them.
        const QList<QWidget*> forms = MdiChildFormsCreated();
        if (!forms.isEmpty())
            window->addSeparator();
        for (int i = 0; i < forms.size(); ++i) {
            QWidget* form = forms[i];
            QMdiSubWindow* sub = SubWindowOf(form);
            // A parked device has no sub-window yet, so its title comes from the form itself.
            const QString title = sub ? sub->windowTitle() : form->windowTitle();
            // The first window becomes "&1" followed by its title, so its number is also its
            // access key. The title is filled in last: a percent sign with a digit inside it is
            // then not taken for a placeholder.
            QAction* item = window->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(title));
            item->setCheckable(true);
            item->setChecked(sub && sub == Mdi->currentSubWindow());
            // The entry stays in the menu until the next opening, and the form can be deleted
            // before that. The QPointer is then null and the entry does nothing. A parked device
            // is brought back by RestoreParkedDevice, and when that answers true no further step
            // is needed.
            connect(item, &QAction::triggered, this, [this, form = QPointer<QWidget>(form)] {
                if (!form || RestoreParkedDevice(form))
                    return;
                QMdiSubWindow* sub = SubWindowOf(form);
                if (!sub)
                    return;
                if (sub->isMinimized())
                    sub->showNormal();
                Mdi->setActiveSubWindow(sub);
            });
        }
    });
    // Gives the menu its contents before the first opening; from then on aboutToShow rebuilds it.
    window->addActions({ tileH, tileV, cascade, minimizeAll });
    QMenu* helpMenu = bar->addMenu(QStringLiteral("&Help"));
    helpMenu->setObjectName(QStringLiteral("MenuHelp"));
    helpMenu->addAction(help);
    helpMenu->addSeparator();
    helpMenu->addAction(about);
    // The update is run directly here and not through RequestActionUpdate, so that the entries
    // already have their right state when the menu appears.
    for (QMenu* menu : { operation, settings, tools, window, helpMenu })
        connect(menu, &QMenu::aboutToShow, this, &TFormOrblink::UpdateActions);

    ToolTextSize1 = new QToolButton(this);
    ToolTextSize1->setObjectName(QStringLiteral("ToolTextSize1"));
    ToolTextSize1->setText(QStringLiteral("&Text Size"));
    ToolTextSize1->setToolTip(QStringLiteral("Set Text Size"));
    ToolTextSize1->setMenu(TextSizeMenu);
    // The button has two parts: a click on its face emits clicked and goes to the next size, while
    // the arrow beside it opens the menu with all sizes.
    ToolTextSize1->setPopupMode(QToolButton::MenuButtonPopup);
    connect(ToolTextSize1, &QToolButton::clicked, this, &TFormOrblink::ToolTextSize1Click);

    QToolBar* toolBar = addToolBar(QStringLiteral("ToolBar"));
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setMovable(false);
    toolBar->addActions({ startComm, stopComm });
    toolBar->addSeparator();
    toolBar->addActions({ startMonitor, stopMonitor });
    toolBar->addSeparator();
    toolBar->addActions({ addDevice, deleteDevice });
    toolBar->addSeparator();
    toolBar->addActions({ portManager, monitorPara, options });
    toolBar->addSeparator();
    toolBar->addActions({ deviceManager, meterPara, connSettings });
    toolBar->addSeparator();
    toolBar->addActions({ tileH, tileV, cascade, minimizeAll });
    toolBar->addSeparator();
    toolBar->addAction(explorerBar);
    toolBar->addWidget(ToolTextSize1);
    toolBar->addSeparator();
    toolBar->addActions({ help, about });

    // The actions' enabling follows what changes it: every command (after its own slot, so also
    // after the dialog it opened), a connection starting, stopping or gaining or losing a device
    // (through the scheduler host), the logging run, and the device windows coming and going. A
    // timer scanning every form each quarter second cost more than the polling it watched.
    ActionUpdateTimer = new QTimer(this);
    ActionUpdateTimer->setObjectName(QStringLiteral("ActionUpdateTimer"));
    ActionUpdateTimer->setSingleShot(true);
    ActionUpdateTimer->setInterval(0);
    connect(ActionUpdateTimer, &QTimer::timeout, this, &TFormOrblink::UpdateActions);
    // This reaches the actions that exist now. The connection made by bind is older, and Qt calls
    // slots in the order of connection, so the command runs before the update is requested.
    // Entries that the Window menu creates later are not connected here; a change of the active
    // window is reported by the area's signal below.
    for (QAction* action : findChildren<QAction*>())
        connect(action, &QAction::triggered, this, &TFormOrblink::RequestActionUpdate);
    connect(Mdi, &QMdiArea::subWindowActivated, this, &TFormOrblink::RequestActionUpdate);
    UpdateActions();
}

// Asking several times within one handler starts the timer once, so UpdateActions runs once when
// the event loop is reached again. The test for nullptr covers requests that come before
// CreateActions has made the timer.
void TFormOrblink::RequestActionUpdate()
{
    if (ActionUpdateTimer && !ActionUpdateTimer->isActive())
        ActionUpdateTimer->start();
}

// Works out the state of the commands from the status hooks at the moment of the call and keeps
// nothing in between. The hooks are virtual, so a derived window's answers count. It has to follow
// CreateActions, because the text size menu and button are used without a test.
void TFormOrblink::UpdateActions()
{
    const int children = DeviceWindowCount();
    const bool running = AnyConnectionRunning();
    const bool hasDevices = AnyConnectionHasDevices();
    auto enable = [this](const char* name, bool on) {
        if (QAction* action = Action(QString::fromLatin1(name)))
            action->setEnabled(on);
    };
    // Connect and Disconnect exclude each other: with devices and nothing running only Connect is
    // enabled, with something running only Disconnect, and without a device neither.
    enable("OperateStartComm", hasDevices && !running);
    enable("OperateStopComm", hasDevices && running);
    enable("OperateStartMonitor", StartMonitorEnabled());
    enable("OperateStopMonitor", StopMonitorEnabled());
    // Devices can be added or deleted only while no connection is running. Adding also needs a
    // connection to attach to and room below MaxConfigDevices: at exactly that number of windows
    // the command is already disabled.
    enable("OperateAddDevice", HasConnections() && !running && children < MaxConfigDevices);
    enable("OperateDeleteDevice", children > 0 && !running);
    enable("SetMonitorPara", children > 0);
    enable("SetDeviceManager", children > 0);
    enable("SetMeterPara", children > 0);
    enable("SetConnSettings", HasConnections());
    enable("ToolsExportDevicePara", children > 0);
    enable("ToolsImportDevicePara", children > 0);
    // Unlike export and import, this command sends to the device, so it needs a connection that is
    // polling and not just an open device window.
    enable("ToolsDeviceAllPara", AnyConnectionPolling());
    for (const char* name :
        { "WindowTileHorizontal", "WindowTileVertical", "WindowCascade", "WindowMinimizeAll", "WindowExplorerBar" })
        enable(name, children > 0);
    TextSizeMenu->setEnabled(children > 0);
    ToolTextSize1->setEnabled(children > 0);
}

QWidget* TFormOrblink::ActiveDeviceForm() const
{
    // The current sub-window stays known while the main window itself is not the active window.
    QMdiSubWindow* sub = Mdi->currentSubWindow();
    return sub ? sub->widget() : nullptr;
}

// ---- Connections ----

void TFormOrblink::OperateStartComm()
{
    // Runs in three passes: check the addresses, test the connections not yet tested, then start
    // polling. With a person present, one duplicate address ends the whole request before anything
    // starts. Unattended, only the connection concerned is left out: if A is in order and B has
    // duplicates, A starts and B stays idle.
    const bool unattended = Unattended();
    QList<const TFormPModbus*> refused;
    for (const TFormPModbus* connection : Connections) {
        if (!connection->CheckUniqueAddresses()) {
            const QString text
                = QStringLiteral("Device address in '%1' does not allow duplicates").arg(connection->ConnectionName);
            if (!unattended) {
                Prompts::Message(PromptIcon::Error, QStringLiteral("Error"), text);
                return;
            }
            // Its replies could reach the wrong device: that connection stays idle, the others start.
            ReportUnattended(text);
            refused.append(connection);
        }
    }
    // There is no Connection Manager until FormCreate has run; the test is then skipped and
    // polling starts directly.
    if (FormPortManager) {
        if (unattended) {
            // A host that refused stays open without a connection and is tried again at every request.
            for (const QString& text : FormPortManager->TestUntestedConnections())
                ReportUnattended(text);
        } else {
            TFormTestConnnetion test(*FormPortManager, this);
            // The dialog is shown only when something is left to test; with Tested and Total both
            // 2 it is passed over. Any result other than Accepted gives up the request before the
            // first connection is started.
            if (test.Tested < test.Total && Prompts::ShowModal(test) != QDialog::Accepted)
                return;
        }
    }
    // The loop walks a copy of the list, so that it stays valid if Connections changes while a
    // connection is being started. OperateStopComm does the same.
    for (TFormPModbus* connection : QList<TFormPModbus*>(Connections))
        if (!refused.contains(connection))
            connection->StartPolling();
}

// The panel is looked up by its object name; when there is none, the text still goes out through
// qWarning with the time in front. The tooltip repeats the text for the case that the panel is too
// narrow to show it whole. The text is shown as given, so callers reduce it to one line first.
void TFormOrblink::ReportUnattended(const QString& text)
{
    if (auto* panel = statusBar()->findChild<QLabel*>(QStringLiteral("StatusPanel0"))) {
        panel->setText(text);
        panel->setToolTip(text);
    }
    qWarning().noquote() << Clock::Current().Now().toString(Qt::ISODate) << text;
}

void TFormOrblink::ReportLoggingError(const QString& text)
{
    // The status panel has one line, and simplified turns line breaks and runs of blanks into
    // single spaces: "Disk full" and "Stopped" on two lines become "Disk full Stopped".
    if (Unattended())
        ReportUnattended(text.simplified());
    else
        TLoggingHost::ReportLoggingError(text);
}

void TFormOrblink::ReportLoggingNotice(const QString& text)
{
    if (Unattended())
        ReportUnattended(text.simplified());
    else
        TLoggingHost::ReportLoggingNotice(text);
}

void TFormOrblink::ReportLogWriteFailure(const QString& text)
{
    // Neither branch opens a box, so a failed write does not hold up the program until somebody
    // answers. With a person present the panel gets the text on one line and the tooltip keeps its
    // line breaks.
    if (Unattended()) {
        ReportUnattended(text.simplified());
    } else if (auto* panel = statusBar()->findChild<QLabel*>(QStringLiteral("StatusPanel0"))) {
        panel->setText(text.simplified());
        panel->setToolTip(text);
    }
}

void TFormOrblink::OperateStopComm()
{
    // While logging runs, the request is refused and the connections go on. A caller that has to
    // disconnect must therefore stop logging first.
    if (LoggingRunning) {
        Prompts::Message(PromptIcon::Information, QStringLiteral("Prompt"),
            QStringLiteral("Please stop data logging before disconnecting."));
        return;
    }
    for (TFormPModbus* connection : QList<TFormPModbus*>(Connections))
        connection->StopPolling();
}

void TFormOrblink::SetPortManager()
{
    if (FormPortManager)
        Prompts::ShowModal(*FormPortManager);
}

void TFormOrblink::SetConnSettings()
{
    if (!FormPortManager)
        return;
    // Preselects the connection of the active device in the Manager by comparing names. Without an
    // active device, or when no entry has that name, the selection stays as it was.
    const TDeviceFormRef ref = TDeviceFormRef::Of(ActiveDeviceForm());
    if (const TDeviceConnection* connection = ref.Connection()) {
        for (int i = 0; i < FormPortManager->EntryCount(); ++i) {
            if (FormPortManager->EntryName(i) == connection->Name()) {
                FormPortManager->SelectEntry(i);
                break;
            }
        }
        // The buttons are brought in line with the new selection before the state of ButtonEdit is
        // read below; otherwise that state could belong to the entry selected before.
        FormPortManager->UpdateConnectionButtons();
    }
    if (FormPortManager->ButtonEdit->isEnabled())
        FormPortManager->ButtonEditClick();
}

// ---- Devices ----

void TFormOrblink::OperateAddDevice()
{
    TFormDevice dialog(this);
    Prompts::ShowModal(dialog);
}

void TFormOrblink::OperateDeleteDevice()
{
    // The order is: confirm, detach the device from its connection, take the window out of the
    // area, then recount. Detaching comes first so that the connection no longer refers to the
    // device when its form is freed.
    QWidget* form = ActiveDeviceForm();
    QMdiSubWindow* sub = SubWindowOf(form);
    if (!sub)
        return;
    if (Prompts::Message(PromptIcon::Confirm, QStringLiteral("Confirm"),
            QStringLiteral("Are you sure you want to delete the device window '%1'?").arg(sub->windowTitle()),
            PromptButtons::YesNo)
        != PromptAnswer::Yes)
        return;
    const TDeviceFormRef ref = TDeviceFormRef::Of(form);
    if (TDeviceConnection* connection = ref.Connection())
        if (TConnectionRegistry* registry = TConnectionRegistry::Current())
            registry->DetachDevice(*connection, *ref.Device());
    // Gone from the list at once; freed once this handler has returned.
    sub->hide();
    // The area gives up its ownership here and the sub-window is left without a parent. The
    // deleteLater that follows is therefore what frees it, together with the form inside.
    Mdi->removeSubWindow(sub);
    sub->deleteLater();
    // The device is gone from the area by now, so the error totals have to be worked out again
    // without it.
    if (TDeviceHost* host = TDeviceHost::Current())
        host->UpdateErrorSummary();
}

void TFormOrblink::SetDeviceManager()
{
    TFormDeviceManager manager(this);
    // The closing dialog hands the focus back to the window that had it before it: the chosen
    // device comes forward once more when the dialog is gone, and keeps the focus.
    if (Prompts::ShowModal(manager) == QDialog::Accepted)
        TFormDeviceManager::BringForward(manager.SelectedForm());
}

void TFormOrblink::SetMeterPara()
{
    QWidget* form = ActiveDeviceForm();
    if (!TDeviceFormRef::Of(form).IsDevice())
        return;
    // The dialog that OperateAddDevice opens without a form is given the active device here, so it
    // works on that one.
    TFormDevice dialog(this, form);
    Prompts::ShowModal(dialog);
}

void TFormOrblink::ToolsExportDevicePara()
{
    // The device is chosen before the dialogs open, so the export is for the one that was active
    // when the command was given.
    const TDeviceFormRef form = TDeviceFormRef::Of(ActiveDeviceForm());
    if (!form.IsDevice())
        return;
    if (Prompts::Message(PromptIcon::Confirm, QStringLiteral("Confirm"),
            QStringLiteral("Please make sure you have read and checked each device settings page. Otherwise, the "
                           "export is only part of the device settings. \r\nAre you sure you want to continue?"),
            PromptButtons::YesNo)
        != PromptAnswer::Yes)
        return;
    FileDialogOptions options;
    options.Caption = QStringLiteral("Export Device Settings");
    options.Filter = DeviceSettingsFilter;
    options.DefaultExt = QStringLiteral("pmt");
    options.OverwritePrompt = true;
    // The caption up to its first ")", without characters a file name may not hold.
    options.FileName = QFileInfo(DeviceSettingsFileName(form.Form()->windowTitle())).fileName();
    const FileChoice choice = Prompts::SaveFile(options);
    if (choice.Accepted())
        form.ExportSettingsFile(choice.FileName, true);
}

void TFormOrblink::ToolsImportDevicePara()
{
    const TDeviceFormRef form = TDeviceFormRef::Of(ActiveDeviceForm());
    // Cleared before the first return, so that a name left by an earlier import cannot pass for
    // this one. After a cancelled dialog, a failed load or a call without a device it is empty,
    // and ToolsDeviceAllPara stops there.
    ImportFileName.clear();
    if (!form.IsDevice())
        return;
    FileDialogOptions options;
    options.Caption = QStringLiteral("Import Device Settings");
    options.Filter = DeviceSettingsFilter;
    options.DefaultExt = QStringLiteral("pmt");
    options.FileMustExist = true;
    const FileChoice choice = Prompts::OpenFile(options);
    if (!choice.Accepted())
        return;
    // Filled by the import with what it did not find in the file. The import still counts as done
    // then, but the closing message carries a warning icon and is built from this list.
    QStringList missing;
    if (!form.ImportSettingsFile(choice.FileName, &missing))
        return;
    // Only an import that loaded the file may be followed by sending it (Import and Update Device).
    ImportFileName = choice.FileName;
    Prompts::Message(missing.isEmpty() ? PromptIcon::None : PromptIcon::Warning, QStringLiteral("Prompt"),
        SettingsLoadedText(missing));
}

void TFormOrblink::ToolsDeviceAllPara()
{
    // Held by a QPointer because the import and the question run their own event loops, during
    // which the form can be deleted.
    QPointer<QWidget> form = ActiveDeviceForm();
    if (!TDeviceFormRef::Of(form).IsDevice())
        return;
    ToolsImportDevicePara();
    // An empty name means that the import was cancelled or failed, so there are no newly loaded
    // settings to send.
    if (ImportFileName.isEmpty())
        return;
    if (Prompts::Message(PromptIcon::Confirm, QStringLiteral("Confirm"),
            QStringLiteral("Are you sure you want to send the parameters of all pages to the device?"),
            PromptButtons::YesNo)
        != PromptAnswer::Yes)
        return;
    // The form may have gone while a question was open.
    TDeviceFormRef::Of(form.data()).SendAllSettings();
}

// ---- Dialogs and tools ----

bool TFormOrblink::EditPulseInputLists(QWidget* owner)
{
    // Kind 0: the pulse-input categories and units; OK writes them into the options.
    const std::unique_ptr<TFormAdvancedOptionsSettings> dialog
        = TFormAdvancedOptionsSettings::CreateWithKind(owner, 0, Options);
    // True stands for OK alone. The caller then finds the edited lists through
    // PulseInputCategories and PulseInputUnits, which read Options.
    return Prompts::ShowModal(*dialog) == QDialog::Accepted;
}

bool TFormOrblink::EditAnalogInputLists(QWidget* owner)
{
    // Kind 1: the analog-input categories and units.
    const std::unique_ptr<TFormAdvancedOptionsSettings> dialog
        = TFormAdvancedOptionsSettings::CreateWithKind(owner, 1, Options);
    return Prompts::ShowModal(*dialog) == QDialog::Accepted;
}

void TFormOrblink::SetOptions()
{
    // The dialog does not set the window limit itself but calls back into ApplyWindowLimit, so
    // that a lower limit also minimises the windows that are now too many. The callback's
    // reference to the main window holds, because the dialog ends within this method.
    TFormOptions dialog(
        Options, LoggingRunning, [this](int count) { ApplyWindowLimit(count); }, this);
    Prompts::ShowModal(dialog);
}

void TFormOrblink::SetMonitorPara()
{
    // Filled anew from Options at every opening, so changes made in the Options dialog since the
    // last time are taken over. The row limit comes from ExcelSheetMaxRow and not from an option.
    TMonitorParaHost host;
    host.LoggingRunning = LoggingRunning;
    host.Monitoring.MonDataStartRow = Options.MonDataStartRow;
    host.Monitoring.ExcelSheetMaxRow = ExcelSheetMaxRow();
    host.Monitoring.InsertEmptyRow = Options.InsertEmptyRow;
    host.Monitoring.AppendEOFLine = Options.AppendEOFLine;
    TFormMonitorPara::Execute(this, LoggedForms(), host);
}

void TFormOrblink::ToolsSearchDevice()
{
    TFormSearchDevice dialog(this);
    Prompts::ShowModal(dialog);
}

void TFormOrblink::ToolsCalcPulseConst()
{
    // The calculator is a single window that is created hidden and shown again on request; it is
    // nullptr until its creation step has run. It is not modal and may already be open behind
    // another window, hence the raise.
    if (!FormCalcConst)
        return;
    FormCalcConst->show();
    FormCalcConst->raise();
}

void TFormOrblink::HelpContents()
{
    if (ShellOpen::OpenFile(HelpFileName))
        return;
    // Without a PDF reader the guide is still there: say where, so it can be opened some other way.
    const QString path = QDir::toNativeSeparators(QFileInfo(HelpFileName).absoluteFilePath());
    // The text is translated first and the path put in place of "%s" afterwards, so a translation
    // can have the path wherever its sentence needs it.
    Prompts::Message(PromptIcon::Information, QCoreApplication::translate("cstMain", cstMain::SCaptionPrompt),
        QCoreApplication::translate("cstMain", cstMain::SCannotOpenHelp).replace(QLatin1String("%s"), path));
}

void TFormOrblink::HelpAbout()
{
    TFormAbout about(this);
    Prompts::ShowModal(about);
}

// ---- Text size ----

int TFormOrblink::TextSizePoints(int index)
{
    // Zero is the answer for "no such size" and is what SetTextSize tests before it touches the
    // table. Index 3 gives row 2 and so 12 points; 0 and 7 both give 0.
    if (index < 1 || index > static_cast<int>(TextSizes.size()))
        return 0;
    return TextSizes[static_cast<std::size_t>(index - 1)].Points;
}

void TFormOrblink::SetTextSize(int index)
{
    if (TextSizePoints(index) == 0)
        return;
    // Needed when the size comes from the tool button and not from the menu. Checking the action
    // from code emits no triggered signal, so this method is not entered again.
    if (QAction* action = Action(QString::fromLatin1(TextSizes[static_cast<std::size_t>(index - 1)].Action)))
        action->setChecked(true);
    TextSizeIndex = index;
    // The next size wraps round at the end: after 2 comes 3, and after 6 comes 6 % 6 + 1 = 1.
    // TextSizeIndex has to be set before the pages are refreshed below, since they are scaled by
    // it.
    NextTextSizeIndex = index % static_cast<int>(TextSizes.size()) + 1;
    RefreshAllPages();
}

void TFormOrblink::ToolTextSize1Click()
{
    SetTextSize(NextTextSizeIndex);
}

void TFormOrblink::ApplyTextSize(QWidget* control) const
{
    ::ApplyTextSize(control, TextSizeIndex);
}

void TFormOrblink::RefreshAllPages()
{
    // The two kinds of device form are handled separately. A TFormDeviceLogic without a
    // DeviceWindow is passed over: the window rule frees that window while the form is minimised,
    // so there is no page to show.
    for (QWidget* window : MdiChildForms(true)) {
        if (auto* separate = TDeviceFormWidget::DeviceOf<TSeparateDeviceForm>(window))
            separate->RefreshPage();
        auto* form = TDeviceFormWidget::DeviceOf<TFormDeviceLogic>(window);
        if (!form || !form->DeviceWindow)
            continue;
        if (auto* ui = dynamic_cast<TFormDeviceUI*>(form->DeviceWindow))
            ui->PageControlIndexChange();
    }
}

// ---- Window rules ----

void TFormOrblink::ApplyWindowCountLimit(QWidget* form)
{
    // The program is arranging the windows itself (start-up, Options): it applies the rule after.
    if (ArrangingWindows)
        return;
    // Counts the open windows, the given form's among them, and minimises that form if there are
    // too many: with a limit of 3 and a fourth window just opened, the fourth goes. With nullptr
    // this part is skipped and only the freeing below is done.
    if (QMdiSubWindow* sub = SubWindowOf(form)) {
        int open = 0;
        for (QMdiSubWindow* child : Mdi->subWindowList())
            if (!child->isMinimized())
                ++open;
        if (open > MaxDeviceWindows) {
            // Minimising makes the area activate another window and so changes the child order; it
            // is recorded before and put back after.
            const QList<QWidget*> order = MdiChildForms();
            sub->showMinimized();
            SetMdiChildOrder(order);
        }
    }
    // Goes over all minimised windows, however they came to be minimised, and not only the one
    // above. Forms whose window was freed earlier are therefore visited again at each call.
    for (QMdiSubWindow* child : Mdi->subWindowList()) {
        if (!child->isMinimized())
            continue;
        if (auto* logic = TDeviceFormWidget::DeviceOf<TFormDeviceLogic>(child->widget()))
            logic->FreeDeviceWindow();
        else if (auto* separate = TDeviceFormWidget::DeviceOf<TSeparateDeviceForm>(child->widget()))
            separate->FreeDeviceFrame();
    }
}

void TFormOrblink::ApplyWindowLimit(int count)
{
    MaxDeviceWindows = count;
    // The windows furthest down the child order are minimised first.
    const QList<QMdiSubWindow*> subs = ChildSubWindows();
    int open = static_cast<int>(
        std::count_if(subs.cbegin(), subs.cend(), [](QMdiSubWindow* s) { return !s->isMinimized(); }));
    // Even when nothing has to be minimised, the rule is run once to free the device windows of
    // forms that are already icons.
    if (open <= count) {
        ApplyWindowCountLimit(nullptr);
        return;
    }
    QList<QMdiSubWindow*> minimise;
    // With five windows open and a new limit of 3, the two open ones furthest back are collected.
    // The count goes down as they are chosen; they are minimised together afterwards, so the order
    // does not shift during the search.
    for (auto it = subs.crbegin(); it != subs.crend() && open > count; ++it) {
        if (!(*it)->isMinimized()) {
            minimise << *it;
            --open;
        }
    }
    MinimiseKeepingFront(minimise);
}

// Remembers the front window, its maximised state, the child order and the area's option,
// minimises the given windows, and then puts all of these back. If the front window is itself
// among them, it is not activated again.
void TFormOrblink::MinimiseKeepingFront(const QList<QMdiSubWindow*>& subs)
{
    // Minimising a window behind a maximised one makes the area activate and maximise it, and the
    // window rule would then minimise the front one instead: the front window stays as it was.
    QMdiSubWindow* front = Mdi->currentSubWindow();
    const bool frontMaximised = front && front->isMaximized();
    const bool dontMaximise = Mdi->testOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    Mdi->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
    // Minimising emits activation signals. While this is set, ApplyWindowCountLimit returns at
    // once and SubWindowActivated schedules no further minimising, so neither interferes halfway
    // through.
    ArrangingWindows = true;
    const QList<QWidget*> order = MdiChildForms();
    for (QMdiSubWindow* sub : subs)
        sub->showMinimized();
    if (front && !front->isMinimized()) {
        Mdi->setActiveSubWindow(front);
        if (frontMaximised)
            front->showMaximized();
        // The focus would otherwise come back to a window minimised here, which the area would
        // then activate again when the main window is active again.
        front->setFocus(Qt::OtherFocusReason);
    }
    // The area activates what it minimises: the user's order stays.
    SetMdiChildOrder(order);
    // Has to be cleared before the call at the end, which would otherwise return without freeing
    // the windows just minimised.
    ArrangingWindows = false;
    Mdi->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, dontMaximise);
    ApplyWindowCountLimit(nullptr);
}

void TFormOrblink::SubWindowActivated(QMdiSubWindow* sub)
{
    // A device window freed while its form was minimised is built again when the form comes back.
    if (!sub || sub->isMinimized())
        return;
    // An icon activated while the front window is maximised is restored by the area only after the
    // window it took the activation from was counted (a double click on an icon likewise): once the
    // activation is over, the window left goes as the rule says.
    if (!ArrangingWindows)
        QTimer::singleShot(0, this, [this, active = QPointer<QMdiSubWindow>(sub)] {
            // Between the activation and this tick the window can have been deleted, minimised or
            // left again, so the conditions are tested anew and the step is dropped if one no
            // longer holds.
            if (!active || active->isMinimized() || ArrangingWindows || Mdi->currentSubWindow() != active)
                return;
            const QList<QMdiSubWindow*> subs = Mdi->subWindowList();
            if (std::count_if(subs.cbegin(), subs.cend(), [](QMdiSubWindow* s) { return !s->isMinimized(); })
                <= MaxDeviceWindows)
                return;
            // The child order has the front window first, so the first open window other than the
            // active one is the one just left. With a limit of 3 and A, B, C, D open in that
            // order, B is minimised. One is enough, as one activation brings back one window.
            for (QWidget* form : MdiChildForms()) {
                QMdiSubWindow* left = SubWindowOf(form);
                if (left && left != active && !left->isMinimized()) {
                    MinimiseKeepingFront({ left });
                    break;
                }
            }
        });
    // The counterpart of the freeing in ApplyWindowCountLimit. An existing DeviceWindow is kept,
    // so switching between open windows does not build it again.
    if (auto* logic = TDeviceFormWidget::DeviceOf<TFormDeviceLogic>(sub->widget()); logic && !logic->DeviceWindow)
        logic->CreateDeviceWindowFrame();
    else if (auto* separate = TDeviceFormWidget::DeviceOf<TSeparateDeviceForm>(sub->widget()))
        separate->CreateDeviceFrame();
}

void TFormOrblink::WindowCascade()
{
    // Devices parked minimised at start among the first ones come back as the icons do.
    {
        const QList<QWidget*> forms = MdiChildForms();
        const QList<QMdiSubWindow*> subs = ChildSubWindows();
        // Parked devices have no sub-window and so are not in this count. With a limit of 4 and
        // two windows open, at most two parked devices are restored.
        int open = static_cast<int>(
            std::count_if(subs.cbegin(), subs.cend(), [](QMdiSubWindow* s) { return !s->isMinimized(); }));
        const int limit = std::min(MaxDeviceWindows, static_cast<int>(forms.size()));
        // Keeps the window rule from minimising devices while they are being restored. The earlier
        // value comes back at the end of this block, so the part below runs under the normal rule.
        const QScopedValueRollback<bool> arranging(ArrangingWindows, true);
        for (int j = 0; j < limit && open < limit; ++j) {
            if (IsParkedDevice(forms[j]) && RestoreParkedDevice(forms[j]))
                ++open;
        }
        SetMdiChildOrder(forms);
    }
    // Taken again because the devices restored above now have sub-windows, which the earlier list
    // did not contain.
    const QList<QMdiSubWindow*> subs = ChildSubWindows();
    int open = static_cast<int>(
        std::count_if(subs.cbegin(), subs.cend(), [](QMdiSubWindow* s) { return !s->isMinimized(); }));
    const int limit = std::min(MaxDeviceWindows, static_cast<int>(subs.size()));
    for (int j = 0; j < limit; ++j) {
        // Only the first places of the child order are looked at, so icons further back stay
        // icons. With a limit of 3 and the order open, icon, icon, open, the first icon is
        // restored and the second stays, because three are open by then.
        if (subs[j]->isMinimized() && open < limit) {
            subs[j]->showNormal();
            ++open;
            // Showing a window does not necessarily activate it, so the device window that was
            // freed with the icon is built by a direct call.
            SubWindowActivated(subs[j]);
        }
    }
    Mdi->cascadeSubWindows();
}

void TFormOrblink::WindowMinimizeAll()
{
    // The list is a copy, so the changes of order that minimising brings do not disturb the loop.
    // It runs from back to front, which leaves the front window until last.
    const QList<QMdiSubWindow*> subs = ChildSubWindows();
    for (auto it = subs.crbegin(); it != subs.crend(); ++it)
        (*it)->showMinimized();
    // Nothing is open any more, so this call only frees the device windows behind the icons.
    ApplyWindowCountLimit(nullptr);
}

void TFormOrblink::WindowExplorerBarExecute()
{
    // The action was already toggled by the click, so this is the state wanted now. It is applied
    // to all device windows that exist; a form whose DeviceWindow was freed is passed over.
    const bool show = Action(QStringLiteral("WindowExplorerBar"))->isChecked();
    for (QWidget* window : MdiChildForms(true)) {
        if (auto* separate = TDeviceFormWidget::DeviceOf<TSeparateDeviceForm>(window))
            separate->SetTreePanelVisible(show);
        auto* form = TDeviceFormWidget::DeviceOf<TFormDeviceLogic>(window);
        if (!form || !form->DeviceWindow)
            continue;
        if (auto* ui = dynamic_cast<TFormDeviceUI*>(form->DeviceWindow))
            ui->ShowExplorerBar(show);
    }
}
