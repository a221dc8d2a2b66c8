// A remembered Quorva K in the real main window: its pulse and analog input names come back from its
// device-settings file in "PMT/" at start, and go back into it, readable by its owner only, at close.

#include "DeviceFormWidget.h"
#include "IniFile.h"
#include "ProgramHome.h"
#include "PromptDialogs.h"
#include "QuorvaKFamily.h"
#include "TestUtil.h"
#include "frmDevice.h"
#include "frmDeviceManager.h"
#include "frmMain.h"
#include "frmQuorvaKForm.h"
#include "glbMain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(QuorvaKMainWindow, InputNamesSurviveARestartInTheSettingsFile)
{
    QTemporaryDir dir;
    const QString home = UseProgramHome(dir);
    ASSERT_FALSE(home.isEmpty());
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("PMT")));
    ScriptedPrompts script;
    const TDeviceFamilyCreator previous = RegisterQuorvaKFamily();
    ASSERT_TRUE(WriteSharedLineIni(
        home, 1, { "DevTypeIndex=9\r\nDevTypeName=Quorva KD\r\nDevAddr=3\r\nDevMemo=Feeder\r\nMonEnabled=1\r\n" }));
    const QString pmt = home + QStringLiteral("PMT/Feeder (Net,3).pmt");
    {
        QFile f(pmt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[QuorvaK_PulseInput]\r\nDI111_Name=Gas\r\nDI111_Ratio=0.5\r\n"
                "[QuorvaK_AnalogInput]\r\nAI311_Name=Tank\r\n");
    }
    {
        auto window
            = std::make_unique<TFormOrblink>(TInstanceRegistry(dir.path() + QStringLiteral("/config")), QStringList());
        window->FormCreate();
        window->show();
        window->TimerShowDialog()->stop();
        auto* form = TDeviceFormWidget::DeviceOf<TFormQuorvaKForm>(MdiChildForms(true).value(0));
        ASSERT_TRUE(form);
        EXPECT_TRUE(form->Caption().startsWith("Feeder (Net,3)")) << form->Caption().toStdString();
        EXPECT_EQ(form->PulseInputSettings[0].Name, "Gas");
        EXPECT_DOUBLE_EQ(form->PulseInputSettings[0].Ratio, 0.5);
        EXPECT_EQ(form->PulseInputColumns[0].Ratio, "0.5");
        EXPECT_EQ(form->AnalogInputSettings[0].Name, "Tank");
        form->PulseInputSettings[6].Name = "Water";
        script.Answer(PromptAnswer::Yes); // quit
        EXPECT_TRUE(window->close());
    }
    AppClosing = false;
    RegisterDeviceFamily(dfQuorvaK, previous);
    const IniFile saved(pmt);
    EXPECT_EQ(saved.ReadString("QuorvaK_PulseInput", "DI111_Name", ""), "Gas");
    EXPECT_EQ(saved.ReadString("QuorvaK_PulseInput", "DI211_Name", ""), "Water");
    EXPECT_EQ(saved.ReadString("QuorvaK_AnalogInput", "AI311_Name", ""), "Tank");
    EXPECT_TRUE(saved.SectionExists("QuorvaKD"));
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(pmt).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// Two remembered meters, "Good" in front: "Select Window" of the Device Manager leaves the chosen
// window in front once the modal dialog has closed and the window manager has made the main window
// active again, also one not active since the start; the active window's title and the ticked Window
// entry name it. Only a window manager hands the activation back as on a desktop: the test runs on one.
TEST(QuorvaKMainWindow, DeviceManagerSelectWindowBringsTheChosenMeterForward)
{
    if (!OnDesktop())
        return RunOnDesktop();
    QTemporaryDir dir;
    const QString home = UseProgramHome(dir);
    ASSERT_FALSE(home.isEmpty());
    ScriptedPrompts script;
    const TDeviceFamilyCreator previous = RegisterQuorvaKFamily();
    ASSERT_TRUE(WriteSharedLineIni(home, 1,
        { "DevTypeIndex=9\r\nDevTypeName=Quorva KD\r\nDevAddr=4\r\nDevMemo=Good\r\nMonEnabled=1\r\n",
            "DevTypeIndex=9\r\nDevTypeName=Quorva KD\r\nDevAddr=3\r\nDevMemo=Dead\r\nMonEnabled=1\r\n" }));
    {
        auto window
            = std::make_unique<TFormOrblink>(TInstanceRegistry(dir.path() + QStringLiteral("/config")), QStringList());
        window->FormCreate();
        window->show();
        window->TimerShowDialog()->stop();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QMdiArea* area = window->MdiArea();
        auto* good = TDeviceFormWidget::DeviceOf<TFormQuorvaKForm>(MdiChildForms(true).value(0));
        auto* dead = TDeviceFormWidget::DeviceOf<TFormQuorvaKForm>(MdiChildForms(true).value(1));
        ASSERT_TRUE(good && dead);
        ASSERT_EQ(good->DeviceMemo, "Good");
        ASSERT_TRUE(QTest::qWaitFor([&] { return area->activeSubWindow() && good->DeviceWindow; }));
        ASSERT_EQ(area->activeSubWindow()->widget(), good->DeviceForm());
        // Maximised, the front window names itself in the main window's title.
        area->activeSubWindow()->showMaximized();
        QCoreApplication::processEvents();
        // The user has worked in the front window: its tree holds the focus.
        auto* tree = good->DeviceForm()->findChild<QTreeWidget*>(QStringLiteral("TreeViewData"));
        ASSERT_TRUE(tree);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCoreApplication::processEvents();
        auto* menu = window->findChild<QMenu*>(QStringLiteral("MenuWindow"));
        ASSERT_TRUE(menu);

        for (TFormQuorvaKForm* chosen : { dead, good, dead }) {
            SCOPED_TRACE(chosen->DeviceMemo.toStdString());
            // The dialog runs modally, as on the desktop; the row is chosen and the button clicked
            // from inside its loop.
            bool selected = false;
            QTimer::singleShot(0, window.get(), [&] {
                auto* manager = qobject_cast<TFormDeviceManager*>(QApplication::activeModalWidget());
                ASSERT_TRUE(manager);
                const QList<QTreeWidgetItem*> rows
                    = manager->ListViewMeters->findItems(chosen->DeviceMemo, Qt::MatchExactly, 3);
                if (rows.size() != 1) {
                    ADD_FAILURE() << "rows of " << chosen->DeviceMemo.toStdString() << ": " << rows.size();
                    manager->reject();
                    return;
                }
                manager->ListViewMeters->setCurrentItem(rows.first());
                manager->ButtonSelect->click();
                selected = true;
            });
            QtPrompts desktop;
            Prompts* scripted = Prompts::Install(&desktop);
            window->Action(QStringLiteral("SetDeviceManager"))->trigger();
            Prompts::Install(scripted);
            ASSERT_TRUE(selected);
            // The window manager hands the activation back to the main window once the dialog is
            // gone, and the main window its focus to a widget.
            const bool focused = QTest::qWaitFor(
                [&] { return QApplication::activeWindow() == window.get() && QApplication::focusWidget(); });
            QCoreApplication::processEvents();

            QMdiSubWindow* active = area->activeSubWindow();
            ASSERT_TRUE(active);
            EXPECT_EQ(active->widget(), chosen->DeviceForm());
            EXPECT_EQ(active->windowTitle(), chosen->Caption());
            EXPECT_TRUE(active->isMaximized());
            EXPECT_TRUE(window->windowTitle().endsWith("[" + chosen->Caption() + "]"))
                << window->windowTitle().toStdString();
            emit menu->aboutToShow();
            QStringList ticked;
            for (QAction* action : menu->actions())
                if (action->isChecked())
                    ticked << action->text();
            ASSERT_EQ(ticked.size(), 1);
            EXPECT_TRUE(ticked.first().endsWith(chosen->Caption())) << ticked.first().toStdString();
            // The focus is in it: typing goes there, and the next activation keeps it in front.
            QWidget* focus = QApplication::focusWidget();
            EXPECT_TRUE(focused && (focus == active || active->isAncestorOf(focus)))
                << "focus in " << (focus ? focus->metaObject()->className() : "nothing");
        }
        script.Answer(PromptAnswer::Yes); // quit
        EXPECT_TRUE(window->close());
    }
    AppClosing = false;
    RegisterDeviceFamily(dfQuorvaK, previous);
}

} // namespace
