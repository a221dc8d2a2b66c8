#pragma once

// The real main window in a temporary program folder with every family built in, and the road a
// user takes to every page: each device type of a family, each firmware generation that changes its
// trees, and each node of its trees that puts a page on show.
#include "Prompts.h"
#include "frmDevice.h"
#include "frmMain.h"
#include "glbMain.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

class QLineEdit;
class QMdiSubWindow;
class QTreeWidgetItem;
class QWidget;

// One range hint a page shows ("Range: 1~31"): the edit it stands beside and its text.
struct THint {
    QLineEdit* Edit = nullptr;
    QString Text;
};

// "Range:" where a hint names its range, at its start or after what the edit is ("Setting - Range: 0~127").
const QRegularExpression& HintForm();
// The hints of a page: labels "Range: ..." with the nearest edit to their left on the same row,
// and edits whose tool tip is a hint. A label with no edit beside it is listed in `unpaired`.
QList<THint> HintsOf(QWidget* page, QStringList& unpaired);

// The texts of a page drawn well below the chosen text size: a label, button or list the size did
// not reach. `where` names the screen in the faults.
QStringList TextsBelowTheTextSize(QWidget* page, const QString& where);

class WalkWindow : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The main window anew at `size`, over the program folder's Logrift.ini as it stands (SetUp
    // writes one serial connection that is never opened).
    void OpenWindow(QSize size = QSize(1600, 1000));

    // The page frame on show in a device window's page host.
    static QWidget* PageOnShow(QWidget* host);
    // The device window's first pages are built.
    static void WaitForFirstPages(QWidget* form);
    // The tree paths of a device window, to know a firmware generation that changes nothing.
    static QStringList TreePaths(QMdiSubWindow* sub);

    // One page on show: its tab ("Readings", "Settings"), its tree node and path, and the page frame.
    struct TPage {
        QString Tab;
        QString Path;
        QTreeWidgetItem* Node = nullptr;
        QWidget* Page = nullptr;
    };
    // Selects every node of the trees of the device window in `sub` whose tab `tabs` names (all when
    // empty) and calls `visit` for each that puts a page on show other than the one before it.
    void ForEachPage(QMdiSubWindow* sub, const QStringList& tabs, const std::function<void(const TPage&)>& visit);

    // Adds each device type of `family` on the never-opened connection, and for each firmware
    // generation at which some family's pages change, calls `visit` with the window, the form and a
    // text naming the device ("Quorva K firmware 3.01"); then deletes the device.
    void ForEachDevice(TDeviceFamilyId family,
        const std::function<void(QMdiSubWindow* sub, QWidget* form, const QString& device)>& visit);
    // As ForEachDevice, but `visit` is called only for trees the device type has not shown before (a
    // firmware generation that changes no tree is not walked again), with the keys of the pages
    // already walked for the type: the walk adds each page it checks and skips those it finds there.
    void ForEachNewTrees(TDeviceFamilyId family,
        const std::function<void(QMdiSubWindow* sub, const QString& device, std::set<QString>& seen)>& visit);

    // The text sizes in the order that builds each page once per size: up from the smallest of
    // `sizes`, or down from the largest, from whichever is on show. Normal, Large 1 and Large 2 by
    // default; `EveryTextSize` is every size the program offers (8 to 24 pt).
    static QList<int> TextSizesFromHere(QList<int> sizes = { 1, 2, 3 });
    static const QList<int> EveryTextSize;
    // Shows the page at text size `size` (1 to 6), when it is not on show already.
    void UseTextSize(int size);

    // Each fault of a checker as a failure of the test.
    static void Report(const QStringList& faults);
    // Checks the device window in `sub` as it shows now; `device` and `node` name it in the faults.
    // A screen on which the checks read no text fails.
    // LOGRIFT_WALK_SHOTS=<folder> keeps a picture of every screen (or of those with faults when it
    // ends in "/faults"), to look at what the walk saw.
    void CheckScreen(QMdiSubWindow* sub, const QString& device, const QString& node);

    // CheckScreen also checks that each report list of a maximised page ends its columns inside its
    // view (the page walks, at the sizes at which every list fits its view).
    bool ColumnsInView = false;
    int ListsInView = 0;

    QTemporaryDir Dir;
    QString Home;
    ScriptedPrompts Script;
    std::vector<TDeviceFamilyCreator> Previous;
    std::unique_ptr<TFormOrblink> Window;
    // What the checks looked at: a walk that sees nothing shows.
    int Screens = 0;
    int Visited = 0;
    int TextsRead = 0;
};
