/*
 * Gives the actions of a main window their icons, looking each action up by its object name in a
 * fixed table. The icon theme is settled first, since the later lookups by icon name ask the theme
 * current at that moment. For each action found, the table's theme names are tried in order, and
 * the widget style supplies a standard picture when none of them exists. The tool bar and its
 * text-size button are then switched to icons without text.
 */
#include "ActionIcons.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QMainWindow>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace {

// One row of the table: which action, which theme icons to try, and the style's picture to use
// when the theme has none of them. Unused places in ThemeNames hold nullptr, which the search
// skips.
struct TActionIcon {
    const char* Action;
    const char* ThemeNames[3]; // first found wins
    QStyle::StandardPixmap Fallback;
};

// The first column must equal the action's object name exactly; a row that matches no action is
// passed over silently, so a renamed action simply gets no icon from here.
const TActionIcon ActionIcons[] = {
    { "OperateStartComm", { "network-transmit-receive", "media-playback-start", nullptr }, QStyle::SP_MediaPlay },
    { "OperateStopComm", { "network-offline", "media-playback-stop", nullptr }, QStyle::SP_MediaStop },
    { "OperateStartMonitor", { "media-record", "document-save", nullptr }, QStyle::SP_DialogSaveButton },
    { "OperateStopMonitor", { "process-stop", "media-playback-pause", nullptr }, QStyle::SP_BrowserStop },
    { "OperateAddDevice", { "list-add", "document-new", nullptr }, QStyle::SP_FileDialogNewFolder },
    { "OperateDeleteDevice", { "list-remove", "edit-delete", nullptr }, QStyle::SP_TrashIcon },
    { "OperateExit", { "application-exit", "window-close", nullptr }, QStyle::SP_DialogCloseButton },
    { "SetPortManager", { "network-wired", "network-workgroup", nullptr }, QStyle::SP_DriveNetIcon },
    { "SetMonitorPara", { "x-office-spreadsheet", "document-properties", nullptr }, QStyle::SP_FileDialogDetailedView },
    { "SetOptions", { "preferences-system", "preferences-other", nullptr }, QStyle::SP_FileDialogInfoView },
    { "SetDeviceManager", { "computer", "utilities-system-monitor", nullptr }, QStyle::SP_ComputerIcon },
    { "SetMeterPara", { "document-properties", "document-edit", nullptr }, QStyle::SP_FileDialogContentsView },
    { "SetConnSettings", { "preferences-system-network", "network-idle", "network-wired" }, QStyle::SP_DriveNetIcon },
    { "ToolsExportDevicePara", { "document-save-as", "document-save", nullptr }, QStyle::SP_DialogSaveButton },
    { "ToolsImportDevicePara", { "document-open", nullptr, nullptr }, QStyle::SP_DialogOpenButton },
    { "ToolsDeviceAllPara", { "document-send", "mail-send", "go-up" }, QStyle::SP_ArrowUp },
    { "ToolsSearchDevice", { "edit-find", "system-search", nullptr }, QStyle::SP_FileDialogContentsView },
    { "ToolsCalcPulseConst", { "accessories-calculator", nullptr, nullptr }, QStyle::SP_DialogApplyButton },
    { "WindowTileHorizontal", { "view-dual", "view-split-top-bottom", nullptr },
        QStyle::SP_ToolBarVerticalExtensionButton },
    { "WindowTileVertical", { "view-split-left-right", "view-grid", nullptr },
        QStyle::SP_ToolBarHorizontalExtensionButton },
    { "WindowCascade", { "window-new", "view-restore", nullptr }, QStyle::SP_TitleBarNormalButton },
    { "WindowMinimizeAll", { "window-minimize", "go-bottom", nullptr }, QStyle::SP_TitleBarMinButton },
    { "WindowExplorerBar", { "view-sidetree", "sidebar-show", "view-list-tree" }, QStyle::SP_FileDialogListView },
    { "HelpContents", { "help-browser", "help-contents", "help-faq" }, QStyle::SP_DialogHelpButton },
    { "HelpAbout", { "help-about", "dialog-information", nullptr }, QStyle::SP_MessageBoxInformation },
};

// Without a desktop (a bare X server, a kiosk) Qt knows no theme: take one that is installed.
void ChooseIconTheme()
{
    // "hicolor" is the base theme that others fall back on, so having only that name counts as
    // having no theme. Any other name is the desktop's choice and is kept.
    if (!QIcon::themeName().isEmpty() && QIcon::themeName() != QLatin1String("hicolor"))
        return;
    // The search path is the outer loop, so its order outranks the order of themes: Tango in the
    // first path is taken before Adwaita in the second. If nothing is found the theme name stays
    // as it was, and the style's pictures fill the gaps.
    for (const QString& path : QIcon::themeSearchPaths())
        for (const char* theme : { "Adwaita", "breeze", "oxygen", "Tango" })
            if (QDir(path + QLatin1Char('/') + QLatin1String(theme)).exists(QStringLiteral("index.theme"))) {
                QIcon::setThemeName(QLatin1String(theme));
                return;
            }
}

} // namespace

void ApplyActionIcons(QMainWindow& window)
{
    ChooseIconTheme();
    QStyle* style = window.style();
    for (const TActionIcon& entry : ActionIcons) {
        // Only actions that are direct children of the window count; one owned by a nested widget
        // is not found.
        auto* action = window.findChild<QAction*>(QLatin1String(entry.Action), Qt::FindDirectChildrenOnly);
        if (!action)
            continue;
        QIcon icon;
        for (const char* name : entry.ThemeNames)
            if (name && QIcon::hasThemeIcon(QLatin1String(name))) {
                icon = QIcon::fromTheme(QLatin1String(name));
                break;
            }
        action->setIcon(icon.isNull() ? style->standardIcon(entry.Fallback) : icon);
    }
    // Unlike the actions, the tool bar and the button are searched for at any depth, and either
    // may be absent.
    if (auto* bar = window.findChild<QToolBar*>(QStringLiteral("ToolBar1"))) {
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        bar->setIconSize(QSize(22, 22));
    }
    if (auto* textSize = window.findChild<QToolButton*>(QStringLiteral("ToolTextSize1"))) {
        // fromTheme gives a null icon for a name the theme lacks, so the result itself tells
        // whether the style's picture is needed.
        const QIcon zoom = QIcon::fromTheme(QStringLiteral("zoom-in"));
        textSize->setIcon(zoom.isNull() ? style->standardIcon(QStyle::SP_FileDialogListView) : zoom);
        textSize->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
}
