// The page walk as a user sees the pages: each family and model connected to the simulator over a
// real socket, every page of both trees checked after the requests it makes have been answered, at
// the text sizes Normal, Large 1 and Large 2, maximised on each of the walk's two screens (1600x1000
// and 1280x800, tests/CMakeLists.txt), and at every text size the program offers (8 to 24 pt) on
// the 1280x800 one for the families marked so. The simulator holds fixed values and the program's
// clock a fixed date, so a run sees what the last one saw. Each page of the Readings tree is seen
// again with every measured value at the widest its register gives (SimFullScaleMeasurement). The
// walk without a meter (PageWalkTest.cpp) covers the first window size.
#include "DeviceFormWidget.h"
#include "LayoutCheckFixture.h"
#include "MeterSim.h"
#include "ReachCheckFixture.h"
#include "SimLive.h"
#include "SimProfiles.h"
#include "WalkFixture.h"

#include "Clock.h"
#include "DeviceExchange.h"
#include "frmDevice.h"
#include "frmDeviceUI.h"
#include "frmMain.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>

namespace {

// The date the program's clock shows all through the walk; the ticks are real, as the connection
// times its requests by them.
class FixedDateClock : public Clock {
public:
    std::uint32_t TickCount() override { return Real.TickCount(); }
    QDateTime Now() override { return QDateTime(QDate(2026, 3, 14), QTime(10, 30, 0)); }
    void Sleep(int ms) override { Real.Sleep(ms); }

private:
    RealClock Real;
};

// One meter: the device type it is added as, and the simulator's profile ("Family:Model:Firmware").
struct TMeter {
    int TypeIndex;
    const char* Profile;
};

// Each model of a family, each firmware generation that changes its pages and each option that adds
// pages (the Ferix 640 record log).
struct TFamilyMeters {
    const char* Name;
    QList<TMeter> Meters;
    // Walked at every text size the program offers on the 1280x800 screen; the others are walked
    // at Normal to Large 2 there until their pages hold at the largest sizes.
    bool EveryTextSize = false;
};

const TFamilyMeters Families[] = {
    { "QuorvaR", { { 0, "QuorvaR:R4" }, { 1, "QuorvaR:R5" }, { 2, "QuorvaR:R6" }, { 3, "QuorvaR:R7" } }, true },
    { "QuorvaP",
        { { 4, "QuorvaP:P3" }, { 5, "QuorvaP:P4" }, { 6, "QuorvaP:P5" }, { 7, "QuorvaP:P6" }, { 6, "QuorvaP:P5:2.50" },
            { 4, "QuorvaP:P3:1.50" }, { 5, "QuorvaP:P4:1.50" }, { 6, "QuorvaP:P5:1.50" } },
        true },
    // The Quorva K in two, to keep each run short.
    { "QuorvaK",
        { { 8, "QuorvaK:K" }, { 9, "QuorvaK:KD" }, { 10, "QuorvaK:KT" }, { 11, "QuorvaK:KV" }, { 12, "QuorvaK:KZ" } },
        true },
    { "QuorvaKFirmware",
        { { 8, "QuorvaK:K:1.40" }, { 8, "QuorvaK:K:2.01" }, { 8, "QuorvaK:K:3.01" }, { 8, "QuorvaK:K:3.53" },
            { 12, "QuorvaK:KZ:1.01" } },
        true },
    { "Quorva",
        { { 13, "Quorva:Quorva" }, { 14, "Quorva:Quorva-S" }, { 13, "Quorva:Quorva-G" }, { 14, "Quorva:Quorva-S-G" } },
        true },
    { "Ferix600",
        { { 15, "Ferix600:621" }, { 16, "Ferix600:641:1.50" }, { 16, "Ferix600:642:2.11" },
            { 16, "Ferix600:642:2.11:L" }, { 16, "Ferix600:643:2.20:L" } },
        true },
    { "Ombrel850",
        { { 17, "Ombrel850:851:2.01" }, { 17, "Ombrel850:851:2.40" }, { 18, "Ombrel850:852" },
            { 18, "Ombrel850:852:2.07" }, { 19, "Ombrel850:861" } },
        true },
};

// A request as the simulator logs it and as a device queues it, without the address: the same read.
QString RequestBody(const QString& request)
{
    QString text = request;
    text.remove(QLatin1Char(',')).remove(QLatin1Char(' '));
    return text.mid(2).toUpper();
}

// A read of registers or bits (functions 01 to 04).
bool IsRead(const QString& request)
{
    const int function = request.section(QLatin1Char(','), 1, 1).toInt(nullptr, 16);
    return function >= 1 && function <= 4;
}

// The widest number a range hint allows, as a user would type it: the end written longest, with its
// sign and decimals ("Range: -1.0~1.0" gives "-1.0"); empty when the hint names no number.
QString WidestNumber(const QString& hint)
{
    QString body = hint.mid(hint.indexOf(QLatin1Char(':')) + 1);
    // A remark in brackets ("(should be 300 multiples)") is no bound.
    body.remove(QRegularExpression(QStringLiteral("\\([^)]*\\)")));
    QString widest;
    for (auto it = QRegularExpression(QStringLiteral("-?\\d+(?:\\.\\d+)?")).globalMatch(body); it.hasNext();) {
        const QString number = it.next().captured(0);
        if (number.size() > widest.size())
            widest = number;
    }
    return widest;
}

// The widest text an edit without a range hint takes, where its form says it: an IP address, or a
// short field of a fixed length (a port, a user name, a password) full; empty for free text, which
// scrolls in its edit.
QString WidestUnhinted(const QLineEdit* edit)
{
    static const QRegularExpression address(QStringLiteral("^\\s*\\d*\\.\\s*\\d*\\.\\s*\\d*\\.\\s*\\d*$"));
    if (address.match(edit->text()).hasMatch() || edit->inputMask().startsWith(QLatin1String("000.000.000.000"))
        || edit->objectName().startsWith(QLatin1String("MaskEdit")))
        return QStringLiteral("255.255.255.255");
    constexpr int Short = 16;
    if (edit->maxLength() > Short)
        return {};
    static const QRegularExpression whole(QStringLiteral("^\\d+$"));
    return QString(edit->maxLength(), whole.match(edit->text()).hasMatch() ? QLatin1Char('9') : QLatin1Char('W'));
}

// Puts into each edit beside a range hint on `page` the widest text its range takes, and into
// each edit of a fixed form the widest text of that form; how many.
int WidenEdits(QWidget* page)
{
    QStringList unpaired;
    int widened = 0;
    QSet<const QLineEdit*> hinted;
    for (const THint& hint : HintsOf(page, unpaired)) {
        hinted.insert(hint.Edit);
        const QString widest = WidestNumber(hint.Text);
        if (widest.isEmpty() || hint.Edit->isReadOnly())
            continue;
        hint.Edit->setText(widest);
        ++widened;
    }
    for (QLineEdit* edit : page->findChildren<QLineEdit*>()) {
        // A spin box's or list's own edit is no field of its own.
        if (hinted.contains(edit) || edit->isReadOnly() || !edit->isVisibleTo(page)
            || qobject_cast<QAbstractSpinBox*>(edit->parentWidget()) || qobject_cast<QComboBox*>(edit->parentWidget()))
            continue;
        const QString widest = WidestUnhinted(edit);
        if (widest.isEmpty())
            continue;
        edit->setText(widest);
        ++widened;
    }
    return widened;
}

struct TWalkCase {
    int Family;
    int Screen; // 0: 1600x1000, 1: 1280x800
};

class ValuesWalk : public WalkWindow, public ::testing::WithParamInterface<TWalkCase> {
protected:
    void SetUp() override
    {
        WalkWindow::SetUp();
        Script.Unexpected = [this](const QString& what) { Asked += what; };
    }
    void TearDown() override
    {
        if (Window) {
            Window->Action(QStringLiteral("OperateStopComm"))->trigger();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !Window->AnyConnectionRunning(); }, 10000));
        }
        WalkWindow::TearDown();
    }

    // The program with one device of `meter`'s type over a socket to the simulator, polling it
    // without a pause, the main window filling `screen`.
    void Connect(const TMeter& meter, QScreen* screen)
    {
        const QString profile = QString::fromLatin1(meter.Profile);
        Sim = std::make_unique<MeterSim>();
        ASSERT_TRUE(
            ApplySimProfile(*Sim, 1, profile.section(QLatin1Char(':'), 0, 0), profile.section(QLatin1Char(':'), 1)));
        ASSERT_TRUE(Sim->StartTcp());
        QFile ini(Home + QStringLiteral("Logrift.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[Comm]\r\nComCount=1\r\n[Port_0]\r\nName=Net\r\nType=1\r\nHost=127.0.0.1\r\nPort="
            + QByteArray::number(Sim->TcpPort()) + "\r\nQueryInterval=0\r\n[Monitoring]\r\nMonCount=1\r\n"
            + "[Meter_0]\r\nPortID=Net\r\nDevTypeIndex=" + QByteArray::number(meter.TypeIndex) + "\r\nDevAddr=1\r\n");
        ini.close();
        OpenWindow(screen->availableGeometry().size());
        Window->windowHandle()->setScreen(screen);
        Window->setGeometry(screen->availableGeometry());
        Settle();
        ASSERT_EQ(MdiChildForms(true).size(), 1);
        WaitForFirstPages(MdiChildForms(true).first());
        // The connection is tested first, in a window of its own.
        Script.OnDialog(
            [](QDialog& dialog) { EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 20000)); });
        Window->Action(QStringLiteral("OperateStartComm"))->trigger();
        ASSERT_TRUE(Window->AnyConnectionRunning());
        // The meter identifies itself; the window is built anew for the model it reports.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                auto* exchange = TDeviceFormWidget::DeviceOf<TDeviceExchange>(MdiChildForms(true).value(0));
                return exchange && exchange->MeterIdentified() && !exchange->IdentificationPending
                    && exchange->PriorityQueue.isEmpty();
            },
            30000))
            << meter.Profile;
        WaitForFirstPages(MdiChildForms(true).first());
    }

    // The requests the page on show makes have been answered: its reads queued as it was shown, then
    // a whole round of its cyclic reads, or, for a page that reads nothing cyclic, a turn of the
    // connection that found nothing to ask.
    bool WaitForValues(QWidget* form, QString* missing)
    {
        TDeviceExchange* exchange = TDeviceFormWidget::DeviceOf(form);
        if (!exchange)
            return false;
        const QElapsedTimer since = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        qsizetype drained = -1;
        qsizetype scanned = 0;
        // Each read: how often it was asked, and after how many reads it was asked first.
        std::map<QString, std::pair<int, qsizetype>> asked;
        qsizetype reads = 0;
        QStringList order;
        int refills = 0;
        while (since.elapsed() < 30000) {
            QTest::qWait(1);
            const QVector<SimRequest>& log = Sim->Requests();
            if (!exchange->PriorityQueue.isEmpty()) {
                refills += drained >= 0;
                drained = -1;
                continue;
            }
            if (drained < 0) {
                drained = log.size();
                scanned = drained + 1;
                asked.clear();
                order.clear();
                reads = 0;
                continue;
            }
            if (exchange->LastCommand.isEmpty())
                return true;
            // The reads handed out after the queue ran empty (but the first, which may have been
            // taken from it): those the page asks once come first (the command queue goes before the
            // cyclic reads); from the first read asked again on, each read asked twice is a whole
            // round of the cyclic reads answered, however the page interleaves them. A read asked
            // once while two rounds went by is no cyclic one (the logging's reads). A log page's
            // record loop writes a new record number each time; its reads come round.
            for (; scanned < log.size(); ++scanned) {
                if (!IsRead(log[scanned].Text))
                    continue;
                const QString body = RequestBody(log[scanned].Text);
                auto& [count, at] = asked[body];
                if (++count == 1) {
                    at = reads;
                    order.append(body);
                }
                ++reads;
            }
            qsizetype first = 0;
            while (first < order.size() && asked[order[first]].first < 2)
                ++first;
            const auto answered = [&](const QString& r) {
                const auto& [count, at] = asked[r];
                return count >= 2 || reads - at > 2 * order.size();
            };
            if (first < order.size() && std::all_of(order.begin() + first, order.end(), answered))
                return true;
        }
        QStringList last;
        for (qsizetype k = std::max<qsizetype>(0, Sim->Requests().size() - 12); k < Sim->Requests().size(); ++k)
            last += Sim->Requests()[k].Text;
        *missing = QStringLiteral(
            "queued [%1], in flight [%2], the simulator's last requests [%3], refills %4, drained %5 of %6")
                       .arg(exchange->PriorityQueue.join(QLatin1Char(' ')), exchange->LastCommand,
                           last.join(QLatin1Char(' ')))
                       .arg(refills)
                       .arg(drained)
                       .arg(Sim->Requests().size());
        return false;
    }

    void WalkMeter(const TMeter& meter, QScreen* screen, const QString& screenName)
    {
        ASSERT_NO_FATAL_FAILURE(Connect(meter, screen));
        const QString family = QString::fromLatin1(meter.Profile).section(QLatin1Char(':'), 0, 0);
        QWidget* form = MdiChildForms(true).first();
        auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
        ASSERT_TRUE(sub);
        sub->showMaximized();
        Window->SetTextSize(1);
        Settle();
        const QString device
            = QStringLiteral("%1 (%2) on %3")
                  .arg(DeviceTypeText(meter.TypeIndex), QString::fromLatin1(meter.Profile), screenName);
        QWidget* host = sub->findChild<QWidget*>(QStringLiteral("PageHost"));
        ForEachPage(sub, {}, [&](const TPage& shown) {
            const QString path = shown.Tab + QStringLiteral(" > ") + shown.Path;
            // A page another model or firmware of the family showed with the same controls is not
            // walked again: reading its values costs a round of requests at each text size.
            if (!Shapes.insert(path + Shape(shown.Page)).second) {
                ++SameShape;
                return;
            }
            const QList<int> sizes = TextSizesFromHere(EverySize ? EveryTextSize : QList<int> { 1, 2, 3 });
            for (int size : sizes) {
                UseTextSize(size);
                QString missing;
                if (!WaitForValues(form, &missing)) {
                    ADD_FAILURE() << qPrintable(device) << ", " << qPrintable(path)
                                  << ": the page's requests were not answered in 30 s: " << qPrintable(missing);
                    continue;
                }
                ++Pages;
                Settle();
                CheckScreen(sub, device, path);
                // Again with each edit beside a range hint holding the widest text it takes.
                // A text size builds the page anew.
                if (const int widened = WidenEdits(PageOnShow(host))) {
                    Widened += widened;
                    Settle();
                    CheckScreen(sub, device, path + QStringLiteral(" (widest)"));
                }
            }
            // Again with every measured value at the widest its register gives, back through the
            // text sizes; the meter's own values return for the next page.
            if (shown.Tab == QLatin1String("Settings"))
                return;
            const SimUnit ordinary = *Sim->Unit(1);
            ASSERT_TRUE(WriteSimProfileMeasurement(*Sim, 1, family, SimFullScaleMeasurement()));
            for (auto size = sizes.rbegin(); size != sizes.rend(); ++size) {
                UseTextSize(*size);
                QString missing;
                if (!WaitForValues(form, &missing)) {
                    ADD_FAILURE() << qPrintable(device) << ", " << qPrintable(path)
                                  << ": the page's requests at full scale were not answered in 30 s: "
                                  << qPrintable(missing);
                    continue;
                }
                ++FullScale;
                Settle();
                CheckScreen(sub, device, path + QStringLiteral(" (full scale)"));
            }
            *Sim->Unit(1) = ordinary;
        });
        std::printf(
            "[ walk     ] %s: %d screens so far, %d pages with their values\n", qPrintable(device), Screens, Pages);
        std::fflush(stdout);
        Window->Action(QStringLiteral("OperateStopComm"))->trigger();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Window->AnyConnectionRunning(); }, 10000));
        Window.reset();
        AppClosing = false;
        Sim.reset();
    }

    // The controls a page shows: its class and each visible control's class and name.
    static QString Shape(QWidget* page)
    {
        QString shape = QString::fromLatin1(page->metaObject()->className());
        for (QWidget* w : page->findChildren<QWidget*>())
            if (w->isVisibleTo(page))
                shape += QLatin1Char(' ') + QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(':')
                    + w->objectName();
        return shape;
    }

    // Every text size the program offers, or Normal to Large 2.
    bool EverySize = false;
    std::unique_ptr<MeterSim> Sim;
    std::set<QString> Shapes;
    int SameShape = 0;
    QStringList Asked;
    int Pages = 0;
    int Widened = 0;
    int FullScale = 0;
};

TEST_P(ValuesWalk, EveryPageWithItsValues)
{
    const TWalkCase c = GetParam();
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_GE(screens.size(), 2) << "the walk needs its two screens (see the top of this file)";
    QScreen* screen = screens[c.Screen];
    EverySize = c.Screen == 1 && Families[c.Family].EveryTextSize;
    const QString screenName = QStringLiteral("%1x%2").arg(screen->size().width()).arg(screen->size().height());
    FixedDateClock clock;
    ClockScope fixed(clock);
    QElapsedTimer took;
    took.start();
    for (const TMeter& meter : Families[c.Family].Meters)
        ASSERT_NO_FATAL_FAILURE(WalkMeter(meter, screen, screenName));
    std::printf("[ walk     ] %s on %s: %d screens, %d widgets, %d texts read, %d edits at their widest, %d screens "
                "at full scale, %d pages shown before, in %lld ms\n",
        Families[c.Family].Name, qPrintable(screenName), Screens, Visited, TextsRead, Widened, FullScale, SameShape,
        static_cast<long long>(took.elapsed()));
    EXPECT_GT(Pages, 0) << "the walk saw no page with its values";
    EXPECT_TRUE(Asked.isEmpty()) << Asked.join(QLatin1Char('\n')).toStdString();
}

// The record lists of the meters' logs, read from the simulator as a user reads them, at the two
// largest text sizes on a laptop's 1366x768 and on 1280x800: the Quorva KD and Ombrel 852 data logs
// (Read), the Quorva KV waveform log (Retrieve Waveform) and the X-series (R6, R7) waveform and
// trending logs. Each screen is checked as every walked screen is (no page scrolls sideways, every
// text at the size chosen; the data-log pages whole, their state boxes with the meter's values),
// and each report list ends its columns inside its view with records in it.
class LogListsWalk : public ValuesWalk {
protected:
    // The node `node` of the Readings tree of the device window in `sub` on show.
    static void ShowNode(QMdiSubWindow* sub, const QString& node)
    {
        auto* tree = sub->findChild<QTreeWidget*>(QStringLiteral("TreeViewData"));
        ASSERT_TRUE(tree);
        const QList<QTreeWidgetItem*> found = tree->findItems(node, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty()) << qPrintable(node);
        if (auto* tabs = sub->findChild<QTabWidget*>(QStringLiteral("PageControlIndex")))
            tabs->setCurrentIndex(0);
        tree->setCurrentItem(found.first());
        Settle();
    }

    // Clicks the page's `button` once it is enabled.
    static void Click(QWidget* page, const char* button)
    {
        QPointer<QPushButton> b = page->findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_TRUE(b) << button;
        ASSERT_TRUE(QTest::qWaitFor([&] { return b && b->isEnabled(); }, 30000)) << button << " stays disabled";
        b->click();
    }
};

TEST_F(LogListsWalk, RecordsReadFromTheMeterStayInViewAtTheLargestTextSizes)
{
    struct TLog {
        TMeter Meter;
        const char* Node;
        // Reads the records into the page on show; true once they are in.
        std::function<bool(QWidget* page)> Read;
        // The report lists the page shows.
        int Lists = 1;
        // The whole page is checked, not only its lists: not the capture pages, whose chart frames
        // keep their fixed design (their scale labels and buttons stand at fixed places).
        bool WholePage = true;
    };
    // A list's last record holds its values.
    const auto filled = [](QWidget* page) {
        auto* list = page->findChild<QAbstractItemView*>(QStringLiteral("StringGridDataLog"));
        const QAbstractItemModel* model = list ? list->model() : nullptr;
        return model && model->rowCount() > 0 && model->columnCount() > 2
            && !model->index(model->rowCount() - 1, model->columnCount() - 1).data().toString().isEmpty();
    };
    const auto dataLog = [&](QWidget* page) {
        // The first log's information is shown: its record size is known.
        auto* size = page->findChild<QLabel*>(QStringLiteral("LabelRecordSize1"));
        if (!size || !QTest::qWaitFor([&] { return !size->text().isEmpty(); }, 30000))
            return false;
        Script.Answer(PromptAnswer::Yes);
        Click(page, "ButtonReadAll");
        auto* stop = page->findChild<QPushButton*>(QStringLiteral("ButtonStopReading"));
        return QTest::qWaitFor([&] { return filled(page) && stop && !stop->isEnabled(); }, 60000);
    };
    // The first capture's samples, read into its row, and drawn.
    const auto waveform = [&](QWidget* page) {
        auto* list = page->findChild<QTreeWidget*>(QStringLiteral("ListViewWave"));
        if (!list
            || !QTest::qWaitFor(
                [&] { return list->topLevelItemCount() > 0 && !list->topLevelItem(0)->text(1).isEmpty(); }, 30000))
            return false;
        list->setCurrentItem(list->topLevelItem(0));
        Click(page, "ButtonReadWave");
        auto* chart = page->findChild<QWidget*>(QStringLiteral("SmAlarmTrend1"));
        return QTest::qWaitFor([&] { return chart->isVisible() && !list->topLevelItem(0)->text(4).isEmpty(); }, 60000);
    };
    const auto trending = [&](QWidget* page) {
        Click(page, "ButtonReadTrend");
        auto* chart = page->findChild<QWidget*>(QStringLiteral("SmTrend1"));
        return QTest::qWaitFor([&] { return chart && chart->isVisible(); }, 60000);
    };
    const TLog logs[] = {
        { { 9, "QuorvaK:KD" }, "Data Log", dataLog },

        { { 11, "QuorvaK:KV" }, "Waveform Log", waveform, 1, false },
        { { 18, "Ombrel850:852" }, "Data Log", dataLog },
        { { 2, "QuorvaR:R6" }, "Waveform Log", waveform, 1, false },
        { { 2, "QuorvaR:R6" }, "Trending Log", trending, 0, false },
        { { 3, "QuorvaR:R7" }, "Waveform Log", waveform, 1, false },
        { { 3, "QuorvaR:R7" }, "Trending Log", trending, 0, false },
    };
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_GE(screens.size(), 3) << "the walk needs its laptop screen (see the top of this file)";
    FixedDateClock clock;
    ClockScope fixed(clock);
    ColumnsInView = true;
    for (QScreen* screen : { screens[2], screens[1] })
        for (const TLog& log : logs) {
            ASSERT_NO_FATAL_FAILURE(Connect(log.Meter, screen));
            QWidget* form = MdiChildForms(true).first();
            auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
            ASSERT_TRUE(sub);
            sub->showMaximized();
            ASSERT_NO_FATAL_FAILURE(ShowNode(sub, QString::fromLatin1(log.Node)));
            const QString device = QStringLiteral("%1 (%2) on %3x%4")
                                       .arg(DeviceTypeText(log.Meter.TypeIndex), QString::fromLatin1(log.Meter.Profile))
                                       .arg(screen->size().width())
                                       .arg(screen->size().height());
            // A text size builds the page anew: the records are read at each.
            for (int size : { 5, 6 }) {
                UseTextSize(size);
                QWidget* page = PageOnShow(sub->findChild<QWidget*>(QStringLiteral("PageHost")));
                ASSERT_TRUE(page);
                EXPECT_TRUE(log.Read(page)) << qPrintable(device) << ", " << log.Node << ": no records read";
                ++Screens;
                const QString where = QStringLiteral("%1, text size %2, %3").arg(device).arg(size).arg(log.Node);
                // Each report list with its records ends its columns in its view (the chart frames keep
                // their own design), the page does not scroll sideways, and every text is at the size;
                // the rest of the page with the meter's values in it: the logs' state boxes, the buttons.
                // Values still arrive while the page is looked at: a wider one widens its label, which
                // widens its box, which stacks on the page, each measuring again at a turn of the event
                // loop. So the page is looked at again after more turns while it shows a fault, and
                // only a fault that lasts is one.
                const auto look = [&](int& listsInView) {
                    LayoutChecker lists(where, true);
                    lists.ColumnsInView = true;
                    for (QTreeView* list : page->findChildren<QTreeView*>())
                        if (list->isVisible())
                            lists.Check(list);
                    QStringList faults = lists.Faults;
                    if (log.WholePage) {
                        LayoutChecker screen(where, true);
                        screen.Check(sub->widget());
                        faults += screen.Faults;
                    }
                    faults += SidewaysFaults(sub->widget(), where);
                    faults += TextsBelowTheTextSize(page, where);
                    listsInView = lists.ListsInView;
                    return faults;
                };
                int listsInView = 0;
                QStringList faults;
                for (int attempt = 0; attempt < 20; ++attempt) {
                    for (int turn = 0; turn < 5; ++turn)
                        Settle();
                    faults = look(listsInView);
                    if (faults.isEmpty())
                        break;
                }
                Report(faults);
                ListsInView += listsInView;
                EXPECT_EQ(listsInView, log.Lists) << qPrintable(where);
                if (const QString shots = qEnvironmentVariable("LOGRIFT_WALK_SHOTS"); !shots.isEmpty()) {
                    QDir().mkpath(shots);
                    sub->grab().save(shots + QLatin1Char('/')
                        + QString(where).replace(
                            QRegularExpression(QStringLiteral("[^A-Za-z0-9.]+")), QStringLiteral("_"))
                        + QStringLiteral(".png"));
                }
            }
            Window->Action(QStringLiteral("OperateStopComm"))->trigger();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !Window->AnyConnectionRunning(); }, 10000));
            Window.reset();
            AppClosing = false;
            Sim.reset();
        }
    std::printf("[ walk     ] %d log screens, %d report lists checked against their view\n", Screens, ListsInView);
    EXPECT_TRUE(Asked.isEmpty()) << Asked.join(QLatin1Char('\n')).toStdString();
}

QList<TWalkCase> WalkCases()
{
    QList<TWalkCase> cases;
    for (int family = 0; family < static_cast<int>(std::size(Families)); ++family)
        for (int screen : { 0, 1 })
            cases.append({ family, screen });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(, ValuesWalk, ::testing::ValuesIn(WalkCases()), [](const auto& info) {
    return std::string(Families[info.param.Family].Name) + (info.param.Screen == 0 ? "_1600" : "_1280");
});

} // namespace
