// The screens a user reported cut at the window's edge, through the real main window at the two
// sizes they were seen at (1280x800 and 1600x1000, the device window maximised) and at each text
// size: the Readings pages of every family and the settings pages seen too wide fit their view, the
// Quorva-P "Reset Demand" stands at the right of its demand panels, the Quorva K Event Log's "Clear
// Log" is in view, and the Ombrel 850 wiring group takes the room of a hidden CT Type group.
// LOGRIFT_WALK_SHOTS=<folder> keeps a picture of each screen.
#include "DeviceFormWidget.h"
#include "LayoutCheckFixture.h"
#include "ReachCheckFixture.h"
#include "WalkFixture.h"

#include "DeviceWindowLink.h"
#include "HarmonicBarChart.h"
#include "frmDeviceLogic.h"
#include "frmDevicePage.h"
#include "frmDeviceSettingsPage.h"
#include "frmDeviceUI.h"
#include "frmFerix600Form.h"
#include "glbMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMultiHash>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWindow>
#include <QtCharts/QAbstractAxis>
#include <QtCharts/QChart>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

class ScreenReach : public WalkWindow {
protected:
    // A device of `type` built for `model` and `firmware`, its window maximised in a main window of
    // `size`; `visit` is called for each page of `tab` whose class `classes` names, at each text size
    // of `textSizes`.
    void OnPages(QSize size, int type, int model, const QString& firmware, const QString& tab,
        const QStringList& classes, const std::function<void(QMdiSubWindow*, QWidget*, const QString&)>& visit,
        const QList<int>& textSizes = { 1, 2, 3 })
    {
        // The main window filling the offscreen screen of that size, as on a user's desktop.
        QScreen* screen = nullptr;
        for (QScreen* s : QGuiApplication::screens())
            if (s->size() == size)
                screen = s;
        ASSERT_TRUE(screen) << "no screen of " << size.width() << "x" << size.height()
                            << " (the walk's screens, tests/CMakeLists.txt)";
        OpenWindow(screen->availableGeometry().size());
        Window->windowHandle()->setScreen(screen);
        Window->setGeometry(screen->availableGeometry());
        Settle();
        TNewDevice added;
        added.ConnectionName = QStringLiteral("Line 1");
        added.TypeIndex = type;
        added.Address = 1;
        QWidget* form = CreateDeviceWindow(added);
        ASSERT_TRUE(form);
        WaitForFirstPages(form);
        // The X-series form takes its model from its type; the others are built for the model and
        // firmware asked for.
        if (auto* logic = TDeviceFormWidget::DeviceOf<TFormDeviceLogic>(form)) {
            // Set before the window goes: a window the form builds again at once (on its focus) is
            // then built for them too.
            logic->ModelIndex = model;
            logic->FirmwareVersion = firmware;
            // A Ferix 640 with its logging option, so that its data-log pages are there.
            if (auto* ferix = qobject_cast<TFormFerix600Form*>(logic))
                ferix->LoggingOptionPresent = true;
            logic->FreeDeviceWindow();
            logic->CreateDeviceWindowFrame();
            WaitForFirstPages(form);
        }
        auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
        ASSERT_TRUE(sub);
        sub->showMaximized();
        Settle();
        int seen = 0;
        ForEachPage(sub, { tab }, [&](const TPage& shown) {
            const QString cls = QString::fromLatin1(shown.Page->metaObject()->className());
            if (!classes.contains(cls))
                return;
            ++seen;
            for (int text : TextSizesFromHere(textSizes)) {
                UseTextSize(text);
                ShowWidestValues(PageOnShow(sub->findChild<QWidget*>(QStringLiteral("PageHost"))));
                const QString where = QStringLiteral("%1 (model %2, firmware %3) %4x%5, text size %6, %7")
                                          .arg(DeviceTypeText(type))
                                          .arg(model)
                                          .arg(firmware)
                                          .arg(size.width())
                                          .arg(size.height())
                                          .arg(text)
                                          .arg(cls);
                Shot(sub, where);
                visit(sub, PageOnShow(sub->findChild<QWidget*>(QStringLiteral("PageHost"))), where);
            }
            UseTextSize(1);
        });
        EXPECT_GT(seen, 0) << "no page of " << classes.join(QLatin1Char(' ')).toStdString();
        Window->MdiArea()->setActiveSubWindow(sub);
        Script.Answer(PromptAnswer::Yes);
        Window->Action(QStringLiteral("OperateDeleteDevice"))->trigger();
        EXPECT_TRUE(QTest::qWaitFor([] { return MdiChildForms(true).isEmpty(); }));
    }

    // Each measured value as wide as a meter's values get, as the fullest page a user sees.
    static void ShowWidestValues(QWidget* page)
    {
        const QColor blue(0, 0, 255);
        for (QLabel* label : page->findChildren<QLabel*>())
            if (label->palette().color(QPalette::WindowText) == blue && label->isVisibleTo(page))
                label->setText(QStringLiteral("-10486.55 kvar"));
        Settle();
    }

    static void Shot(QWidget* sub, QString where)
    {
        const QString shots = qEnvironmentVariable("LOGRIFT_WALK_SHOTS");
        if (shots.isEmpty())
            return;
        QDir().mkpath(shots);
        where.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.]+")), QStringLiteral("_"));
        sub->grab().save(shots + QLatin1Char('/') + where + QStringLiteral(".png"));
    }

    // `inner`'s rectangle in the coordinates of `page`.
    static QRect On(QWidget* page, const QWidget* inner)
    {
        return QRect(inner->mapTo(page, QPoint(0, 0)), inner->size());
    }
};

const QSize WindowSizes[] = { QSize(1280, 800), QSize(1600, 1000) };

// Each family's Real-Time Metering page, and the Quorva K Event Log with its Clear Log, keep every
// value and button inside the view: the panels give up columns rather than scroll sideways.
TEST_F(ScreenReach, ReadingsPagesFitTheirViewAtEveryTextSize)
{
    struct TCase {
        TDeviceFamilyId Family;
        int Model;
        const char* Firmware;
        QStringList Classes;
    };
    const TCase cases[] = {
        { dfQuorvaK, 3, "A.01", { "TFrameQK_Base", "TFrameQKF_EventLog" } },
        { dfQuorvaP, 2, "3.01", { "TFrameQP5_Base" } },
        { dfQuorvaP, 1, "2.00", { "TFrameQP_Base" } },
        { dfQuorvaP, 3, "3.01", { "TFrameQP6_Base" } },
        { dfQuorvaR, 0, "3.01", { "TFrameQR_Base" } },
        { dfQuorva, 0, "3.01", { "TFrameQC_Base" } },
        { dfOmbrel850, 1, "2.40", { "TFrameOmb850_Base", "TFrameOmb852_Base" } },
        { dfFerix600, 1, "2.20", { "TFrameFR64_RTMetering" } },
    };
    for (const QSize size : WindowSizes)
        for (const TCase& c : cases)
            OnPages(
                size, FamilyFirstType(c.Family) + c.Model, c.Model, QString::fromLatin1(c.Firmware),
                QStringLiteral("Readings"), c.Classes,
                [](QMdiSubWindow* sub, QWidget*, const QString& where) {
                    Report(SidewaysFaults(sub->widget(), where));
                },
                size.width() < 1600 ? EveryTextSize : QList<int> { 1, 2, 3 });
}

// The pages seen scrolling sideways at the largest text sizes on a 1280x800 screen: tables of
// values, panels of pairs beside a button, settings groups side by side, tables of settings rules,
// tariff tables, rows of entries and the data-log settings with their long logging-mode rows. Each
// gives up columns (pairs, groups, or a row's further fields in a further line below its caption),
// or wraps its rows, and fits its view at every text size.
TEST_F(ScreenReach, PagesOfEveryFamilyFitTheirViewAtEveryTextSize)
{
    struct TCase {
        TDeviceFamilyId Family;
        int Model;
        const char* Firmware;
        const char* Tab;
        QStringList Classes;
    };
    const TCase cases[] = {
        { dfQuorva, 0, "", "Readings", { "TFrameQC_RTEnergy" } },
        { dfQuorva, 0, "", "Settings", { "TFrameQC_BaseSettings" } },
        { dfQuorva, 1, "", "Settings", { "TFrameQC_AlarmSettings" } },
        { dfQuorvaK, 0, "", "Settings",
            { "TFrameQK_BaseSettings", "TFrameQK_AlarmSettings", "TFrameQKN_BACnetModuleSettings",
                "TFrameQK_PulseInputSettings" } },
        { dfQuorvaK, 0, "3.01", "Settings", { "TFrameQKN_BaseSettings" } },
        { dfQuorvaK, 1, "", "Settings", { "TFrameQKD_BaseSettings" } },
        { dfQuorvaK, 1, "3.01", "Settings", { "TFrameQKD_DataLog1Settings", "TFrameQKD_DataLog4Settings" } },
        { dfQuorvaP, 2, "3.01", "Readings",
            { "TFrameQP5_RTEnergy", "TFrameQP9_THD_total", "TFrameQP9_SumTimeEnergy", "TFrameQP9_UltimoTimeEnergy",
                "TFrameQP9_TouDemand" } },
        { dfQuorvaP, 2, "", "Readings", { "TFrameQP5_SumTimeEnergy", "TFrameQP5_UltimoTimeEnergy" } },
        { dfQuorvaP, 2, "", "Settings", { "TFrameQP5_TOUSettings", "TFrameQP5_TOUHolidaySettings" } },
        { dfQuorvaK, 2, "", "Readings", { "TFrameQKT_SumTimeEnergy", "TFrameQKT_UltimoTimeEnergy" } },
        { dfQuorvaK, 2, "", "Settings", { "TFrameQKT_TOUSettings", "TFrameQKT_TOUHolidaySettings" } },
        { dfQuorvaK, 3, "", "Readings", { "TFrameQKF_Waveform" } },
        { dfQuorvaP, 0, "2.01", "Settings", { "TFrameQP5_BaseSettings" } },
        { dfQuorvaP, 0, "3.01", "Settings", { "TFrameQP9_BaseSettings" } },
        { dfQuorvaR, 0, "", "Settings", { "TFrameQR_TimeEnergyZone" } },
        { dfQuorvaR, 1, "", "Settings", { "TFrameQR_AlarmSettings" } },
        { dfFerix600, 1, "", "Settings", { "TFrameFR64_GeneralSettings" } },
        { dfFerix600, 1, "2.11", "Settings", { "TFrameFR64_GeneralSettings" } },
        { dfOmbrel850, 0, "2.40", "Readings",
            { "TFrameOmb850_DIRO", "TFrameOmb850_MeterInfo", "TFrameOmb850_Energy" } },
        { dfOmbrel850, 2, "", "Readings", { "TFrameOmb860_DIRO" } },
        { dfOmbrel850, 0, "2.40", "Settings",
            { "TFrameOmb850_BaseSetting", "TFrameOmb850_DIROandEventAlarmSettings", "TFrameOmb850_AlarmSettings",
                "TFrameOmb850_TOUSettings", "TFrameOmb850_TenYearHoliday", "TFrameOmb850_DataLog1Settings" } },
        { dfOmbrel850, 2, "", "Settings", { "TFrameOmb860_DIROandEventAlarmSettings" } },
    };
    for (const TCase& c : cases)
        OnPages(
            QSize(1280, 800), FamilyFirstType(c.Family) + c.Model, c.Model, QString::fromLatin1(c.Firmware),
            QString::fromLatin1(c.Tab), c.Classes,
            [](QMdiSubWindow* sub, QWidget*, const QString& where) { Report(SidewaysFaults(sub->widget(), where)); },
            EveryTextSize);
}

// The Quorva-P General and Output pages (third generation) fit their view at every text size
// at 1280x800: a radio group gives up item columns keeping its items in reading order (left to
// right, then down). (The values walk sees the pages with a meter's values in them.)
TEST_F(ScreenReach, SettingsPagesFitTheirViewAtEveryTextSize)
{
    OnPages(
        QSize(1280, 800), FamilyFirstType(dfQuorvaP) + 2, 2, QStringLiteral("3.01"), QStringLiteral("Settings"),
        { QStringLiteral("TFrameQP9_BaseSettings"), QStringLiteral("TFrameQP9_OutputSettings") },
        [](QMdiSubWindow* sub, QWidget* page, const QString& where) {
            Report(SidewaysFaults(sub->widget(), where));
            for (auto* group : page->findChildren<TDeviceRadioGroup*>()) {
                QList<QRadioButton*> items;
                for (QRadioButton* item : group->findChildren<QRadioButton*>())
                    if (item->isVisibleTo(group))
                        items += item;
                for (int k = 1; k < items.size(); ++k) {
                    const QRect a = On(group, items[k - 1]);
                    const QRect b = On(group, items[k]);
                    EXPECT_TRUE(b.top() > a.bottom() || (b.top() == a.top() && b.left() > a.right()))
                        << qPrintable(where) << ", " << qPrintable(group->objectName()) << ": \""
                        << qPrintable(items[k]->text()) << "\" does not follow \"" << qPrintable(items[k - 1]->text())
                        << "\"";
                }
            }
        },
        EveryTextSize);
}

// The classic Quorva's pulse constant shows 1000 whole at every text size (it showed "000" at the
// largest), as every edit of the General page keeps room for the widest number of its range.
TEST_F(ScreenReach, QuorvaEditsShowTheirWidestNumbersWhole)
{
    OnPages(
        QSize(1280, 800), FamilyFirstType(dfQuorva), 0, QString(), QStringLiteral("Settings"),
        { QStringLiteral("TFrameQC_BaseSettings") },
        [](QMdiSubWindow*, QWidget* page, const QString& where) {
            int seen = 0;
            for (QLineEdit* edit : page->findChildren<QLineEdit*>()) {
                const QString widest = DeviceSettingsLayout::WidestRangeText(edit->toolTip());
                if (widest.isEmpty() || !edit->isVisible())
                    continue;
                ++seen;
                edit->setText(widest);
                Settle();
                const int frame = 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
                const int need = edit->fontMetrics().horizontalAdvance(widest) + 4 + frame;
                // Shown whole now, and never squeezed narrower by a window with less room.
                EXPECT_GE(qMin(edit->width(), qMax(edit->minimumWidth(), edit->minimumSizeHint().width())), need)
                    << qPrintable(where) << ", " << qPrintable(edit->objectName()) << ": \"" << qPrintable(widest)
                    << "\" is cut";
            }
            EXPECT_GT(seen, 0) << qPrintable(where);
        },
        EveryTextSize);
}

// A settings rule that goes on in a second line keeps its fields together: all of rule k stands
// above rule k + 1, at every text size (the Quorva K alarm rules, 1280x800).
TEST_F(ScreenReach, WrappedRulesKeepTheirFieldsTogether)
{
    OnPages(
        QSize(1280, 800), FamilyFirstType(dfQuorvaK), 0, QString(), QStringLiteral("Settings"),
        { QStringLiteral("TFrameQK_AlarmSettings") },
        [](QMdiSubWindow*, QWidget* page, const QString& where) {
            const char* const fields[] = { "ComboAlarmVar", "ComboAlarmCondition", "EditAlarmTarget", "EditAlarmDelay",
                "ComboAlarmOutputRO_" };
            for (int k = 1;; ++k) {
                auto* next = page->findChild<QWidget*>(QStringLiteral("ComboAlarmVar%1").arg(k + 1));
                if (!next)
                    break;
                for (const char* field : fields) {
                    auto* w = page->findChild<QWidget*>(QLatin1String(field) + QString::number(k));
                    ASSERT_TRUE(w) << field << k;
                    if (!w->isVisible())
                        continue;
                    EXPECT_LT(On(page, w).bottom(), On(page, next).top())
                        << qPrintable(where) << ": " << field << k << " stands below rule " << k + 1;
                }
            }
        },
        EveryTextSize);
}

// A row of the Quorva-P Digital I/O page wraps as whole caption and value pairs: each "RO n:" stands
// on the line of its state and "Control", at every text size.
TEST_F(ScreenReach, QuorvaPDigitalIORowsWrapAsWholePairs)
{
    OnPages(
        QSize(1280, 800), FamilyFirstType(dfQuorvaP) + 2, 2, QStringLiteral("3.12"), QStringLiteral("Readings"),
        { QStringLiteral("TFrameQP5_DIDO") },
        [](QMdiSubWindow* sub, QWidget* page, const QString& where) {
            Report(SidewaysFaults(sub->widget(), where));
            for (int k = 1; k <= 2; ++k) {
                auto* caption = page->findChild<QLabel*>(QStringLiteral("LabelDO%1Caption").arg(k));
                auto* state = page->findChild<QLabel*>(QStringLiteral("LabelDO%1").arg(k));
                auto* control = page->findChild<QPushButton*>(QStringLiteral("SpeedDO%1").arg(k));
                ASSERT_TRUE(caption && state && control);
                ASSERT_TRUE(control->isVisible()) << qPrintable(where);
                const QRect c = On(page, caption);
                const QRect s = On(page, state);
                const QRect b = On(page, control);
                EXPECT_TRUE(c.center().y() > s.top() && c.center().y() < s.bottom() && c.center().y() > b.top()
                    && c.center().y() < b.bottom())
                    << qPrintable(where) << ": \"RO " << k << ":\" is not on the line of its state and button";
                EXPECT_TRUE(c.right() < s.left() && s.right() < b.left()) << qPrintable(where) << ", RO " << k;
            }
        },
        EveryTextSize);
}

// The Ombrel inputs and relays stay in number order when their panels give up columns: each caption
// stands on the line of its values, and each input follows the one before it along a line or on the
// next (DI 1 to DI 4 in the first line at normal size), at every text size.
TEST_F(ScreenReach, OmbrelInputsAndRelaysStayInNumberOrder)
{
    for (const int model : { 0, 2 })
        OnPages(
            QSize(1280, 800), FamilyFirstType(dfOmbrel850) + model, model, QString(), QStringLiteral("Readings"),
            { QStringLiteral("TFrameOmb850_DIRO"), QStringLiteral("TFrameOmb860_DIRO") },
            [](QMdiSubWindow* sub, QWidget* page, const QString& where) {
                Report(SidewaysFaults(sub->widget(), where));
                QHash<QString, QLabel*> captions;
                for (QLabel* label : page->findChildren<QLabel*>())
                    captions.insert(label->text(), label);
                for (const auto& [caption, value] :
                    { std::pair { "DI %1:", "LabelDI%1" }, { "Relay %1:", "LabelRO%1" } }) {
                    QRect before;
                    for (int n = 1;; ++n) {
                        auto* shown = page->findChild<QLabel*>(QString::fromLatin1(value).arg(n));
                        if (!shown)
                            break;
                        QLabel* text = captions.value(QString::fromLatin1(caption).arg(n));
                        ASSERT_TRUE(text) << qPrintable(where) << ": " << caption << n;
                        const QRect c = On(page, text);
                        const QRect v = On(page, shown);
                        EXPECT_TRUE(c.center().y() > v.top() && c.center().y() < v.bottom() && c.right() < v.left())
                            << qPrintable(where) << ": \"" << qPrintable(text->text()) << "\" is not before its value";
                        if (n > 1) {
                            EXPECT_TRUE(
                                v.top() > before.bottom() || (v.top() == before.top() && v.left() > before.right()))
                                << qPrintable(where) << ": \"" << qPrintable(text->text())
                                << "\" does not follow number " << n - 1;
                        }
                        if (n <= 4 && caption[0] == 'D' && where.contains(QStringLiteral("text size 1,"))) {
                            EXPECT_EQ(v.top(), On(page, page->findChild<QLabel*>(QStringLiteral("LabelDI1"))).top())
                                << qPrintable(where) << ": DI " << n << " not in the first line";
                        }
                        before = v;
                    }
                }
            },
            EveryTextSize);
}

// A mode the meter holds past a group's radio buttons is told in the group's title ("RO1 Output Mode
// (meter: 5)"); the page still fits its view at every text size, each title at its widest.
TEST_F(ScreenReach, HeldValueTitlesKeepSettingsPagesInView)
{
    struct TCase {
        TDeviceFamilyId Family;
        int Model;
        const char* Firmware;
        QStringList Classes;
    };
    const TCase cases[] = {
        { dfQuorvaR, 0, "",
            { "TFrameQR_BaseSettings", "TFrameQR_OutputSettings", "TFrameQR_DemandSettings", "TFrameQR_EnergySettings",
                "TFrameQR_OtherSettings" } },
        { dfFerix600, 1, "2.20", { "TFrameFR64_GeneralSettings" } },
        { dfFerix600, 0, "", { "TFrameFR62_GeneralSettings" } },
    };
    for (const TCase& c : cases)
        OnPages(
            QSize(1280, 800), FamilyFirstType(c.Family) + c.Model, c.Model, QString::fromLatin1(c.Firmware),
            QStringLiteral("Settings"), c.Classes,
            [](QMdiSubWindow* sub, QWidget* page, const QString& where) {
                // The group each shown radio button chooses in: its title tells a held value.
                QSet<QGroupBox*> groups;
                for (QRadioButton* radio : page->findChildren<QRadioButton*>()) {
                    QWidget* w = radio->parentWidget();
                    while (w && !qobject_cast<QGroupBox*>(w))
                        w = w->parentWidget();
                    if (w && radio->isVisible())
                        groups.insert(static_cast<QGroupBox*>(w));
                }
                for (QGroupBox* group : std::as_const(groups))
                    ShowHeldValue(*group, QStringLiteral("65535"));
                const int held = static_cast<int>(groups.size());
                // The page gives up columns after its groups have grown, and the view then lays it out.
                for (int k = 0; k < 3; ++k)
                    Settle();
                EXPECT_GT(held, 0) << qPrintable(where) << ": no radio group";
                Report(SidewaysFaults(sub->widget(), where));
                LayoutChecker checker(where, true);
                checker.Check(sub->widget());
                Report(checker.Faults);
            },
            EveryTextSize);
}

// The newest record numbers of the log pages follow the text size, as every caption does.
TEST_F(ScreenReach, LogRecordNumbersFollowTheTextSize)
{
    struct TCase {
        TDeviceFamilyId Family;
        int Model;
        const char* Firmware;
        QStringList Classes;
    };
    const TCase cases[] = {
        { dfQuorvaP, 2, "3.01", { "TFrameQP9_Alarm", "TFrameQP9_PQEvent", "TFrameQP5_SOE" } },
        { dfOmbrel850, 0, "2.40", { "TFrameOmb850_Alarm", "TFrameOmb850_Event", "TFrameOmb850_SOE" } },
    };
    for (const TCase& c : cases)
        OnPages(
            QSize(1280, 800), FamilyFirstType(c.Family) + c.Model, c.Model, QString::fromLatin1(c.Firmware),
            QStringLiteral("Readings"), c.Classes,
            [](QMdiSubWindow*, QWidget* page, const QString& where) {
                for (QLabel* pointer : page->findChildren<QLabel*>(QRegularExpression(QStringLiteral("Pointer$")))) {
                    pointer->setText(QStringLiteral("12345"));
                    Settle();
                    // The strip of the newest record number: its caption, value and buttons.
                    Report(TextsBelowTheTextSize(pointer->parentWidget(), where));
                }
            },
            EveryTextSize);
}

// "Reset Demand" lies on the page at the right of the two demand panels it resets, level with them.
TEST_F(ScreenReach, QuorvaPResetDemandStandsBesideItsDemandPanels)
{
    for (const QSize size : WindowSizes)
        OnPages(size, FamilyFirstType(dfQuorvaP) + 2, 2, QStringLiteral("3.01"), QStringLiteral("Readings"),
            { QStringLiteral("TFrameQP5_Base") }, [](QMdiSubWindow* sub, QWidget* page, const QString& where) {
                auto* button = page->findChild<QPushButton*>(QStringLiteral("ButtonResetDemand"));
                auto* demands = page->findChild<QFrame*>(QStringLiteral("Panel173"));
                auto* predictions = page->findChild<QFrame*>(QStringLiteral("Panel174"));
                ASSERT_TRUE(button && demands && predictions);
                ASSERT_TRUE(button->isVisible()) << qPrintable(where);
                const QRect b = On(page, button);
                const QRect d = On(page, demands) | On(page, predictions);
                EXPECT_GT(b.left(), d.right()) << qPrintable(where);
                EXPECT_GE(b.top(), d.top()) << qPrintable(where);
                EXPECT_LE(b.bottom(), d.bottom()) << qPrintable(where);
                const int view = sub->findChild<QScrollArea*>(QStringLiteral("PageScroll"))->viewport()->width();
                EXPECT_LT(b.right(), view) << qPrintable(where);
            });
}

// Without the CT Type group, the wiring group reaches as far right as the CT group below it; with
// it, the CT Type group does.
TEST_F(ScreenReach, OmbrelWiringGroupTakesTheRoomOfAHiddenCtType)
{
    struct TCase {
        int Model;
        const char* Firmware;
        bool CtType;
    };
    for (const TCase c : { TCase { 0, "2.40", false }, TCase { 2, "1.00", false }, TCase { 2, "1.10", true } })
        OnPages(QSize(1600, 1000), FamilyFirstType(dfOmbrel850) + c.Model, c.Model, QString::fromLatin1(c.Firmware),
            QStringLiteral("Settings"), { QStringLiteral("TFrameOmb850_UserAndCTSettings") },
            [c](QMdiSubWindow*, QWidget* page, const QString& where) {
                auto* wiring = page->findChild<QGroupBox*>(QStringLiteral("RadioGroup3PhaseWiring"));
                auto* ctType = page->findChild<QGroupBox*>(QStringLiteral("GroupCTType"));
                auto* cts = page->findChild<QGroupBox*>(QStringLiteral("GroupCTs"));
                ASSERT_TRUE(wiring && ctType && cts);
                EXPECT_EQ(ctType->isVisible(), c.CtType) << qPrintable(where);
                const QRect w = On(page, wiring);
                const QRect right = On(page, c.CtType ? ctType : cts);
                EXPECT_EQ(On(page, c.CtType ? ctType : wiring).right(), On(page, cts).right()) << qPrintable(where);
                if (c.CtType) {
                    EXPECT_LT(w.right(), right.left()) << qPrintable(where);
                }
            });
}

// The report lists and spectrum charts of every family follow the text size with the captions beside
// them: their cells, headings and axis labels at the size chosen, a list held to its rows showing
// every row (no scrolling with room below), and nothing cut or out of view at 8, 12 and 24 pt.
TEST_F(ScreenReach, ReportListsAndSpectraFollowTheTextSize)
{
    struct TCase {
        TDeviceFamilyId Family;
        int Model;
        const char* Firmware;
        QStringList Classes;
    };
    const TCase cases[] = {
        { dfQuorvaK, 3, "A.01",
            { "TFrameQK_MaxMin", "TFrameQK_Alarm", "TFrameQKF_EventLog", "TFrameQK_THD_V", "TFrameQK_HarmonicAmpAng",
                "TFrameQK_Energy" } },
        { dfQuorvaP, 2, "3.01", { "TFrameQP5_MaxMin", "TFrameQP9_Alarm", "TFrameQP_THD_V", "TFrameQPN_THD_V" } },
        { dfQuorvaP, 1, "2.00", { "TFrameQP5_MaxMin", "TFrameQP_THD_V" } },
        { dfQuorvaR, 1, "3.01", { "TFrameQR_MaxMin", "TFrameQR_Alarm", "TFrameQR_THD_V" } },
        { dfOmbrel850, 0, "2.40", { "TFrameOmb850_SOE", "TFrameOmb850_Event" } },
        { dfFerix600, 1, "2.20", { "TFrameFR64_DataLog" } },
    };
    for (const TCase& c : cases)
        OnPages(QSize(1280, 800), FamilyFirstType(c.Family) + c.Model, c.Model, QString::fromLatin1(c.Firmware),
            QStringLiteral("Readings"), c.Classes,
            [](QMdiSubWindow* sub, QWidget* page, const QString& where) {
                const int points = TFormOrblink::TextSizePoints(TextSizeIndex);
                const auto below = [points](const QFont& font) { return QFontInfo(font).pointSize() * 4 < points * 3; };
                int seen = 0;
                // A grid of records: its cells and its heading at the size chosen.
                for (auto* grid : page->findChildren<QTableView*>()) {
                    if (!grid->isVisible())
                        continue;
                    ++seen;
                    EXPECT_FALSE(below(grid->font()) || below(grid->horizontalHeader()->font()))
                        << qPrintable(where) << ", " << qPrintable(grid->objectName()) << " is drawn at "
                        << QFontInfo(grid->font()).pointSize() << " pt, heading "
                        << QFontInfo(grid->horizontalHeader()->font()).pointSize() << " pt";
                }
                for (auto* list : page->findChildren<QTreeWidget*>()) {
                    if (!list->isVisible())
                        continue;
                    ++seen;
                    // Every cell as full as a meter's records make it.
                    for (int row = 0; row < list->topLevelItemCount(); ++row)
                        for (int column = 1; column < list->columnCount(); ++column)
                            list->topLevelItem(row)->setText(column, QStringLiteral("2026-12-16 17:08:48"));
                    Settle();
                    EXPECT_FALSE(below(list->font()) || below(list->header()->font()))
                        << qPrintable(where) << ", " << qPrintable(list->objectName()) << " is drawn at "
                        << QFontInfo(list->font()).pointSize() << " pt, heading "
                        << QFontInfo(list->header()->font()).pointSize() << " pt";
                    if (list->minimumHeight() == list->maximumHeight()) {
                        EXPECT_EQ(list->verticalScrollBar()->maximum(), 0)
                            << qPrintable(where) << ", " << qPrintable(list->objectName())
                            << " is held lower than its rows";
                    }
                }
                // A chart's title and its left axis; the orders under the bars grow as far as a slot holds them.
                for (auto* chart : page->findChildren<THarmonicBarChart*>()) {
                    ++seen;
                    // A bar with its mark at every order.
                    chart->SetValues(QList<double>(32, 9.9));
                    Settle();
                    EXPECT_FALSE(below(chart->chart()->titleFont()))
                        << qPrintable(where) << ", " << qPrintable(chart->Title()) << ": title at "
                        << QFontInfo(chart->chart()->titleFont()).pointSize() << " pt";
                    for (QAbstractAxis* axis : chart->chart()->axes(Qt::Vertical))
                        EXPECT_FALSE(below(axis->labelsFont()))
                            << qPrintable(where) << ", " << qPrintable(chart->Title()) << ": axis labels at "
                            << QFontInfo(axis->labelsFont()).pointSize() << " pt";
                }
                EXPECT_GT(seen, 0) << qPrintable(where) << ": no list or chart";
                Shot(sub, where + QStringLiteral(" filled"));
                Report(SidewaysFaults(sub->widget(), where));
                LayoutChecker checker(where, true);
                checker.Check(sub->widget());
                Report(checker.Faults);
            },
            { 1, 3, 6 });
}

// The report lists seen cut at their view's edge, on a laptop's 1366x768 and on 1280x800 at every
// text size, their cells as full as a meter's records make them: the columns end inside the list's
// view (headings and cells wrap at their blanks, a time stamp's time under its date), no cell and no
// heading is cut, and each wrapped row shows all its lines.
TEST_F(ScreenReach, ReportListsKeepTheirColumnsInViewAtEveryTextSize)
{
    struct TCase {
        TDeviceFamilyId Family;
        int Model;
        const char* Firmware;
        QStringList Classes;
        QList<int> TextSizes = EveryTextSize;
    };
    // The Wireless Temperature list and the Bi-directional switching log hold more unbreakable
    // values than a line of a laptop's view takes from 16 pt: a record goes on in further lines.
    const TCase cases[] = {
        { dfQuorvaK, 0, "A.01", { "TFrameQK_MaxMin", "TFrameQK_Alarm" } },
        { dfQuorvaK, 0, "A.01", { "TFrameQK_WTModule", "TFrameQK_BidiEnergy" } },
        { dfQuorvaK, 1, "A.01", { "TFrameQK_MaxMin" } },
        { dfQuorvaK, 2, "A.01", { "TFrameQK_MaxMin" } },
        { dfQuorvaP, 2, "3.01", { "TFrameQP5_MaxMin" } },
        { dfQuorvaP, 1, "2.00", { "TFrameQP5_MaxMin" } },
        { dfQuorvaR, 3, "3.01", { "TFrameQR_MaxMin", "TFrameQR_Demand" } },
        { dfQuorvaK, 0, "3.02", { "TFrameQK_Energy", "TFrameQK_MeterInfo" } },
        { dfQuorva, 1, "", { "TFrameQC_MaxMin", "TFrameQC_Alarm" } },
    };
    int lists = 0;
    for (const QSize size : { QSize(1366, 768), QSize(1280, 800) })
        for (const TCase& c : cases) {
            OnPages(
                size, FamilyFirstType(c.Family) + c.Model, c.Model, QString::fromLatin1(c.Firmware),
                QStringLiteral("Readings"), c.Classes,
                [&lists](QMdiSubWindow* sub, QWidget* page, const QString& where) {
                    for (auto* list : page->findChildren<QTreeWidget*>()) {
                        if (!list->isVisible())
                            continue;
                        // A log read from a meter: a record in an empty list.
                        if (list->topLevelItemCount() == 0)
                            new QTreeWidgetItem(list, { QStringLiteral("1") });
                        // Each cell as wide as a meter's records make it: a time stamp under a time
                        // heading, a count under a number's, a value with its unit elsewhere.
                        for (int column = 1; column < list->columnCount(); ++column) {
                            const QString heading = list->headerItem()->text(column);
                            const QString text = heading.contains(QLatin1String("Time"))
                                ? QStringLiteral("2026-12-16 17:08:48")
                                : heading == QLatin1String("ms") || heading.endsWith(QLatin1String("ID"))
                                    || heading.startsWith(QLatin1String("No"))
                                ? QStringLiteral("9999")
                                : QStringLiteral("-10486.55 kW");
                            for (int row = 0; row < list->topLevelItemCount(); ++row)
                                list->topLevelItem(row)->setText(column, text);
                        }
                    }
                    // Rows grown to their wrapped lines grow a list held to its rows, and then the page.
                    Settle();
                    Settle();
                    Shot(sub, where + QStringLiteral(" filled"));
                    LayoutChecker checker(where, true);
                    checker.ColumnsInView = true;
                    checker.Check(sub->widget());
                    Report(checker.Faults);
                    lists += checker.ListsInView;
                },
                c.TextSizes);
        }
    std::printf("[ lists    ] %d report lists checked against their view\n", lists);
    EXPECT_GT(lists, 0);
}

// The explorer bar keeps its width when the meter stamps its nodes with a date (the X-series Max and
// Min > "Prior(2024-02-29 23:59:59)", "Frozen Energy(...)", "Prior Month TOU(...)"), on a laptop's
// 1366x768 at every text size: a stamped node wraps at its blanks inside the bar, whole, and keeps
// its text, by which a user and the walks find it.
TEST_F(ScreenReach, ExplorerBarKeepsItsWidthForNodesTheMeterStamps)
{
    int bar = 0;
    int checked = 0;
    OnPages(
        QSize(1366, 768), FamilyFirstType(dfQuorvaR) + 3, 3, QStringLiteral("3.01"), QStringLiteral("Readings"),
        { QStringLiteral("TFrameQR_MaxMin") },
        [&bar, &checked](QMdiSubWindow* sub, QWidget*, const QString& where) {
            auto* splitter = sub->findChild<QSplitter*>(QStringLiteral("Splitter1"));
            auto* window = dynamic_cast<TDeviceWindowLink*>(sub->findChild<QWidget*>(QStringLiteral("FormQuorvaR")));
            auto* tree = sub->findChild<QTreeWidget*>(QStringLiteral("TreeViewData"));
            ASSERT_TRUE(splitter && window && tree);
            // The bar's width before any node was stamped.
            if (bar == 0)
                bar = splitter->sizes().first();
            // The stamps as the meter's replies bring them: 2024-02-29 23:59:59.
            for (const std::uint16_t start : { 0x11C4, 0x1300, 0x33AC, 0x4344 })
                window->HandleRegisterReply(start, { 2024, 2, 29, 23, 59, 59 });
            Settle();
            Settle();
            EXPECT_EQ(splitter->sizes().first(), bar) << qPrintable(where) << ": the explorer bar widened";
            QTreeWidgetItem* prior = nullptr;
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                if ((*it)->text(0).startsWith(QLatin1String("Prior(")) && (*it)->parent()
                    && (*it)->parent()->text(0) == QLatin1String("Max and Min"))
                    prior = *it;
            ASSERT_TRUE(prior) << qPrintable(where);
            EXPECT_TRUE(prior->text(0).endsWith(QLatin1String(" 23:59:59)"))) << qPrintable(prior->text(0));
            tree->scrollToItem(prior);
            Settle();
            Shot(sub, where + QStringLiteral(" stamped"));
            // Every node whole in the bar: none cut at its edge, none wrapped into more lines than
            // its row shows.
            LayoutChecker checker(where, true);
            checker.Check(tree);
            Report(checker.Faults);
            EXPECT_GT(checker.TextsRead, 10) << qPrintable(where);
            ++checked;
        },
        EveryTextSize);
    EXPECT_GT(checked, 0);
}

// The data-log pages' state boxes (a box a log, its record counts and first and last time stamps)
// stack when the view is narrower than the three, at every text size on 1280x800 and 1366x768: no
// caption or time stamp is cut, no box runs past the view.
TEST_F(ScreenReach, DataLogStateBoxesStackWholeAtEveryTextSize)
{
    struct TCase {
        TDeviceFamilyId Family;
        int Model;
        const char* Firmware;
        QStringList Classes;
    };
    const TCase cases[] = {
        { dfOmbrel850, 0, "2.40", { "TFrameOmb850_DataLog" } },
        { dfQuorvaK, 1, "3.01", { "TFrameQKD_DataLog" } },
    };
    int checked = 0;
    for (const QSize size : { QSize(1280, 800), QSize(1366, 768) })
        for (const TCase& c : cases)
            OnPages(
                size, FamilyFirstType(c.Family) + c.Model, c.Model, QString::fromLatin1(c.Firmware),
                QStringLiteral("Readings"), c.Classes,
                [&checked](QMdiSubWindow* sub, QWidget* page, const QString& where) {
                    // Each state as long as a meter's: a time stamp under each time stamp's caption, come
                    // in while the page is on show, after shorter values.
                    const QList<QLabel*> stamps = page->findChildren<QLabel*>(
                        QRegularExpression(QStringLiteral("^Label(First|Last)Record\\d$")));
                    for (QLabel* value : stamps)
                        value->setText(QStringLiteral("Normal"));
                    Settle();
                    for (QLabel* value : stamps)
                        value->setText(QStringLiteral("2026-12-16 17:08:48"));
                    // The boxes widened by their values stack, and the page grows taller: the labels, the
                    // boxes, the panel and the page measure again, each at a turn of the event loop.
                    for (int turn = 0; turn < 5; ++turn)
                        Settle();
                    Shot(sub, where + QStringLiteral(" filled"));
                    LayoutChecker checker(where, true);
                    checker.Check(sub->widget());
                    Report(checker.Faults);
                    Report(SidewaysFaults(sub->widget(), where));
                    // In the window's own size too: its page scrolls, but nothing is cut.
                    sub->showNormal();
                    Settle();
                    Settle();
                    Shot(sub, where + QStringLiteral(" normal"));
                    LayoutChecker normal(where + QStringLiteral(", window not maximised"), false);
                    normal.Check(sub->widget());
                    Report(normal.Faults);
                    sub->showMaximized();
                    Settle();
                    ++checked;
                },
                EveryTextSize);
    EXPECT_GT(checked, 0);
}

// The panels read along their rows keep their reading order when they give up columns, at every
// text size on 1280x800: the Ombrel 852 Real-Time Metering (voltage after voltage, phase after
// phase) and the Quorva-P5 Digital I/O (inputs, relays and counters in number order, the "Clear DI
// Counters" button below the counters). Each caption follows the one built before it along its line
// or on a line below.
TEST_F(ScreenReach, PanelsReadAlongRowsKeepTheirOrderAtEveryTextSize)
{
    struct TCase {
        TDeviceFamilyId Family;
        int Model;
        const char* Firmware;
        QStringList Classes;
        QStringList Panels;
    };
    const TCase cases[] = {
        { dfOmbrel850, 1, "2.40", { "TFrameOmb852_Base" }, { "Panel2", "Panel3", "Panel4", "Panel5" } },
        { dfQuorvaP, 2, "3.12", { "TFrameQP5_DIDO" }, { "Panel20", "Panel1" } },
    };
    int checked = 0;
    for (const TCase& c : cases)
        OnPages(
            QSize(1280, 800), FamilyFirstType(c.Family) + c.Model, c.Model, QString::fromLatin1(c.Firmware),
            QStringLiteral("Readings"), c.Classes,
            [&c, &checked](QMdiSubWindow* sub, QWidget* page, const QString& where) {
                Report(SidewaysFaults(sub->widget(), where));
                const QColor blue(0, 0, 255);
                for (const QString& name : c.Panels) {
                    auto* panel = page->findChild<QFrame*>(name);
                    ASSERT_TRUE(panel) << qPrintable(name);
                    // The captions in the order the page built them (a value label is blue, or empty).
                    QList<QLabel*> captions;
                    for (QLabel* label : panel->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
                        if (label->isVisible() && !label->text().isEmpty()
                            && label->palette().color(QPalette::WindowText) != blue)
                            captions += label;
                    for (qsizetype k = 1; k < captions.size(); ++k) {
                        ++checked;
                        const QRect a = On(page, captions[k - 1]);
                        const QRect b = On(page, captions[k]);
                        const bool sameLine = std::abs(a.center().y() - b.center().y()) < a.height() / 2;
                        EXPECT_TRUE((sameLine && b.left() > a.right()) || b.top() > a.bottom())
                            << qPrintable(where) << ": \"" << qPrintable(captions[k]->text()) << "\" does not follow \""
                            << qPrintable(captions[k - 1]->text()) << "\"";
                    }
                }
                if (auto* button = page->findChild<QPushButton*>(QStringLiteral("ButtonClearDICounters"))) {
                    for (int n = 1; n <= 4; ++n) {
                        auto* value = page->findChild<QLabel*>(QStringLiteral("LabelDI%1Counter").arg(n));
                        ASSERT_TRUE(value);
                        EXPECT_GT(On(page, button).top(), On(page, value).bottom())
                            << qPrintable(where) << ": \"Clear DI Counters\" stands above DI " << n << " Counter";
                    }
                }
            },
            EveryTextSize);
    std::printf("[ order    ] %d captions checked after the one before them\n", checked);
    EXPECT_GT(checked, 0);
}

// Rows that go on in a further line keep what names a field with it, on 1366x768 and 1280x800 at
// every text size: in the "Daylight Saving Time" rows of the Quorva KT and Quorva-P5 TOU pages each
// caption ("Day", "at", ...) has its field right of it on its line and each unit ("Minutes") its field
// left of it; in the X-series alarm rules (R6 and R7) each heading stands over its column, and a
// heading over a heading ("Limit" over "ID", the arrows over the outputs) right over it.
TEST_F(ScreenReach, WrappedRowsKeepCaptionsWithTheirFieldsAndHeadingsOverTheirColumns)
{
    struct TCase {
        TDeviceFamilyId Family;
        int Model;
        QStringList Classes;
    };
    const TCase cases[] = {
        { dfQuorvaK, 2, { "TFrameQKT_TOUSettings" } },
        { dfQuorvaP, 2, { "TFrameQP5_TOUSettings" } },
        { dfQuorvaR, 2, { "TFrameQR_AlarmSettings" } },
        { dfQuorvaR, 3, { "TFrameQR_AlarmSettings" } },
    };
    // On one line: each one's middle within the other's height.
    const auto sameLine = [](const QRect& a, const QRect& b) {
        return (a.center().y() >= b.top() && a.center().y() <= b.bottom())
            || (b.center().y() >= a.top() && b.center().y() <= a.bottom());
    };
    int captions = 0;
    int headings = 0;
    int wrapped = 0;
    for (const QSize size : { QSize(1366, 768), QSize(1280, 800) })
        for (const TCase& c : cases)
            OnPages(
                size, FamilyFirstType(c.Family) + c.Model, c.Model, QString(), QStringLiteral("Settings"), c.Classes,
                [&](QMdiSubWindow* sub, QWidget* page, const QString& where) {
                    Report(SidewaysFaults(sub->widget(), where));
                    if (auto* dst = page->findChild<QGroupBox*>(QStringLiteral("GroupDST"))) {
                        Shot(dst, where + QStringLiteral(" DST"));
                        QList<QWidget*> fields;
                        for (QWidget* w : dst->findChildren<QWidget*>())
                            if (w->isVisible() && (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)))
                                fields += w;
                        const QStringList before = { "Day", "Hour", "Min", "Adjust Time", "at", "DST Format" };
                        for (QLabel* label : dst->findChildren<QLabel*>()) {
                            const bool caption = before.contains(label->text());
                            if (!label->isVisible() || (!caption && label->text() != QLatin1String("Minutes")))
                                continue;
                            ++captions;
                            const QRect l = On(page, label);
                            // The nearest field on its line on the side it names.
                            QWidget* nearest = nullptr;
                            int gap = INT_MAX;
                            for (QWidget* field : std::as_const(fields)) {
                                const QRect f = On(page, field);
                                const int d = caption ? f.left() - l.right() : l.left() - f.right();
                                if (sameLine(l, f) && d > 0 && d < gap) {
                                    gap = d;
                                    nearest = field;
                                }
                            }
                            EXPECT_TRUE(nearest && gap < 3 * label->fontMetrics().averageCharWidth() + 24)
                                << qPrintable(where) << ": \"" << qPrintable(label->text())
                                << "\" stands without its field" << (caption ? " after it" : " before it")
                                << " on its line";
                        }
                        wrapped
                            += fields.size() > 0 && On(page, fields.last()).top() > On(page, fields.first()).bottom();
                    }
                    if (auto* rules = page->findChild<QWidget*>(QStringLiteral("PanelAlarmSetAlarm"))) {
                        Shot(rules, where + QStringLiteral(" rules"));
                        QMultiHash<QString, QLabel*> byText;
                        for (QLabel* label : rules->findChildren<QLabel*>())
                            if (label->isVisible())
                                byText.insert(label->text(), label);
                        // A heading right over the heading below it: over its column, no line between.
                        const std::pair<const char*, const char*> stacked[] = { { "Limit", "ID" }, { "==>>", "DO1" },
                            { "==>>", "DO2" }, { "==>>", "RO1" }, { "==>>", "RO2" }, { "Waveform", "Trigger" } };
                        for (const auto& [upper, lower] : stacked) {
                            QLabel* below = byText.value(QLatin1String(lower));
                            if (!below)
                                continue;
                            ++headings;
                            const QRect b = On(page, below);
                            bool over = false;
                            for (QLabel* above : byText.values(QLatin1String(upper))) {
                                const QRect a = On(page, above);
                                over = over
                                    || (a.right() >= b.left() && a.left() <= b.right() && a.bottom() < b.top()
                                        && b.top() - a.bottom() < b.height());
                            }
                            EXPECT_TRUE(over)
                                << qPrintable(where) << ": \"" << upper << "\" is not right over \"" << lower << "\"";
                        }
                        // Each heading over its column's field of the first rule.
                        const std::pair<const char*, const char*> columns[]
                            = { { "Enable", "CheckEnabledAlarmCh1" }, { "Alarm Channel", "ComboAlarmVar1" },
                                  { "Setting", "ComboAlarmCondition1" }, { "Setpoint", "EditAlarmTarget1" },
                                  { "Delay (ms)", "EditAlarmDelay1" }, { "DO1", "CheckEnabledAlarmOutputDO1_1" },
                                  { "RO2", "CheckEnabledAlarmOutputRO2_1" }, { "Trigger", "CheckEnabledAlarmWave1" } };
                        for (const auto& [heading, field] : columns) {
                            QLabel* head = byText.value(QLatin1String(heading));
                            auto* under = rules->findChild<QWidget*>(QLatin1String(field));
                            if (!head || !under || !under->isVisible())
                                continue;
                            ++headings;
                            const QRect h = On(page, head);
                            const QRect f = On(page, under);
                            EXPECT_TRUE(h.right() >= f.left() && h.left() <= f.right() && h.bottom() < f.top())
                                << qPrintable(where) << ": \"" << heading << "\" is not over its column";
                        }
                        wrapped += On(page, rules->findChild<QWidget*>(QStringLiteral("CheckEnabledAlarmOutputRO2_1")))
                                       .top()
                            > On(page, rules->findChild<QWidget*>(QStringLiteral("ComboAlarmVar1"))).bottom();
                    }
                },
                EveryTextSize);
    std::printf("[ wrapped  ] %d captions and units, %d headings checked; %d screens with wrapped rows\n", captions,
        headings, wrapped);
    EXPECT_GT(captions, 0);
    EXPECT_GT(headings, 0);
    EXPECT_GT(wrapped, 0);
}

// A page newly shown starts at its top, whatever the page before it was scrolled to: every page of
// both trees of a Quorva-P5 at 24 pt on 1280x800, each shown after the one before was scrolled to its
// foot (Settings > TOU Holiday, then Readings > Digital I/O, ...).
TEST_F(ScreenReach, APageShownAfterAScrolledPageStartsAtItsTop)
{
    int shown = 0;
    OnPages(QSize(1280, 800), FamilyFirstType(dfQuorvaP) + 2, 2, QStringLiteral("3.12"), QStringLiteral("Readings"),
        { QStringLiteral("TFrameQP5_DIDO") },
        [&shown](QMdiSubWindow* sub, QWidget*, const QString& where) {
            auto* tabs = sub->findChild<QTabWidget*>(QStringLiteral("PageControlIndex"));
            auto* host = sub->findChild<QWidget*>(QStringLiteral("PageHost"));
            auto* scroll = sub->findChild<QScrollArea*>(QStringLiteral("PageScroll"));
            ASSERT_TRUE(tabs && host && scroll);
            const int readings = tabs->currentIndex();
            int scrolled = 0;
            for (const int tab : { 1 - readings, readings }) {
                tabs->setCurrentIndex(tab);
                auto* tree = tabs->widget(tab)->findChild<QTreeWidget*>();
                ASSERT_TRUE(tree);
                QList<QTreeWidgetItem*> nodes;
                for (QTreeWidgetItemIterator it(tree); *it; ++it)
                    nodes += *it;
                for (QTreeWidgetItem* node : nodes) {
                    const QPointer<QWidget> before = PageOnShow(host);
                    const int wasAt = scroll->verticalScrollBar()->value();
                    tree->setCurrentItem(node);
                    Settle();
                    QWidget* page = PageOnShow(host);
                    if (!page || page == before)
                        continue;
                    ++shown;
                    scrolled += wasAt > 0 ? 1 : 0;
                    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0)
                        << qPrintable(where) << ": " << qPrintable(tabs->tabText(tab)) << " > "
                        << qPrintable(TFormDeviceUI::NodePath(node)) << " opens scrolled to "
                        << scroll->verticalScrollBar()->value() << " (the page before was at " << wasAt << ")";
                    // The next page is shown after this one scrolled to its foot.
                    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                    Settle();
                }
            }
            std::printf("[ tops     ] %d pages shown, %d after a scrolled page\n", shown, scrolled);
            EXPECT_GT(scrolled, 0) << "no page was shown after a scrolled one";
            tabs->setCurrentIndex(readings);
            Settle();
        },
        { 6 });
    EXPECT_GT(shown, 0);
}

// A row of buttons wraps at the largest text size rather than cut a button or push it out of view,
// and a caption stays on the line of its value: the Quorva K Alarm Log and its sensor panel of the
// Wireless Temperature page, the Quorva-P Device Information with its clock, the X-series alarm
// settings with their inputs' waveform lists, and the Ferix 640 relay modes.
TEST_F(ScreenReach, ButtonRowsWrapWholeAtEveryTextSize)
{
    struct TCase {
        TDeviceFamilyId Family;
        int Model;
        const char* Firmware;
        const char* Tab;
        QStringList Classes;
        QList<std::pair<const char*, const char*>> Pairs;
    };
    const TCase cases[] = {
        { dfQuorvaK, 3, "A.01", "Readings",
            { "TFrameQK_Alarm", "TFrameQK_SOE", "TFrameQK_MaxMin", "TFrameQK_WTModule" }, {} },
        { dfQuorvaP, 2, "2.01", "Readings", { "TFrameQP5_MeterInfo" },
            { { "LabelDeviceTimeCaption", "LabelDeviceTime" }, { "LabelDevRunTimeCaption", "LabelDevRunTime" } } },
        { dfQuorvaP, 2, "3.01", "Readings", { "TFrameQP9_MeterInfo" },
            { { "LabelDeviceTimeCaption", "LabelDeviceTime" } } },
        { dfQuorvaR, 1, "3.01", "Readings", { "TFrameQR_MaxMin" }, {} },
        { dfQuorvaR, 2, "", "Settings", { "TFrameQR_AlarmSettings" },
            { { "LabelDI1Wave", "ComboDI1Wave" }, { "LabelDI4Wave", "ComboDI4Wave" } } },
        { dfFerix600, 1, "2.11", "Settings", { "TFrameFR64_GeneralSettings" }, {} },
    };
    for (const TCase& c : cases)
        OnPages(QSize(1280, 800), FamilyFirstType(c.Family) + c.Model, c.Model, QString::fromLatin1(c.Firmware),
            QString::fromLatin1(c.Tab), c.Classes,
            [&c](QMdiSubWindow* sub, QWidget* page, const QString& where) {
                Report(SidewaysFaults(sub->widget(), where));
                const int view = sub->findChild<QScrollArea*>(QStringLiteral("PageScroll"))->viewport()->width();
                for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
                    if (!button->isVisible() || qobject_cast<QRadioButton*>(button) || button->text().isEmpty())
                        continue;
                    const QRect b = On(page, button);
                    EXPECT_GE(b.width(), button->sizeHint().width())
                        << qPrintable(where) << ": \"" << qPrintable(button->text()) << "\" is cut";
                    EXPECT_LE(b.right(), view)
                        << qPrintable(where) << ": \"" << qPrintable(button->text()) << "\" is out of view";
                }
                for (const auto& [captionName, valueName] : c.Pairs) {
                    auto* caption = page->findChild<QLabel*>(QLatin1String(captionName));
                    auto* value = page->findChild<QWidget*>(QLatin1String(valueName));
                    ASSERT_TRUE(caption && value) << captionName;
                    const QRect k = On(page, caption);
                    const QRect v = On(page, value);
                    EXPECT_TRUE(k.center().y() > v.top() && k.center().y() < v.bottom() && k.right() < v.left())
                        << qPrintable(where) << ": \"" << qPrintable(caption->text()) << "\" is not before its value";
                }
                LayoutChecker checker(where, true);
                checker.Check(sub->widget());
                Report(checker.Faults);
            },
            { 1, 3, 6 });
}

} // namespace
