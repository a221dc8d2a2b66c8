// What a new user sees first: windows that open at a size showing their contents.
#include "FormatSettings.h"
#include "Prompts.h"
#include "frmCalcConst.h"
#include "frmCommPara.h"
#include "frmDeviceManager.h"
#include "frmMain.h"
#include "glbMain.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

TEST(WindowLayout, ToolBarShowsIconsAndFitsA1024PixelScreen)
{
    QTemporaryDir dir;
    // These globals are set by hand because the window is built directly here, not through
    // StartProgram.
    ExeFolder = dir.path() + QStringLiteral("/");
    InstancePaths = QStringList(8);
    auto window
        = std::make_unique<TFormOrblink>(TInstanceRegistry(dir.path() + QStringLiteral("/config")), QStringList());
    window->FormCreate();
    // Stopped so that no start-up step, such as the new connection dialog, can break into the
    // test.
    window->TimerShowDialog()->stop();
    auto* bar = window->findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    ASSERT_NE(bar, nullptr);
    int buttons = 0;
    for (QAction* action : bar->actions()) {
        if (action->isSeparator() || action->objectName().isEmpty())
            continue;
        ++buttons;
        EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
        EXPECT_FALSE(action->toolTip().isEmpty()) << action->objectName().toStdString();
    }
    // Keeps the loop above from passing merely because it found no named actions.
    EXPECT_GE(buttons, 15);
    EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_LE(bar->sizeHint().width(), 1024);
    window.reset();
    // A global flag: left true, it would make later tests in this process run as if the program
    // were closing.
    AppClosing = false;
}

TEST(WindowLayout, DeviceManagerOpensWithEveryColumnCaptionWhole)
{
    TFormDeviceManager manager;
    auto* list = manager.findChild<QTreeWidget*>(QStringLiteral("ListViewMeters"));
    ASSERT_NE(list, nullptr);
    int columns = 0;
    for (int i = 0; i < list->columnCount(); ++i) {
        const QString caption = list->headerItem()->text(i);
        EXPECT_GT(list->columnWidth(i), list->header()->fontMetrics().horizontalAdvance(caption))
            << caption.toStdString();
        columns += list->columnWidth(i);
    }
    const int screen = manager.screen()->availableGeometry().width();
    // Wide enough for all columns, unless the screen is too small: columns of 900 pixels need a
    // width of 900 on a 1920 pixel screen, but only 760 on one of 800.
    EXPECT_GE(manager.width(), std::min(columns, screen - 40));
    // The window may not outgrow the screen, though 529 pixels are accepted even on a narrower
    // one.
    EXPECT_LE(manager.width(), std::max(529, screen));
}

TEST(WindowLayout, PulseCalculatorResultsAreReadOnlyAndShowFifteenDigits)
{
    // Pins the number format while the test runs, since the result is compared character by
    // character.
    FormatSettingsOverride neutral { FormatSettings() };
    TFormCalcConst form;
    form.EditMaxPower1->setText(QStringLiteral("100"));
    form.show();
    form.ButtonCalcConst->click();
    // Fifteen significant digits after the leading zeros. The width check at the end measures this
    // text, so a different result stops the test here.
    ASSERT_EQ(form.EditMinPulseConst1->text(), "0.00236406619385343");
    for (QLineEdit* result : { form.EditMaxPower2, form.EditMaxPulseConst2, form.EditMinPulseConst2,
             form.EditMaxPulseConst1, form.EditMinPulseConst1 }) {
        EXPECT_TRUE(result->isReadOnly());
        EXPECT_NE(result->palette().color(QPalette::Base), form.EditMaxPower1->palette().color(QPalette::Base));
    }
    const QLineEdit* e = form.EditMinPulseConst1;
    // The 4 pixels leave room for the frame around the text, so that no digit is cut off.
    EXPECT_LT(e->fontMetrics().horizontalAdvance(e->text()), e->width() - 4);
}

TEST(WindowLayout, ConnectionDialogKeepsItsSizeBetweenSerialAndNetwork)
{
    TFormCommPara form(false, {});
    form.Prepare(true, nullptr, {}, false, false);
    form.show();
    // Lets the pending layout work finish, here and after each switch; otherwise the sizes could
    // be compared before a change took effect.
    QCoreApplication::processEvents();
    const QSize serial = form.size();
    form.RadioNet->setChecked(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.size(), serial);
    form.RadioSerial->setChecked(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.size(), serial);
}

} // namespace
