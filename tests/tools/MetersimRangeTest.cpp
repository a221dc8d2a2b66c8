// Every Readings page of every device type, read through the program from the simulator's live
// values over a real socket, shows values a meter could show: each by its unit within a plausible
// range, averages that are the average of their phases, powers that agree with volts, amperes and
// power factor, time stamps of this century, and energies that rise as time passes. Presets and
// resets sent through the pages hold against the live values, and the Quorva-R's waveform and
// trend logs follow the load.
#include "ProgramHome.h"
#include "Ferix600Family.h"
#include "HarmonicBarChart.h"
#include "MeterSim.h"
#include "Ombrel850Family.h"
#include "Prompts.h"
#include "QuorvaFamily.h"
#include "QuorvaKFamily.h"
#include "QuorvaPFamily.h"
#include "QuorvaRFamily.h"
#include "SimProfiles.h"
#include "SmTrend.h"
#include "frmDevice.h"
#include "frmMain.h"
#include "glbMain.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <optional>

namespace {

// One device type of Add Device, the simulator's profile of the same meter, and the transformers
// the profile sets (so that shown primary values can be judged on the secondary side).
struct TTypeCase {
    int TypeIndex;
    const char* Profile;
    double Pt; // PT primary / secondary
    double CtPrimary; // the current at which the meter's input is at its rating
};

const TTypeCase TypeCases[] = {
    { 0, "QuorvaR:R4", 1, 200 },
    { 1, "QuorvaR:R5", 1, 200 },
    { 2, "QuorvaR:R6", 1, 200 },
    { 3, "QuorvaR:R7", 1, 200 },
    { 4, "QuorvaP:P3", 4, 200 },
    { 5, "QuorvaP:P4", 4, 200 },
    { 6, "QuorvaP:P5", 4, 200 },
    { 7, "QuorvaP:P6", 4, 200 },
    // The older register map: the network generation and the first, whose forms differ by model.
    { 6, "QuorvaP:P5:2.50", 4, 200 },
    { 5, "QuorvaP:P4:1.50", 4, 200 },
    { 4, "QuorvaP:P3:1.50", 4, 200 },
    { 6, "QuorvaP:P5:1.50", 4, 200 },
    { 8, "QuorvaK:K", 4, 200 },
    { 9, "QuorvaK:KD", 4, 200 },
    { 10, "QuorvaK:KT", 4, 200 },
    { 11, "QuorvaK:KV", 4, 200 },
    { 12, "QuorvaK:KZ", 4, 200 },
    { 13, "Quorva:Quorva", 1, 5 },
    { 14, "Quorva:Quorva-S", 1, 5 },
    { 15, "Ferix600:621", 1, 200 },
    { 16, "Ferix600:641", 1, 200 },
    { 17, "Ombrel850:851", 1, 200 },
    { 18, "Ombrel850:852", 1, 200 },
    { 19, "Ombrel850:861", 1, 200 },
};

// A value as a page shows it: the number and its unit ("" for a plain number).
struct TShown {
    double Value = 0;
    QString Unit;
    QString Text;
    QString Caption; // the row caption of a list cell, else empty
};

const QRegularExpression ValueWithUnit(QStringLiteral(
    "^(-?\\d+(?:\\.\\d+)?)\\s*(V|kV|A|kA|W|kW|MW|var|kvar|Mvar|VA|kVA|MVA|Hz|%|kWh|MWh|kvarh|Mvarh|kVAh|MVAh|Wh)$"));
const QRegularExpression PlainNumber(QStringLiteral("^-?\\d+(?:\\.\\d+)?$"));
const QRegularExpression Stamp(QStringLiteral("\\b(\\d{4})-(\\d{1,2})-(\\d{1,2})\\b"));

std::optional<TShown> Parse(const QString& raw)
{
    const QString text = raw.trimmed();
    const auto match = ValueWithUnit.match(text);
    if (match.hasMatch())
        return TShown { match.captured(1).toDouble(), match.captured(2), text, {} };
    if (PlainNumber.match(text).hasMatch())
        return TShown { text.toDouble(), QString(), text, {} };
    return std::nullopt;
}

// Every value on the page on show: labels by object name, list and grid cells by row and column.
std::map<QString, TShown> ShownValues(QWidget* page, QStringList* stamps)
{
    std::map<QString, TShown> values;
    const auto note = [&](const QString& key, const QString& text, const QString& caption) {
        for (auto it = Stamp.globalMatch(text); it.hasNext();)
            stamps->append(it.next().captured(0) + QStringLiteral(" in ") + key);
        if (auto shown = Parse(text)) {
            shown->Caption = caption;
            values[key] = *shown;
        }
    };
    for (QLabel* label : page->findChildren<QLabel*>())
        if (label->isVisibleTo(page) && label->isEnabled() && !label->objectName().isEmpty())
            note(label->objectName(), label->text(), QString());
    for (QTreeWidget* list : page->findChildren<QTreeWidget*>()) {
        if (!list->isVisibleTo(page))
            continue;
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            const QTreeWidgetItem* item = list->topLevelItem(row);
            for (int c = 1; c < list->columnCount(); ++c)
                note(QStringLiteral("%1[%2,%3]").arg(list->objectName()).arg(row).arg(c), item->text(c), item->text(0));
        }
    }
    for (QTableWidget* grid : page->findChildren<QTableWidget*>()) {
        if (!grid->isVisibleTo(page))
            continue;
        for (int row = 0; row < grid->rowCount(); ++row)
            for (int c = 1; c < grid->columnCount(); ++c)
                if (const QTableWidgetItem* item = grid->item(row, c))
                    note(QStringLiteral("%1[%2,%3]").arg(grid->objectName()).arg(row).arg(c), item->text(),
                        grid->item(row, 0) ? grid->item(row, 0)->text() : QString());
    }
    // A harmonic spectrum by its bars, in percent of the fundamental: a measured one is never empty.
    for (THarmonicBarChart* chart : page->findChildren<THarmonicBarChart*>()) {
        if (!chart->isVisibleTo(page))
            continue;
        const QList<double> bars = chart->Values();
        double largest = 0;
        for (qsizetype k = 0; k < bars.size(); ++k) {
            largest = std::max(largest, bars[k]);
            values[QStringLiteral("%1[%2]").arg(chart->objectName()).arg(k)]
                = TShown { bars[k], QStringLiteral("%"), QString::number(bars[k]), QStringLiteral("Harmonic") };
        }
        if (largest <= 0)
            values[chart->objectName()] = TShown { -1, QStringLiteral("%"), QStringLiteral("an empty spectrum"), {} };
    }
    return values;
}

bool IsEnergy(const QString& unit)
{
    return unit.endsWith(QLatin1Char('h'));
}

bool IsPowerFactor(const QString& key, const TShown& shown)
{
    const QString caption = shown.Caption;
    return shown.Unit.isEmpty()
        && (key.contains(QLatin1String("PF")) || caption.contains(QLatin1String("Pwr Factor"))
            || caption.contains(QLatin1String("Power Factor")));
}

// The first value whose key matches, or nothing.
std::optional<double> Find(const std::map<QString, TShown>& values, const QString& pattern, double scale = 1)
{
    const QRegularExpression re(QStringLiteral("^(%1)$").arg(pattern));
    for (const auto& [key, shown] : values)
        if (re.match(key).hasMatch())
            return shown.Value * scale;
    return std::nullopt;
}

double PowerScale(const QString& unit)
{
    if (unit.startsWith(QLatin1Char('k')))
        return 1000;
    if (unit.startsWith(QLatin1Char('M')))
        return 1e6;
    return 1;
}

// The range checks; each failure names the page, the control and what it shows.
void CheckRanges(const QString& page, const std::map<QString, TShown>& values, const TTypeCase& c)
{
    const double vMax = 500 * c.Pt;
    const double aMax = 1.2 * c.CtPrimary;
    const double pMax = 3 * vMax * aMax;
    for (const auto& [key, shown] : values) {
        const std::string where = (page + QStringLiteral(": ") + key + QStringLiteral(" ") + shown.Caption
            + QStringLiteral(" = ") + shown.Text)
                                      .toStdString();
        const QString& u = shown.Unit;
        const double v = shown.Value;
        if (u == QLatin1String("V") || u == QLatin1String("kV")) {
            // Harmonic voltages and zero sequences are small; a phase or line voltage is not.
            // Shown on the primary side (up to 500 V behind the PT) or on the secondary side (50 V
            // or more); harmonic voltages and zero sequences are small.
            EXPECT_GE(v, 0) << where;
            EXPECT_LE(v * PowerScale(u), vMax) << where;
            // An analog output or input carries a signal of a few volts.
            const bool signal = QRegularExpression(QStringLiteral("^LabelA[IO]\\d*$")).match(key).hasMatch();
            if (!shown.Caption.contains(QLatin1String("Harmonic")) && !signal && v != 0) {
                EXPECT_GE(v * PowerScale(u), 50) << where;
            }
        } else if (u == QLatin1String("A") || u == QLatin1String("kA")) {
            // A total is the sum of three phases.
            const bool total = key.contains(QLatin1String("total"), Qt::CaseInsensitive);
            EXPECT_GE(v, 0) << where;
            EXPECT_LE(v * PowerScale(u), total ? 3 * aMax : aMax) << where;
        } else if (u.endsWith(QLatin1String("W")) || u.endsWith(QLatin1String("var"))
            || u.endsWith(QLatin1String("VA"))) {
            EXPECT_LE(std::abs(v) * PowerScale(u), pMax) << where;
        } else if (u == QLatin1String("Hz")) {
            EXPECT_GE(v, 45) << where;
            EXPECT_LE(v, 65) << where;
        } else if (u == QLatin1String("%")) {
            EXPECT_GE(v, 0) << where;
            EXPECT_LE(v, 100) << where;
        } else if (IsEnergy(u)) {
            EXPECT_GE(v, 0) << where;
            EXPECT_LT(v, 1e9) << where;
        } else if (IsPowerFactor(key, shown)) {
            EXPECT_GE(v, -1) << where;
            EXPECT_LE(v, 1) << where;
        }
    }

    // Averages of the phases, and P = V x I x PF per phase, where the page shows them.
    const QString suffix = QStringLiteral("(_float)?");
    for (const auto& [avg, phases] : { std::pair { QStringLiteral("LabelIavg") + suffix + QStringLiteral("|LabelILavg"),
                                           QStringList { QStringLiteral("LabelIa%1|LabelIL1").arg(suffix),
                                               QStringLiteral("LabelIb%1|LabelIL2").arg(suffix),
                                               QStringLiteral("LabelIc%1|LabelIL3").arg(suffix) } },
             std::pair { QStringLiteral("LabelVnavg") + suffix + QStringLiteral("|LabelUNavg"),
                 QStringList { QStringLiteral("LabelVa%1|LabelU1").arg(suffix),
                     QStringLiteral("LabelVb%1|LabelU2").arg(suffix),
                     QStringLiteral("LabelVc%1|LabelU3").arg(suffix) } } }) {
        const auto average = Find(values, avg);
        const auto a = Find(values, phases[0]);
        const auto b = Find(values, phases[1]);
        const auto cc = Find(values, phases[2]);
        if (average && a && b && cc) {
            EXPECT_NEAR(*average, (*a + *b + *cc) / 3, 0.03 * *average + 0.01)
                << page.toStdString() << ": " << avg.toStdString() << " beside " << *a << ", " << *b << ", " << *cc;
        }
    }
    const char* const letters[3][2] = { { "a", "A" }, { "b", "B" }, { "c", "C" } };
    for (int p = 0; p < 3; ++p) {
        const QString x = QString::fromLatin1(letters[p][0]);
        const QString big = QString::fromLatin1(letters[p][1]);
        const QString n = QString::number(p + 1);
        const auto volts = Find(values, QStringLiteral("LabelV%1%2|LabelU%3").arg(x, suffix, n));
        const auto amperes = Find(values, QStringLiteral("LabelI%1%2|LabelIL%3").arg(x, suffix, n));
        const auto pf = Find(values, QStringLiteral("LabelPF%1%2|LabelPFin_%3").arg(x, suffix, big));
        const QString powerPattern = QStringLiteral("LabelP%1%2|LabelPin_%3").arg(x, suffix, big);
        std::optional<double> watts;
        for (const auto& [key, shown] : values)
            if (QRegularExpression(QStringLiteral("^(%1)$").arg(powerPattern)).match(key).hasMatch())
                watts = shown.Value * PowerScale(shown.Unit);
        if (volts && amperes && pf && watts) {
            EXPECT_NEAR(*watts, *volts * *amperes * *pf, 0.05 * *volts * *amperes + 1)
                << page.toStdString() << ": phase " << x.toStdString() << " shows " << *watts << " W at " << *volts
                << " V x " << *amperes << " A x " << *pf;
        }
    }
}

// Where a page shows an energy by tariff, the total is the sum of the four tariffs (each shown to
// a tenth or a thousandth of its unit).
void CheckTariffSums(const QString& page, const std::map<QString, TShown>& values)
{
    const QStringList tariffs { QStringLiteral("sharp"), QStringLiteral("peak"), QStringLiteral("trough"),
        QStringLiteral("even") };
    for (const auto& [key, shown] : values) {
        if (!IsEnergy(shown.Unit) || !key.contains(QLatin1String("total")))
            continue;
        double sum = 0;
        int found = 0;
        for (const QString& tariff : tariffs) {
            const auto it = values.find(QString(key).replace(QLatin1String("total"), tariff));
            if (it != values.end() && it->second.Unit == shown.Unit) {
                sum += it->second.Value;
                ++found;
            }
        }
        if (found == 4) {
            EXPECT_NEAR(shown.Value, sum, 0.01 * shown.Value + 0.5)
                << page.toStdString() << ": " << key.toStdString() << " = " << shown.Text.toStdString()
                << " beside tariffs that add up to " << sum;
        }
    }
}

// Time stamps of this century, not in the future.
void CheckStamps(const QStringList& stamps)
{
    for (const QString& stamp : stamps) {
        const int year = Stamp.match(stamp).captured(1).toInt();
        EXPECT_GE(year, 2000) << stamp.toStdString();
        EXPECT_LE(year, QDate::currentDate().year() + 1) << stamp.toStdString();
    }
}

// The checks catch what a person saw before the simulator was put right.
TEST(MetersimRangeChecks, CatchTheNonsenseOnceShown)
{
    const auto shown = [](const char* text) { return *Parse(QString::fromLatin1(text)); };
    struct TFault {
        const char* What;
        TTypeCase Case;
        std::map<QString, TShown> Values;
        QStringList Stamps;
    };
    const TFault faults[] = {
        { "Quorva-P5 power factor", TypeCases[6], { { "LabelPFa", shown("280.000") } }, {} },
        { "Quorva-P5 unbalance", TypeCases[6], { { "LabelU_unbl", shown("32000.0 %") } }, {} },
        { "Quorva-P5 average current", TypeCases[6],
            { { "LabelIa", shown("5.000 A") }, { "LabelIb", shown("5.010 A") }, { "LabelIc", shown("5.020 A") },
                { "LabelIavg", shown("150.0 A") } },
            {} },
        { "Quorva-P5 max/min stamps", TypeCases[6], {}, { "0001-01-01 00:00" } },
        { "Ombrel 852 average current", TypeCases[18],
            { { "LabelIL1", shown("5.000 A") }, { "LabelIL2", shown("6.000 A") }, { "LabelIL3", shown("7.000 A") },
                { "LabelILavg", shown("8.000 A") } },
            {} },
        { "Quorva-P5 (2.50) TOU energies of fixed tenths", TypeCases[6],
            { { "LabelEp_pos_sharp", shown("0.1 kWh") }, { "LabelEp_pos_peak", shown("1.1 kWh") },
                { "LabelEp_pos_trough", shown("2.1 kWh") }, { "LabelEp_pos_even", shown("3.1 kWh") },
                { "LabelEp_pos_total", shown("4.1 kWh") } },
            {} },
        { "Quorva-P5 (2.50) voltage spectrum of zeros", TypeCases[6],
            { { "ChartTHD_Va", TShown { -1, QStringLiteral("%"), QStringLiteral("an empty spectrum"), {} } } }, {} },
        { "Quorva-R7 active power", TypeCases[3],
            { { "LabelVa_float", shown("230.10 V") }, { "LabelIa_float", shown("128.0000 A") },
                { "LabelPFa_float", shown("0.960") }, { "LabelPa_float", shown("0.02800 kW") } },
            {} },
    };
    for (const TFault& fault : faults) {
        ::testing::TestPartResultArray failures;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            CheckRanges(QStringLiteral("Real-Time Metering"), fault.Values, fault.Case);
            CheckTariffSums(QStringLiteral("Current Month TOU"), fault.Values);
            CheckStamps(fault.Stamps);
        }
        EXPECT_GT(failures.size(), 0) << fault.What;
    }
    // And let the sound values of the same pages pass.
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        CheckRanges(QStringLiteral("Real-Time Metering"),
            { { "LabelVa_float", shown("230.10 V") }, { "LabelIa_float", shown("128.0000 A") },
                { "LabelPFa_float", shown("0.960") }, { "LabelPa_float", shown("28.27 kW") },
                { "LabelIb_float", shown("120.0 A") }, { "LabelIc_float", shown("124.0 A") },
                { "LabelIavg_float", shown("124.0 A") } },
            TypeCases[3]);
        CheckStamps({ "2026-12-14 03:30:00" });
    }
    EXPECT_EQ(failures.size(), 0);
}

// The device window's Readings tree (found anew: a detected model rebuilds the window).
QTreeWidget* ReadingsTree(QMdiArea* area)
{
    QMdiSubWindow* sub = area->subWindowList().value(0);
    return sub ? sub->findChild<QTreeWidget*>(QStringLiteral("TreeViewData")) : nullptr;
}

QString PathOf(const QTreeWidgetItem* item)
{
    QString path = item->text(0);
    for (const QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        path = p->text(0) + QStringLiteral(" > ") + path;
    return path;
}

// The program with one device in a fresh folder, over a real socket to the simulator.
class MetersimWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        Home = UseProgramHome(Dir);
        ASSERT_FALSE(Home.isEmpty());
        RegisterQuorvaKFamily();
        RegisterQuorvaPFamily();
        RegisterFerix600Family();
        RegisterQuorvaFamily();
        RegisterOmbrel850Family();
        RegisterQuorvaRFamily();
        Prompts.Unexpected = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    }
    void TearDown() override
    {
        if (Window) {
            Window->Action(QStringLiteral("OperateStopComm"))->trigger();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !Window->AnyConnectionRunning(); }, 10000));
        }
        Window.reset();
        AppClosing = false;
    }

    // The simulator serving `profile` ("Family:Model") with live values, and the program polling
    // it as device type `typeIndex` until the meter has identified itself.
    void Connect(int typeIndex, const char* profile)
    {
        const QString text = QString::fromLatin1(profile);
        ASSERT_TRUE(ApplySimProfile(Sim, 1, text.section(QLatin1Char(':'), 0, 0), text.section(QLatin1Char(':'), 1)));
        Sim.SetLiveValues(true);
        ASSERT_TRUE(Sim.StartTcp());
        QFile ini(Home + QStringLiteral("Logrift.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Comm]\r\nComCount=1\r\n[Port_0]\r\nName=Net\r\nType=1\r\nHost=127.0.0.1\r\nPort="
            + QByteArray::number(Sim.TcpPort()) + "\r\nQueryInterval=0\r\n[Monitoring]\r\nMonCount=1\r\n"
            + "[Meter_0]\r\nPortID=Net\r\nDevTypeIndex=" + QByteArray::number(typeIndex) + "\r\nDevAddr=1\r\n");
        ini.close();
        Window
            = std::make_unique<TFormOrblink>(TInstanceRegistry(Dir.path() + QStringLiteral("/config")), QStringList());
        Window->FormCreate();
        Window->show();
        Window->TimerShowDialog()->stop();
        Window->UpdateActions();
        Area = Window->findChild<QMdiArea*>();
        ASSERT_NE(Area, nullptr);
        ASSERT_EQ(Area->subWindowList().size(), 1);
        Area->subWindowList().first()->showMaximized();
        // Connect: the connection is tested first, in the test window.
        Prompts.OnDialog(
            [](QDialog& dialog) { EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 20000)); });
        Window->Action(QStringLiteral("OperateStartComm"))->trigger();
        ASSERT_TRUE(Window->AnyConnectionRunning());
        // The meter identifies itself (the window may be rebuilt for the model it reports).
        ASSERT_TRUE(QTest::qWaitFor([&] { return Sim.Requests().size() >= 10; }, 30000));
        QTest::qWait(0);
    }

    // Some rounds of the page's reads (a page without cyclic reads does not get them: a bound, not
    // a failure).
    void Settle()
    {
        // Ten requests bring every block of a page; the bound is generous for a loaded machine, where
        // 3 s once left a spectrum unread.
        const int before = static_cast<int>(Sim.Requests().size());
        (void)QTest::qWaitFor([&] { return Sim.Requests().size() >= before + 10; }, 30000);
        QTest::qWait(0);
    }

    QTemporaryDir Dir;
    QString Home;
    MeterSim Sim;
    ScriptedPrompts Prompts;
    std::unique_ptr<TFormOrblink> Window;
    QMdiArea* Area = nullptr;
};

class MetersimRangeTest : public MetersimWindow, public ::testing::WithParamInterface<TTypeCase> { };

TEST_P(MetersimRangeTest, EveryReadingsPageShowsPlausibleLiveValues)
{
    const TTypeCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Connect(c.TypeIndex, c.Profile));
    MeterSim& sim = Sim;
    QMdiArea* area = Area;

    QTreeWidget* tree = ReadingsTree(area);
    ASSERT_NE(tree, nullptr);
    QStringList paths;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        paths << PathOf(*it);
    ASSERT_FALSE(paths.isEmpty());
    int pagesWithValues = 0;
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        tree = ReadingsTree(area);
        ASSERT_NE(tree, nullptr);
        QTreeWidgetItem* item = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it && !item; ++it)
            if (PathOf(*it) == path)
                item = *it;
        if (!item)
            continue; // a caption that took a time stamp since
        const bool leaf = item->childCount() == 0;
        tree->setCurrentItem(item);
        Settle();
        QWidget* host = area->subWindowList().value(0)->findChild<QWidget*>(QStringLiteral("PageHost"));
        ASSERT_NE(host, nullptr);
        QStringList stamps;
        const std::map<QString, TShown> first = ShownValues(host, &stamps);
        CheckRanges(path, first, c);
        CheckTariffSums(path, first);
        CheckStamps(stamps);
        if (!first.empty())
            ++pagesWithValues;

        // An hour later the energies of the page have risen, and none has fallen: on a page of its
        // own (a node with sub-pages may keep the page before), and not in a log or a past period.
        const bool past = path.contains(QLatin1String("Log")) || path.contains(QLatin1String("Prior"))
            || path.contains(QLatin1String("Frozen"));
        if (!leaf || past)
            continue;
        bool hasEnergy = false;
        for (const auto& [key, shown] : first)
            hasEnergy = hasEnergy || IsEnergy(shown.Unit);
        if (!hasEnergy)
            continue;
        sim.AdvanceLiveTime(3600);
        Settle();
        QStringList ignored;
        const std::map<QString, TShown> later = ShownValues(host, &ignored);
        bool rose = false;
        for (const auto& [key, shown] : first) {
            const auto after = later.find(key);
            if (!IsEnergy(shown.Unit) || after == later.end())
                continue;
            EXPECT_GE(after->second.Value, shown.Value) << key.toStdString() << " fell";
            rose = rose || after->second.Value > shown.Value;
        }
        EXPECT_TRUE(rose) << "no energy rose in an hour";
    }
    EXPECT_GT(pagesWithValues, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryDeviceType, MetersimRangeTest, ::testing::ValuesIn(TypeCases),
    [](const ::testing::TestParamInfo<TTypeCase>& info) {
        QString name = QString::fromLatin1(info.param.Profile);
        name.replace(QLatin1Char(':'), QLatin1Char('_'))
            .replace(QLatin1Char('.'), QLatin1Char('_'))
            .remove(QLatin1Char('-'));
        return name.toStdString();
    });

} // namespace

namespace {

// An energy that the program presets and resets on a meter with live values: the page shows what
// was written, and it rises from there as the load goes on.
struct TPresetCase {
    int TypeIndex;
    const char* Profile;
    const char* Page; // path in the Readings tree
    const char* Label; // the energy whose click presets it
    const char* Reset; // the button that resets the energies, if the page has one
    const char* Password; // the meter's, asked on a network connection
    // What the counter holds at the start, and what an hour of the load adds: a feeder's tens of kWh
    // where the meter is set to the feeder's transformers, a few kWh where its CT is 5/5 A.
    double RunFor = 2000;
    double HourLow = 5;
    double HourHigh = 300;
};

const TPresetCase PresetCases[] = {
    { 6, "QuorvaP:P5", "Energy > Real-Time", "LabelEp_imp", "ButtonClearEnergy", "0000" },
    { 6, "QuorvaP:P5:2.50", "Energy > Real-Time", "LabelEp_imp", "ButtonClearEnergy", "0000" },
    { 8, "QuorvaK:K", "Energy > Real-Time", "LabelEp_pos", "ButtonClearEnergy", "0000" },
    // The classic Quorva at its 5/5 A CT shows about 3 kW of the load.
    { 13, "Quorva:Quorva", "Energy", "LabelEp_imp", "ButtonClearEnergy", "0000", 200, 2, 5 },
    { 0, "QuorvaR:R4", "Energy > Real-Time", "LabelEp_pos", nullptr, "1234" },
    { 17, "Ombrel850:851", "Energy", "RTEpin_A", "ButtonClearEnergy", "0000" },
    { 16, "Ferix600:641", "Real-Time Metering", "LabelE_imp", "ButtonClearEnergy", "1234" },
};

class MetersimPresetTest : public MetersimWindow, public ::testing::WithParamInterface<TPresetCase> {
protected:
    QLabel* Label() const
    {
        QMdiSubWindow* sub = Area->subWindowList().value(0);
        return sub ? sub->findChild<QLabel*>(QString::fromLatin1(GetParam().Label)) : nullptr;
    }
    // The energy shown, in kWh (kvarh, kVAh), once the page shows one.
    std::optional<double> Shown() const
    {
        QLabel* label = Label();
        const auto shown = label ? Parse(label->text()) : std::nullopt;
        if (!shown || !IsEnergy(shown->Unit))
            return std::nullopt;
        return shown->Value * (shown->Unit.startsWith(QLatin1Char('M')) ? 1000 : 1);
    }
    bool ShowsBetween(double low, double high)
    {
        return QTest::qWaitFor(
            [&] {
                const auto value = Shown();
                return value && *value >= low && *value <= high;
            },
            20000);
    }
    // The meter's password, then `more` for what comes after it.
    void Password(const std::function<void()>& more)
    {
        const QString password = QString::fromLatin1(GetParam().Password);
        Prompts.OnDialog([password, more](QDialog& dialog) {
            auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("EditPasswordInput"));
            ASSERT_NE(edit, nullptr) << "not the password prompt";
            edit->setText(password);
            more();
            dialog.accept();
        });
    }
    // The energy entry (after the password where the family asks for it on a network connection):
    // `value` typed in.
    void Enter(const QString& value)
    {
        Prompts.OnDialog([this, value](QDialog& dialog) {
            if (auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("EditPasswordInput"))) {
                PasswordAsked = true;
                password->setText(QString::fromLatin1(GetParam().Password));
                Enter(value);
                dialog.accept();
                return;
            }
            auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("Edit"));
            ASSERT_NE(edit, nullptr) << "not the entry dialog";
            edit->setText(value);
            dialog.accept();
        });
    }
    void Click(QWidget* widget)
    {
        for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(w))
                scroll->ensureWidgetVisible(widget);
        QTest::mouseClick(widget, Qt::LeftButton);
    }
    bool PasswordAsked = false;
};

TEST_P(MetersimPresetTest, PresetAndResetReadBackAndRiseFromThere)
{
    const TPresetCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Connect(c.TypeIndex, c.Profile));
    QTreeWidget* tree = ReadingsTree(Area);
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem* node = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it && !node; ++it)
        if (PathOf(*it) == QLatin1String(c.Page))
            node = *it;
    ASSERT_NE(node, nullptr) << c.Page;
    tree->setCurrentItem(node);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown().has_value(); }, 20000)) << c.Label << " shows no energy";
    EXPECT_GT(*Shown(), c.RunFor) << "the meter has run for a while";

    // 1000 goes to the meter, comes back, and rises by an hour's energy, not by the thousands the
    // simulated counter holds.
    Enter(QStringLiteral("1000"));
    Click(Label());
    EXPECT_TRUE(ShowsBetween(1000, 1002)) << "after the preset " << Label()->text().toStdString();
    Sim.AdvanceLiveTime(3600);
    EXPECT_TRUE(ShowsBetween(1000 + c.HourLow, 1000 + c.HourHigh)) << "an hour later " << Label()->text().toStdString();

    if (!c.Reset)
        return;
    QMdiSubWindow* sub = Area->subWindowList().value(0);
    auto* reset = sub->findChild<QPushButton*>(QString::fromLatin1(c.Reset));
    ASSERT_NE(reset, nullptr) << c.Reset;
    if (PasswordAsked)
        Password([this] { Prompts.Answer(PromptAnswer::Yes); });
    else
        Prompts.Answer(PromptAnswer::Yes);
    reset->click();
    EXPECT_TRUE(ShowsBetween(0, 2)) << "after the reset " << Label()->text().toStdString();
    Sim.AdvanceLiveTime(3600);
    EXPECT_TRUE(ShowsBetween(c.HourLow, c.HourHigh)) << "an hour later " << Label()->text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, MetersimPresetTest, ::testing::ValuesIn(PresetCases),
    [](const ::testing::TestParamInfo<TPresetCase>& info) {
        QString name = QString::fromLatin1(info.param.Profile);
        name.replace(QLatin1Char(':'), QLatin1Char('_')).replace(QLatin1Char('.'), QLatin1Char('_'));
        return name.toStdString();
    });

} // namespace

namespace {

// The amplitude and phase (degrees) of the fundamental in samples `dt` seconds apart at 50 Hz.
std::pair<double, double> Fundamental(const QVector<double>& x, double dt)
{
    double s = 0;
    double c = 0;
    for (qsizetype i = 0; i < x.size(); ++i) {
        const double a = 2 * std::numbers::pi * 50 * dt * static_cast<double>(i);
        s += x[i] * std::sin(a);
        c += x[i] * std::cos(a);
    }
    return { 2 * std::hypot(s, c) / static_cast<double>(x.size()), std::atan2(c, s) * 180 / std::numbers::pi };
}

// The Quorva-R7's waveform capture and trending log, retrieved through their pages as a user does:
// sines of the measured voltages and currents, each current lagging by its power factor's angle,
// and a trend that ends at the values of now after a day's course of the load.
TEST_F(MetersimWindow, QuorvaRWaveformIsASampledSineAndTheTrendFollowsTheLoad)
{
    ASSERT_NO_FATAL_FAILURE(Connect(3, "QuorvaR:R7"));
    const auto show = [this](const char* path) {
        QTreeWidget* tree = ReadingsTree(Area);
        ASSERT_NE(tree, nullptr);
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (PathOf(*it) == QLatin1String(path))
                tree->setCurrentItem(*it);
        ASSERT_EQ(PathOf(tree->currentItem()), QLatin1String(path));
    };
    const auto find = [this](const char* name) {
        return Area->subWindowList().value(0)->findChild<QWidget*>(QString::fromLatin1(name));
    };

    ASSERT_NO_FATAL_FAILURE(show("Waveform Log"));
    Settle();
    auto* wave = qobject_cast<TSmCustomTrend*>(find("SmAlarmTrend1"));
    ASSERT_NE(wave, nullptr);
    auto* retrieve = qobject_cast<QPushButton*>(find("ButtonReadWave"));
    ASSERT_NE(retrieve, nullptr);
    retrieve->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wave->isHidden() && wave->ChannelValues[5].size() >= 160; }, 30000));
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        const auto [volts, vPhase] = Fundamental(wave->ChannelValues[p].mid(0, 160), 0.00125);
        const auto [amperes, iPhase] = Fundamental(wave->ChannelValues[3 + p].mid(0, 160), 0.00125);
        EXPECT_NEAR(volts, 230 * std::sqrt(2.0), 25);
        EXPECT_GT(amperes, 80 * std::sqrt(2.0));
        EXPECT_LT(amperes, 160 * std::sqrt(2.0));
        const double lag = std::remainder(vPhase - iPhase, 360.0);
        EXPECT_GT(lag, 10) << "a power factor near 0.93 lags by about 22 degrees";
        EXPECT_LT(lag, 35);
    }

    ASSERT_NO_FATAL_FAILURE(show("Trending Log"));
    Settle();
    auto* trend = qobject_cast<TSmCustomTrend*>(find("SmTrend1"));
    ASSERT_NE(trend, nullptr);
    qobject_cast<QPushButton*>(find("ButtonReadTrend"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !trend->isHidden() && trend->ChannelValues[3].size() >= 336; }, 30000));
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        const QVector<double>& volts = trend->ChannelValues[p];
        const QVector<double>& amperes = trend->ChannelValues[3 + p];
        EXPECT_NEAR(volts[335], 230, 10) << "the newest record";
        EXPECT_GT(amperes[335], 80);
        EXPECT_LT(amperes[335], 160);
        const auto [low, high] = std::minmax_element(amperes.begin(), amperes.begin() + 336);
        EXPECT_GT(*low, 40);
        EXPECT_GT(*high - *low, 0.1 * amperes[335]) << "the load moves over three days";
        EXPECT_LT(*high, 1.2 * 200);
    }
}

} // namespace
