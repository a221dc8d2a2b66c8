#include "DeviceFormWidget.h"
#include "Ferix600Family.h"
#include "Ferix600Profile.h"
#include "IniFile.h"
#include "LoggingRun.h"
#include "MainWindowFixture.h"
#include "MeterSim.h"
#include "Ombrel850Family.h"
#include "Ombrel850Profile.h"
#include "ProgramFiles.h"
#include "ProgramHome.h"
#include "Prompts.h"
#include "QuorvaFamily.h"
#include "QuorvaKFamily.h"
#include "QuorvaKProfile.h"
#include "QuorvaPFamily.h"
#include "QuorvaPProfile.h"
#include "QuorvaProfile.h"
#include "QuorvaRFamily.h"
#include "QuorvaRProfile.h"
#include "TestFamilyFixture.h"
#include "TestUtil.h"
#include "Workbook.h"
#include "WorkbookJournal.h"
#include "frmDevice.h"
#include "frmMain.h"
#include "frmPModbus.h"
#include "frmPortManager.h"
#include "glbMain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>

namespace {

// A logged form as the device list sees it.
TDeviceFormRef DeviceOf(TLoggedForm* form)
{
    return TDeviceFormRef::Of(dynamic_cast<TDeviceFormBase*>(form));
}

// The real main window in a temporary program folder with the shipped log templates, a Quorva K
// family and a simulated Quorva K meter at unit 1 on a TCP connection "Net".
class MainLoggingTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(CopyShippedTemplates(Home + "TMPL"));
        UseFamily(dfQuorvaK, RegisterQuorvaKFamily);
        FillQuorvaKProfile(Sim, 1, QStringLiteral("K"));
        ASSERT_TRUE(Sim.StartTcp());
    }

    // One logged Quorva K (real-time values, CSV, every 2 s) on the simulator.
    void WriteIni()
    {
        ASSERT_TRUE(WriteOneMeterIni(Home, Sim.TcpPort(),
            "DevTypeIndex=8\r\nDevTypeName=Quorva K\r\nDevAddr=1\r\nDevMemo=Feeder\r\n"
            "MonEnabled=1\r\nMonItems=1\r\nMonIntervalMin=2\r\nMonUnitIsSec=1\r\nLogFileFormat=1\r\n"));
    }
    // Starts the program as /L does, with only the logging reads going out (no window refresh), so that
    // every lost read is one of an interval's; logging runs.
    void LaunchLoggingOnly()
    {
        IniFile ini(Home + QStringLiteral("Logrift.ini"));
        ini.WriteBool(QStringLiteral("Comm"), QStringLiteral("NoWindowRefresh"), true);
        ASSERT_TRUE(ini.UpdateFile());
        Launch({ "/L" });
        ASSERT_NO_FATAL_FAILURE(RunUnattendedStart(*Window));
        ASSERT_TRUE(Window->LoggingRunning);
    }
    // The CSV log files written so far, each with its lines.
    QList<QStringList> CsvFiles() const
    {
        QList<QStringList> files;
        const QDir folder(Home + "MonData");
        for (const QString& name : folder.entryList({ "*.csv" }, QDir::Files)) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                files.append(QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts));
        }
        return files;
    }
    // A CSV file holds a record: a line after the header that is not the "EOF" mark.
    bool HasCsvRecord() const
    {
        for (const QStringList& lines : CsvFiles())
            if (!FirstCsvRecord(lines).isEmpty())
                return true;
        return false;
    }

    // One outage of a logged meter: the fault its simulator plays, what happens to the meter meanwhile,
    // and the simulator when it is not the fixture's.
    struct TOutage {
        const char* Name;
        SimFault::TKind Kind;
        int Value;
        std::function<void()> Meanwhile;
        MeterSim* Meter = nullptr;
    };
    // Once the logged meter's first row is written, runs each outage until the meter is asked again who it
    // is, three more rows, and after it answers again two more; then stops logging. Every interval from the
    // first row of the Real-Time log to the last has exactly one row, 2 s after the one before it, and the
    // empty rows are the logging reads lost. `pageReads`: the device window's page reads go on, and the one
    // in flight when the meter falls silent may be lost too.
    void RunOutages(const QList<TOutage>& outages, bool pageReads)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !FirstCsvRecord(Csv("Real-Time")).isEmpty(); }, 30000));
        ASSERT_EQ(Window->DeviceForms().size(), 1);
        TFormDeviceLogic* form = Window->DeviceForms().first();
        const int reads = form->MonitoringCommandCount();
        const int lostBefore = TDeviceFormRef::Of(form).Figures().Lost;
        const auto written = [&] { return Csv("Real-Time").size(); };
        const auto emptyRows = [&] {
            int count = 0;
            for (const QString& line : Csv("Real-Time").mid(1))
                if (line != "EOF" && line.section(',', 1).remove(',').isEmpty())
                    ++count;
            return count;
        };
        for (const TOutage& outage : outages) {
            SCOPED_TRACE(outage.Name);
            MeterSim& meter = outage.Meter ? *outage.Meter : Sim;
            const int lostAtStart = TDeviceFormRef::Of(form).Figures().Lost;
            const int emptyAtStart = emptyRows();
            SimFault fault;
            fault.Kind = outage.Kind;
            fault.Value = outage.Value;
            fault.Times = -1;
            meter.AddFault(fault);
            ASSERT_TRUE(QTest::qWaitFor([&] { return form->RenewingIdentity(); }, 60000));
            // Three intervals while it is asked who it is, then it answers again.
            const qsizetype during = written();
            ASSERT_TRUE(QTest::qWaitFor([&] { return written() >= during + 3; }, 30000));
            if (outage.Meanwhile)
                outage.Meanwhile();
            meter.ClearFaults();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !form->RenewingIdentity(); }, 30000));
            const qsizetype after = written();
            ASSERT_TRUE(QTest::qWaitFor([&] { return written() >= after + 2; }, 30000));
            const int lost = TDeviceFormRef::Of(form).Figures().Lost - lostAtStart;
            const int empty = emptyRows() - emptyAtStart;
            EXPECT_GE(empty, 3);
            EXPECT_GE(lost, empty * reads) << "the empty rows are the lost data";
            EXPECT_LE(lost, empty * reads + (pageReads ? 1 : 0)) << "the empty rows are the lost data";
        }
        Window->DataLogging()->StopDataLogging();
        const int lost = TDeviceFormRef::Of(form).Figures().Lost - lostBefore;

        const QStringList lines = Csv("Real-Time");
        ASSERT_GT(lines.size(), 3);
        QDateTime previous;
        int empty = 0;
        for (const QString& line : lines.mid(1)) {
            if (line == "EOF")
                continue;
            const QDateTime time = QDateTime::fromString(line.section(',', 0, 0), "yyyy-MM-dd hh:mm:ss");
            ASSERT_TRUE(time.isValid()) << line.toStdString();
            if (previous.isValid()) {
                EXPECT_EQ(previous.secsTo(time), 2) << line.toStdString();
            }
            previous = time;
            if (line.section(',', 1).remove(',').isEmpty())
                ++empty;
        }
        std::printf("%d outages, %d empty rows of %d, %d lost\n", static_cast<int>(outages.size()), empty,
            static_cast<int>(lines.size()), lost);
        EXPECT_GE(empty, 3 * static_cast<int>(outages.size()));
        EXPECT_GE(lost, empty * reads) << "empty rows " << empty;
        EXPECT_LE(lost, empty * reads + (pageReads ? static_cast<int>(outages.size()) : 0)) << "empty rows " << empty;
    }

    // The rows of every file or workbook sheet of a device that holds rows, by file (and sheet): each row's
    // time, and whether it holds a value.
    QMap<QString, QList<std::pair<QString, bool>>> DeviceRows(const char* memo) const
    {
        return LogRows(QString::fromLatin1(memo) + " (*");
    }
    // The same of every log file whose name matches `pattern`.
    QMap<QString, QList<std::pair<QString, bool>>> LogRows(const QString& pattern) const
    {
        QMap<QString, QList<std::pair<QString, bool>>> files;
        const QDir folder(Home + "MonData");
        const auto isTime
            = [](const QString& text) { return QDateTime::fromString(text, "yyyy-MM-dd hh:mm:ss").isValid(); };
        for (const QString& name : folder.entryList({ pattern }, QDir::Files)) {
            if (name.endsWith(".xls")) {
                Workbook book;
                EXPECT_TRUE(book.Open(folder.filePath(name))) << name.toStdString();
                for (int sheet = 1; sheet <= book.SheetCount(); ++sheet) {
                    QList<std::pair<QString, bool>> rows;
                    for (int r = 1; r <= book.UsedRowCount(sheet); ++r) {
                        WorkbookCell time;
                        if (!book.ReadCell(sheet, r, 1, &time) || !isTime(time.ToText()))
                            continue;
                        bool value = false;
                        for (int c = 2; c <= Workbook::MaxColumns && !value; ++c) {
                            WorkbookCell cell;
                            value = book.ReadCell(sheet, r, c, &cell) && !cell.IsBlank();
                        }
                        rows.append({ time.ToText(), value });
                    }
                    // A group the device does not log, or a set left for the meter's own headers.
                    if (!rows.isEmpty())
                        files[name + "|" + book.SheetName(sheet)] = rows;
                }
                continue;
            }
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QChar separator = name.endsWith(".csv") ? QChar(',') : QChar('\t');
            auto& rows = files[name];
            for (const QString& line : QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts))
                if (isTime(line.section(separator, 0, 0)))
                    rows.append(
                        { line.section(separator, 0, 0), !line.section(separator, 1).remove(separator).isEmpty() });
        }
        return files;
    }
    MeterSim Sim;
};

TEST_F(MainLoggingTest, StartAndStopFromTheActionsWriteCsvRecords)
{
    WriteIni();
    Start();
    Script.OnDialog([](QDialog& dialog) { EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 10000)); });
    Act("OperateStartComm")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->AnyConnectionPolling(); }, 10000));
    Window->UpdateActions();
    ASSERT_TRUE(Act("OperateStartMonitor")->isEnabled());
    EXPECT_FALSE(Act("OperateStopMonitor")->isEnabled());

    // Without parameters the start asks; No leaves logging off.
    Script.ClearAsked();
    Script.Answer(PromptAnswer::No);
    Act("OperateStartMonitor")->trigger();
    ASSERT_EQ(Script.Asked().size(), 1);
    EXPECT_FALSE(Window->LoggingRunning);
    Script.Answer(PromptAnswer::Yes);
    Act("OperateStartMonitor")->trigger();
    ASSERT_TRUE(Window->LoggingRunning);
    EXPECT_FALSE(Act("OperateStartMonitor")->isEnabled());
    EXPECT_TRUE(Act("OperateStopMonitor")->isEnabled());

    // The record-ready messages reach the run through the window: records land in the CSV file.
    EXPECT_TRUE(QTest::qWaitFor([&] { return HasCsvRecord(); }, 30000));
    auto* label = Window->findChild<QLabel*>("LabelError");
    ASSERT_TRUE(label);
    EXPECT_TRUE(QTest::qWaitFor([&] { return label->text().startsWith("Com Failure= "); }, 10000))
        << label->text().toStdString();

    // Without failures the label keeps the status bar's colour; failures turn it red.
    const QColor normal = label->parentWidget()->palette().color(QPalette::WindowText);
    if (label->text() == "Com Failure= 0, Log Failure= 0") {
        EXPECT_EQ(label->palette().color(QPalette::WindowText), normal);
    }
    for (TFormDeviceLogic* form : Window->DeviceForms())
        form->LostCountLastRecord = 1;
    Window->UpdateErrorSummary();
    EXPECT_NE(label->text(), "Com Failure= 0, Log Failure= 0");
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::red));

    // Closing is refused while logging runs.
    Script.Answer(PromptAnswer::Ok);
    EXPECT_FALSE(Window->close());
    EXPECT_EQ(Script.Asked().last().Text, "Please stop data logging before quitting the application.");

    // Stop asks; No keeps logging, Yes stops it.
    Script.Answer(PromptAnswer::No);
    Act("OperateStopMonitor")->trigger();
    EXPECT_EQ(Script.Asked().last().Caption, "Confirm");
    EXPECT_EQ(Script.Asked().last().Text, "Are you sure you want to stop data logging?");
    EXPECT_TRUE(Window->LoggingRunning);
    Script.Answer(PromptAnswer::Yes);
    Act("OperateStopMonitor")->trigger();
    EXPECT_FALSE(Window->LoggingRunning);
    EXPECT_FALSE(Window->DataLogging()->LoggingRunning());
    EXPECT_TRUE(Act("OperateStartMonitor")->isEnabled());
    EXPECT_FALSE(Act("OperateStopMonitor")->isEnabled());
    Window->OperateStopComm();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Window->AnyConnectionRunning(); }, 10000));
}

TEST_F(MainLoggingTest, StartedWithLConnectsThenLogsWithoutAQuestion)
{
    WriteIni();
    Launch({ "/L" });
    ASSERT_NO_FATAL_FAILURE(RunUnattendedStart(*Window));
    ASSERT_TRUE(Window->LoggingRunning);
    // Neither the connection test window nor the question before logging.
    EXPECT_TRUE(Script.Asked().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return HasCsvRecord(); }, 30000));
    // Window teardown stops the run and closes its files.
    Window.reset();
    AppClosing = false;
}

// Started with "/L" without the device's log template: the failure goes to the status line and
// nothing waits for a person; polling goes on.
TEST_F(MainLoggingTest, StartedWithLWithoutATemplateReportsOnTheStatusLine)
{
    for (const QString& name : QDir(Home + "TMPL").entryList({ "Mon_QuorvaK*" }, QDir::Files))
        ASSERT_TRUE(QFile::remove(Home + "TMPL/" + name));
    WriteIni();
    Launch({ "/L" });
    ASSERT_NO_FATAL_FAILURE(RunUnattendedStart(*Window));
    EXPECT_FALSE(Window->LoggingRunning);
    auto* status = Window->findChild<QLabel*>("StatusPanel0");
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->text().startsWith("Failed to open the template - ")) << status->text().toStdString();
    EXPECT_FALSE(status->text().contains('\n'));
    EXPECT_TRUE(Script.Asked().isEmpty()) << Script.Asked().first().Text.toStdString();
    EXPECT_TRUE(Window->AnyConnectionPolling());
    Window.reset();
    AppClosing = false;
}

// Started with "/L" while one of two network peers refuses: nothing waits for a person. The
// refusal and the capacity error of the refused connection's device (logged every second) go to
// the status line, the healthy connection logs, and the refused one is tried again at every
// request, so its device is served once its peer listens.
TEST_F(MainLoggingTest, StartedWithLWhileAPeerRefusesAsksNothingAndLogsTheOthers)
{
    MeterSim later;
    ASSERT_TRUE(later.StartTcp());
    const std::uint16_t refusing = later.TcpPort();
    later.StopTcp();
    QFile f(Home + QStringLiteral("Logrift.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[Comm]\r\nComCount=2\r\n"
            "[Port_0]\r\nName=Net\r\nType=1\r\nHost=127.0.0.1\r\nPort="
        + QByteArray::number(Sim.TcpPort())
        + "\r\nQueryInterval=20\r\n"
          "[Port_1]\r\nName=Down\r\nType=1\r\nHost=127.0.0.1\r\nPort="
        + QByteArray::number(refusing)
        + "\r\nQueryInterval=20\r\n"
          "[Monitoring]\r\nMonCount=2\r\n"
          "[Meter_0]\r\nPortID=Net\r\nDevTypeIndex=8\r\nDevTypeName=Quorva K\r\nDevAddr=1\r\nDevMemo=Feeder\r\n"
          "MonEnabled=1\r\nMonItems=1\r\nMonIntervalMin=2\r\nMonUnitIsSec=1\r\nLogFileFormat=1\r\n"
          "[Meter_1]\r\nPortID=Down\r\nDevTypeIndex=8\r\nDevTypeName=Quorva K\r\nDevAddr=1\r\nDevMemo=Remote\r\n"
          "MonEnabled=1\r\nMonItems=1\r\nMonIntervalMin=1\r\nMonUnitIsSec=1\r\nLogFileFormat=1\r\n");
    f.close();

    Launch({ "/L" });
    auto* status = Window->findChild<QLabel*>("StatusPanel0");
    ASSERT_TRUE(status);
    ASSERT_NO_FATAL_FAILURE(RunUnattendedStart(*Window, [&] {
        // After the connect step.
        EXPECT_TRUE(
            status->text().startsWith(QStringLiteral("Cannot connect the host '127.0.0.1' at %1. ").arg(refusing)))
            << status->text().toStdString();
        ASSERT_EQ(Window->PortManager()->EntryName(1), "Down");
        EXPECT_EQ(Window->PortManager()->EntryStatus(1), "Not Available");
        ASSERT_EQ(Connections.size(), 2);
        EXPECT_TRUE(Connections[0]->IsRunning());
        EXPECT_TRUE(Connections[1]->IsRunning()) << "the refused connection polls, reconnecting at every request";
    }));
    EXPECT_EQ(status->text(), LoggingCapacityMessage("Down"));
    ASSERT_TRUE(Window->LoggingRunning);

    // The healthy meter's values reach its log.
    auto feederHasValues = [&] {
        const QDir folder(Home + "MonData");
        for (const QString& name : folder.entryList({ "Feeder*Real-Time.csv" }, QDir::Files)) {
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
            for (int i = 1; i < lines.size(); ++i)
                if (lines[i] != "EOF" && !lines[i].contains(",,"))
                    return true;
        }
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor(feederHasValues, 30000));

    // The peer comes up: the next request of the refused connection reaches it.
    FillQuorvaKProfile(later, 1, QStringLiteral("K"));
    ASSERT_TRUE(later.StartTcp(refusing));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !later.RequestLog().isEmpty(); }, 30000));
    EXPECT_TRUE(Script.Asked().isEmpty()) << Script.Asked().first().Text.toStdString();
    Window.reset();
    AppClosing = false;
}

// A logged meter behind a gateway goes silent (switched off, its line cut): the reads of every interval
// it cannot answer are lost data, in the device's total ("Number of lost data") as in its last log's,
// as a meter's that has not told who it is are. A read waits its whole time-out, four times over,
// before it is given up: most of an interval's reads never go out before the next record is due.
TEST_F(MainLoggingTest, AnOutageCountsTheReadsOfItsLostIntervalsInTheLostData)
{
    WriteIni();
    Launch({ "/L" });
    ASSERT_NO_FATAL_FAILURE(RunUnattendedStart(*Window));
    ASSERT_TRUE(Window->LoggingRunning);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FirstCsvRecord(Csv("Real-Time")).isEmpty(); }, 30000));
    const TDeviceFormRef form = TDeviceFormRef::Of(MdiChildForms(true).value(0));
    ASSERT_TRUE(form.IsDevice());

    SimFault silent;
    silent.Kind = SimFault::NoReply;
    silent.Times = -1;
    Sim.AddFault(silent);
    const int lostBefore = form.Figures().Lost;
    const qsizetype rowsBefore = Csv("Real-Time").size();
    // Five rows written while the meter does not answer: at least four whole intervals lost.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Csv("Real-Time").size() >= rowsBefore + 5; }, 60000));
    const TCommFigures figures = form.Figures();
    EXPECT_GT(figures.LostLastRecord, 0);
    EXPECT_GE(figures.Lost - lostBefore, 4) << "lost before " << lostBefore << ", now " << figures.Lost;
}

// Outages of every kind the link shows (a gateway's 0x0B and 0x0A, a silent meter, a dropped connection, a
// meter swapped behind the gateway), each long enough for the meter to be asked again who it is, with the
// device window's page reads going on as a user has them: every interval from the first row to the last has
// exactly one row, on the interval's grid, and the empty rows are the lost data. A page read in flight when
// the meter falls silent is given up and counted lost as well: at most one per outage.
TEST_F(MainLoggingTest, EveryIntervalOfAnOutageHasItsRowOnTheGrid)
{
    // The meter reads 100 V at its PT of 400/100.
    Sim.SetFloat(1, 0x4002, 100.0F);
    WriteIni();
    Launch({ "/L" });
    ASSERT_NO_FATAL_FAILURE(RunUnattendedStart(*Window));
    ASSERT_TRUE(Window->LoggingRunning);
    // Behind the gateway, the meter is replaced by another with its own serial number and a PT of 2000/100,
    // reading 230 V: through the old meter's ratio that would be 920 V.
    const auto swap = [&] {
        TQuorvaKProfile other = TQuorvaKProfile::FromModelText(QStringLiteral("K"));
        other.SerialNumber = QStringLiteral("QK2025-000913");
        other.Pt1Tenths = 20000;
        other.ApplyTo(Sim, 1);
        Sim.SetFloat(1, 0x4002, 230.0F);
    };
    ASSERT_NO_FATAL_FAILURE(
        RunOutages({ { "0x0B", SimFault::Exception, 0x0B, {} }, { "0x0A", SimFault::Exception, 0x0A, {} },
                       { "silence", SimFault::NoReply, 0, {} }, { "reconnect", SimFault::CloseSocket, 0, {} },
                       { "swap", SimFault::Exception, 0x0B, swap } },
            true));

    // The first meter's rows, then the second's, each through its own ratio.
    QStringList volts;
    for (const QString& line : Csv("Real-Time").mid(1))
        if (line != "EOF" && !line.section(',', 1, 1).isEmpty())
            volts.append(line.section(',', 1, 1));
    ASSERT_FALSE(volts.isEmpty());
    const qsizetype firstOfSecond = volts.indexOf(QStringLiteral("4600"));
    ASSERT_GT(firstOfSecond, 0) << volts.join(' ').toStdString();
    EXPECT_EQ(volts.mid(0, firstOfSecond), QStringList(firstOfSecond, QStringLiteral("400")));
    EXPECT_EQ(volts.mid(firstOfSecond), QStringList(volts.size() - firstOfSecond, QStringLiteral("4600")));
}

// A silent meter on a serial line: the same rows and counts. Only the logging reads go out, so that the lost
// data are the empty rows exactly.
TEST_F(MainLoggingTest, EveryIntervalOfASilenceOnASerialLineHasItsRowOnTheGrid)
{
    MeterSim line;
    FillQuorvaKProfile(line, 1, QStringLiteral("K"));
    ASSERT_TRUE(line.StartRtu()) << line.LastError().toStdString();
    ASSERT_TRUE(WriteMetersIni(Home, 0,
        { { "Line",
            "DevTypeIndex=8\r\nDevTypeName=Quorva K\r\nDevAddr=1\r\nDevMemo=Feeder\r\n"
            "MonEnabled=1\r\nMonItems=1\r\nMonIntervalMin=2\r\nMonUnitIsSec=1\r\nLogFileFormat=1\r\n",
            line.RtuPath().toUtf8() } }));
    ASSERT_NO_FATAL_FAILURE(LaunchLoggingOnly());
    ASSERT_NO_FATAL_FAILURE(RunOutages({ { "silence", SimFault::NoReply, 0, {}, &line } }, false));
    Window.reset();
    AppClosing = false;
}

// Every family's logged meter behind one gateway, in every log format: a 0x0B run long enough for each to be
// asked again who it is gives every interval its row in every group and user file or sheet, on the grid, and
// the empty rows are the lost data.
class MainLoggingFamiliesTest : public MainLoggingTest {
protected:
    struct TFamilyCase {
        const char* Memo;
        TDeviceFamilyCreator (*Register)();
        TDeviceFamilyId Family;
        int TypeIndex;
        const char* TypeName;
        void (*Fill)(MeterSim&, int, const QString&);
        const char* Model;
        int Format; // 0 text, 1 CSV, 2 workbook
    };
    static constexpr TFamilyCase Cases[] = {
        { "QK", RegisterQuorvaKFamily, dfQuorvaK, 8, "Quorva K", FillQuorvaKProfile, "K", 1 },
        { "QP", RegisterQuorvaPFamily, dfQuorvaP, 6, "Quorva-P5", FillQuorvaPProfile, "P5:3.05", 0 },
        { "QC", RegisterQuorvaFamily, dfQuorva, 13, "Quorva", FillQuorvaProfile, "Quorva", 2 },
        { "FX", RegisterFerix600Family, dfFerix600, 16, "Ferix 640", FillFerix600Profile, "643", 2 },
        { "OM", RegisterOmbrel850Family, dfOmbrel850, 19, "Ombrel 861", FillOmbrel850Profile, "861", 1 },
        { "OM2", RegisterOmbrel850Family, dfOmbrel850, 19, "Ombrel 861", FillOmbrel850Profile, "861", 2 },
        { "QR", RegisterQuorvaRFamily, dfQuorvaR, 3, "Quorva-R7", FillQuorvaRProfile, "R7", 0 },
    };
    void SetUp() override
    {
        MainLoggingTest::SetUp();
        // The workbook templates as the program puts them in place.
        InstallProgramFiles(Home);
        ASSERT_TRUE(QFile::exists(Home + "TMPL/Mon_Ombrel850.xlt"));
        for (std::size_t k = 0; k < std::size(Cases); ++k) {
            PreviousFamilies[k] = Cases[k].Register();
            Cases[k].Fill(Sim, static_cast<int>(k) + 1, QString::fromLatin1(Cases[k].Model));
        }
    }
    void TearDown() override
    {
        Window.reset();
        AppClosing = false;
        for (std::size_t k = std::size(Cases); k-- > 0;)
            RegisterDeviceFamily(Cases[k].Family, PreviousFamilies[k]);
        MainLoggingTest::TearDown();
    }
    TDeviceFamilyCreator PreviousFamilies[std::size(Cases)] {};
};

TEST_F(MainLoggingFamiliesTest, EveryFamilyHasARowForEveryIntervalOfAnOutage)
{
    QList<TIniMeter> meters;
    for (std::size_t k = 0; k < std::size(Cases); ++k) {
        const QByteArray unit = QByteArray::number(k + 1);
        meters.append({ "Net" + unit,
            "DevTypeIndex=" + QByteArray::number(Cases[k].TypeIndex) + "\r\nDevTypeName=" + Cases[k].TypeName
                + "\r\nDevAddr=" + unit + "\r\nDevMemo=" + Cases[k].Memo
                + "\r\nMonEnabled=1\r\nMonItems=1\r\nMonIntervalMin=2\r\nMonUnitIsSec=1\r\nLogFileFormat="
                + QByteArray::number(Cases[k].Format) + "\r\n",
            {} });
    }
    ASSERT_TRUE(WriteMetersIni(Home, Sim.TcpPort(), meters));
    ASSERT_NO_FATAL_FAILURE(LaunchLoggingOnly());
    QMap<QString, TLoggedForm*> forms;
    for (TLoggedForm* form : Window->LoggedForms())
        forms[DeviceOf(form).Memo()] = form;
    ASSERT_EQ(forms.size(), qsizetype(std::size(Cases)));
    // The row each device is at.
    const auto rowsNow = [&] {
        QMap<QString, int> rows;
        for (auto it = forms.cbegin(); it != forms.cend(); ++it)
            rows[it.key()] = it.value()->LoggingCycle().RecordIndex;
        return rows;
    };
    const auto allPast = [&](const QMap<QString, int>& start, int more) {
        return QTest::qWaitFor(
            [&] {
                const QMap<QString, int> now = rowsNow();
                for (auto it = start.cbegin(); it != start.cend(); ++it)
                    if (now.value(it.key()) < it.value() + more)
                        return false;
                return true;
            },
            60000);
    };
    const auto all = [&](bool renewing) {
        return QTest::qWaitFor(
            [&] {
                for (TLoggedForm* form : std::as_const(forms))
                    if (form->RenewingIdentity() != renewing)
                        return false;
                return true;
            },
            60000);
    };
    // Two rows of every device, then the gateway answers 0x0B for every unit.
    QMap<QString, int> none;
    for (const TFamilyCase& c : Cases)
        none[c.Memo] = 1;
    ASSERT_TRUE(allPast(none, 2));
    QMap<QString, int> lostBefore;
    for (auto it = forms.cbegin(); it != forms.cend(); ++it)
        lostBefore[it.key()] = DeviceOf(it.value()).Figures().Lost;
    SimFault refused;
    refused.Kind = SimFault::Exception;
    refused.Value = 0x0B;
    refused.Times = -1;
    Sim.AddFault(refused);
    ASSERT_TRUE(all(true));
    ASSERT_TRUE(allPast(rowsNow(), 3));
    Sim.ClearFaults();
    ASSERT_TRUE(all(false));
    ASSERT_TRUE(allPast(rowsNow(), 2));
    Window->DataLogging()->StopDataLogging();
    TWorkbookMerger::Instance().WaitIdle();

    for (const TFamilyCase& c : Cases) {
        SCOPED_TRACE(c.Memo);
        TLoggedForm& form = *forms.value(QString::fromLatin1(c.Memo));
        const int lost = DeviceOf(&form).Figures().Lost - lostBefore[c.Memo];
        const int reads = form.MonitoringCommandCount();
        const QMap<QString, QList<std::pair<QString, bool>>> files = DeviceRows(c.Memo);
        ASSERT_FALSE(files.isEmpty());
        // The intervals with no value in any file of the device: every read of theirs was lost.
        QSet<QString> emptyInAll;
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            QDateTime previous;
            QSet<QString> empty;
            for (const auto& [stamp, value] : it.value()) {
                const QDateTime time = QDateTime::fromString(stamp, "yyyy-MM-dd hh:mm:ss");
                if (previous.isValid()) {
                    EXPECT_EQ(previous.secsTo(time), 2) << stamp.toStdString();
                }
                previous = time;
                if (!value)
                    empty.insert(stamp);
            }
            std::printf("%s: %d empty rows of %d\n", qPrintable(it.key()), static_cast<int>(empty.size()),
                static_cast<int>(it.value().size()));
            EXPECT_GE(it.value().size(), 7);
            EXPECT_GE(empty.size(), 3);
            emptyInAll = it == files.cbegin() ? empty : emptyInAll.intersect(empty);
        }
        // The interval the gateway's first refusal fell in may have had some of its reads answered.
        const int empty = static_cast<int>(emptyInAll.size());
        std::printf("%s: %d intervals empty, %d lost, %d reads an interval\n", c.Memo, empty, lost, reads);
        EXPECT_GE(lost, empty * reads);
        EXPECT_LE(lost, (empty + 1) * reads);
    }
}

// Three Quorva-P5 meters of firmware 3.01 behind one gateway, logged as text (and summed), CSV and workbook, are
// replaced by Quorva-P4 meters of firmware 3.00 (another register map and template, so new arrays and a new
// set) while the gateway refuses with 0x0B: every interval from the first row to the last has its row in every
// group of every device, across the old set and the new, and in the summary, whose column names the device as
// it is now.
class MainLoggingModelChangeTest : public MainLoggingTest {
protected:
    void SetUp() override
    {
        MainLoggingTest::SetUp();
        InstallProgramFiles(Home);
        Previous = RegisterQuorvaPFamily();
    }
    void TearDown() override
    {
        Window.reset();
        AppClosing = false;
        RegisterDeviceFamily(dfQuorvaP, Previous);
        MainLoggingTest::TearDown();
    }
    TDeviceFamilyCreator Previous {};
};

TEST_F(MainLoggingModelChangeTest, EveryIntervalHasItsRowInEveryFileAcrossAModelChangeBehindAGateway)
{
    const QStringList memos { "QPtext", "QPcsv", "QPbook" };
    QList<TIniMeter> meters;
    for (int k = 0; k < 3; ++k) {
        FillQuorvaPProfile(Sim, k + 1, QStringLiteral("P5:3.01"));
        const QByteArray unit = QByteArray::number(k + 1);
        meters.append({ "Net" + unit,
            "DevTypeIndex=6\r\nDevTypeName=Quorva-P5\r\nDevAddr=" + unit + "\r\nDevMemo=" + memos[k].toUtf8()
                + "\r\nMonEnabled=1\r\nMonItems=1,1,0,0,1\r\nMonIntervalMin=3\r\nMonUnitIsSec=1\r\nLogFileFormat="
                + QByteArray::number(k) + "\r\n",
            {} });
    }
    ASSERT_TRUE(WriteMetersIni(Home, Sim.TcpPort(), meters));
    {
        IniFile ini(Home + QStringLiteral("Logrift.ini"));
        ini.WriteBool(QStringLiteral("Monitoring"), QStringLiteral("MonSumEnabled"), true);
        ASSERT_TRUE(ini.UpdateFile());
    }
    ASSERT_NO_FATAL_FAILURE(LaunchLoggingOnly());
    QList<TLoggedForm*> forms;
    for (const QString& memo : memos)
        for (TLoggedForm* form : Window->LoggedForms())
            if (DeviceOf(form).Memo() == memo)
                forms.append(form);
    ASSERT_EQ(forms.size(), 3);
    const QString oldName = DeviceLogSettings(*forms[0]).FileName;
    // Rows of the text device so far, in all its sets.
    const auto textRows = [&] {
        int rows = 0;
        for (const auto& file : LogRows(memos[0] + " (*.Real-Time.txt"))
            rows += int(file.size());
        return rows;
    };
    const auto all = [&](const std::function<bool(TLoggedForm&)>& holds) {
        return QTest::qWaitFor(
            [&] { return std::all_of(forms.begin(), forms.end(), [&](TLoggedForm* form) { return holds(*form); }); },
            60000);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return textRows() >= 2; }, 60000));
    SimFault refused;
    refused.Kind = SimFault::Exception;
    refused.Value = 0x0B;
    refused.Times = -1;
    Sim.AddFault(refused);
    ASSERT_TRUE(all([](TLoggedForm& form) { return form.RenewingIdentity(); }));
    const int during = textRows();
    ASSERT_TRUE(QTest::qWaitFor([&] { return textRows() >= during + 2; }, 30000));
    for (int k = 0; k < 3; ++k)
        FillQuorvaPProfile(Sim, k + 1, QStringLiteral("P4:3.00"));
    Sim.ClearFaults();
    ASSERT_TRUE(all([](TLoggedForm& form) {
        return !form.RenewingIdentity() && form.LoggingSettings().TemplateName == "Mon_Quorva-P";
    }));
    const int after = textRows();
    ASSERT_TRUE(QTest::qWaitFor([&] { return textRows() >= after + 3; }, 30000));
    Window->DataLogging()->StopDataLogging();
    TWorkbookMerger::Instance().WaitIdle();

    // Every group of a log, over all its sets: one row per interval of 3 s (a tick late on a loaded machine
    // moves the grid on by a second; an interval without its row leaves 6 s).
    const auto groupTimes = [&](const QString& pattern) {
        QMap<QString, QStringList> groups;
        const auto files = LogRows(pattern);
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            // "name.yyyymmdd[.n].group.txt", or "book.xls|group".
            const QString group = it.key().contains('|') ? it.key().section('|', 1) : it.key().section('.', -2, -2);
            for (const auto& [time, value] : it.value())
                groups[group].append(time);
        }
        for (QStringList& times : groups)
            times.sort();
        return groups;
    };
    const auto expectEveryInterval = [](const QStringList& times) {
        for (qsizetype k = 1; k < times.size(); ++k) {
            const qint64 step = QDateTime::fromString(times[k - 1], "yyyy-MM-dd hh:mm:ss")
                                    .secsTo(QDateTime::fromString(times[k], "yyyy-MM-dd hh:mm:ss"));
            EXPECT_TRUE(step >= 3 && step < 6) << step << " s before " << times[k].toStdString();
        }
    };
    QStringList textTimes;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(memos[k].toStdString());
        const QMap<QString, QStringList> groups = groupTimes(memos[k] + " (*");
        EXPECT_EQ(groups.keys(), QStringList({ "Demand", "Energy", "Real-Time" }));
        for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            std::printf("%s %s: %d rows\n", qPrintable(memos[k]), qPrintable(it.key()), int(it.value().size()));
            EXPECT_GE(it.value().size(), 7);
            expectEveryInterval(it.value());
            EXPECT_EQ(it.value(), groups.first()) << "every file of the device has the same rows";
        }
        if (k == 0)
            textTimes = groups.value("Real-Time");
    }
    // The summary: a row for every record of its member, and the member's name as it is now above its column.
    const QMap<QString, QStringList> parts = groupTimes(QStringLiteral("2*.txt"));
    EXPECT_EQ(parts.keys(), QStringList({ "DMD_P", "EP_EXP", "EP_IMP", "EP_TOTAL" }));
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_EQ(it.value(), textTimes);
    }
    // Each summary cell is what the member logged for the interval: its first energy, or nothing.
    const auto firstValues = [&](const QString& pattern) {
        QMap<QString, QString> values;
        const QDir folder(Home + "MonData");
        for (const QString& name : folder.entryList({ pattern }, QDir::Files)) {
            QFile file(folder.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            for (const QString& line : QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts))
                if (line.startsWith("20"))
                    values[line.section('\t', 0, 0)] = line.section('\t', 1, 1);
        }
        return values;
    };
    const QMap<QString, QString> energy = firstValues(memos[0] + " (*.Energy.txt");
    EXPECT_EQ(firstValues("2*.EP_IMP.txt"), energy);
    EXPECT_TRUE(energy.values().contains(QString())) << "the outage's rows are empty";
    const QString newName = DeviceLogSettings(*forms[0]).FileName;
    EXPECT_NE(newName, oldName);
    QStringList summaries = QDir(Home + "MonData").entryList({ "2*.EP_IMP.txt" }, QDir::Files);
    std::sort(summaries.begin(), summaries.end(), [](const QString& a, const QString& b) {
        return a.count('.') != b.count('.') ? a.count('.') < b.count('.') : a < b;
    });
    ASSERT_FALSE(summaries.isEmpty());
    QFile last(Home + "MonData/" + summaries.last());
    ASSERT_TRUE(last.open(QIODevice::ReadOnly));
    const QStringList header = QString::fromUtf8(last.readLine()).trimmed().split('\t');
    EXPECT_EQ(header.value(1), newName) << summaries.join(' ').toStdString();
}

// Two summed meters logged every second hold twice the summary's rows per set: the summary rolls over by its
// own count and has a row for every record of its members, in every set, in CSV as in workbooks.
TEST_F(MainLoggingTest, AtOneSecondEveryMemberRecordHasItsSummaryRowInEverySet)
{
    FillQuorvaKProfile(Sim, 2, QStringLiteral("K"));
    for (const int format : { 1, 2 }) {
        SCOPED_TRACE(format);
        QDir(Home + "MonData").removeRecursively();
        QByteArray ini = "[Comm]\r\nComCount=1\r\n[Port_0]\r\nName=Net\r\nType=1\r\nHost=127.0.0.1\r\nPort="
            + QByteArray::number(Sim.TcpPort())
            + "\r\nQueryInterval=20\r\n[Monitoring]\r\nMonSumEnabled=1\r\nExcelSheetMaxRow=4\r\nMonCount=2\r\n";
        for (int k = 0; k < 2; ++k)
            ini += "[Meter_" + QByteArray::number(k)
                + "]\r\nPortID=Net\r\nDevTypeIndex=8\r\nDevTypeName=Quorva K\r\nDevAddr=" + QByteArray::number(k + 1)
                + "\r\nDevMemo=Feed" + QByteArray::number(k + 1)
                + "\r\nMonEnabled=1\r\nMonItems=0,0,0,0,1\r\nMonIntervalMin=1\r\nMonUnitIsSec=1\r\nLogFileFormat="
                + QByteArray::number(format) + "\r\n";
        QFile f(Home + QStringLiteral("Logrift.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ini);
        f.close();
        InstallProgramFiles(Home);

        Launch({ "/L" });
        ASSERT_NO_FATAL_FAILURE(RunUnattendedStart(*Window));
        ASSERT_TRUE(Window->LoggingRunning);
        // Four sets of the summary, each of three rows.
        const QStringList summaryParts { format == 2 ? "2*.xls" : "2*.EP_IMP.csv" };
        ASSERT_TRUE(QTest::qWaitFor([&] { return QDir(Home + "MonData").entryList(summaryParts).size() >= 4; }, 60000));
        Window->DataLogging()->StopDataLogging();
        TWorkbookMerger::Instance().WaitIdle();

        // The time column of every set of a log.
        const auto times = [&](const QString& pattern, const QString& sheet) {
            QStringList all;
            const QDir folder(Home + "MonData");
            for (const QString& name : folder.entryList({ pattern }, QDir::Files)) {
                if (format == 2) {
                    Workbook book;
                    EXPECT_TRUE(book.Open(folder.filePath(name))) << name.toStdString();
                    const int s = sheet.isEmpty() ? 1 : book.SheetIndex(sheet);
                    for (int r = 1; r <= book.UsedRowCount(s); ++r) {
                        WorkbookCell time;
                        if (book.ReadCell(s, r, 1, &time) && time.ToText().startsWith("20"))
                            all << time.ToText();
                    }
                } else {
                    QFile file(folder.filePath(name));
                    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
                    for (const QString& line : QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts))
                        if (line.startsWith("20"))
                            all << line.section(',', 0, 0);
                }
            }
            all.sort();
            return all;
        };
        const bool book = format == 2;
        const QStringList summary = times(book ? "2*.xls" : "2*.EP_IMP.csv", QString());
        std::printf("%d summary rows in %d sets\n", static_cast<int>(summary.size()),
            static_cast<int>(QDir(Home + "MonData").entryList({ book ? "2*.xls" : "2*.EP_IMP.csv" }).size()));
        ASSERT_GE(summary.size(), 9);
        for (const char* member : { "Feed1", "Feed2" }) {
            SCOPED_TRACE(member);
            QStringList records = times(QString::fromLatin1(member) + (book ? " (*.xls" : " (*.Energy.csv"), "Energy");
            // A record of the interval logging stopped in may be without its partner's, and so without its
            // summary row; so may one logged at the start before the other meter told who it is.
            while (!records.isEmpty() && records.last() > summary.last())
                records.removeLast();
            qsizetype early = 0;
            while (early < records.size() && records[early] < summary.first())
                ++early;
            EXPECT_LE(early, 2);
            records = records.mid(early);
            EXPECT_EQ(records, summary);
        }
        Window.reset();
        AppClosing = false;
    }
}

// A host that refused is tried again by the next Connect: the meter or gateway may have been switched
// on since. The message says what to check.
// A Quorva K added where an Ombrel 852 answers: the user is told once that the meter is of another
// type, visits the Connection Manager, then disconnects from the menu. The line stops within 2 s,
// and no word comes back again and again meanwhile.
TEST_F(MainLoggingTest, AMeterOfAnotherFamilyNeverKeepsTheUserFromDisconnecting)
{
    Sim.RemoveUnit(1);
    FillOmbrel850Profile(Sim, 1, QStringLiteral("852"));
    WriteIni();
    Start();
    // Every box that only tells is answered OK as the user would; they are counted below.
    Script.Unexpected = [](const QString&) {};
    Script.OnDialog([](QDialog& dialog) { EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 10000)); });
    Act("OperateStartComm")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->AnyConnectionPolling(); }, 10000));
    const auto told = [&](const char* text) {
        return std::count_if(Script.Asked().begin(), Script.Asked().end(),
            [&](const AskedQuestion& q) { return q.Text.contains(QLatin1String(text)); });
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return told("Unknown device type") > 0; }, 10000));

    // The user looks at the Connection Manager, and at every box, while the meter answers a while.
    const auto meterAnswers = [this] {
        const qsizetype requests = Sim.RequestLog().size();
        EXPECT_TRUE(QTest::qWaitFor([&] { return Sim.RequestLog().size() > requests + 10; }, 10000));
    };
    Script.OnDialog([&](QDialog& dialog) {
        meterAnswers();
        dialog.reject();
    });
    for (int i = 0; i < 3; ++i)
        Script.Answer(PromptAnswer::Ok, meterAnswers);
    Act("SetPortManager")->trigger();
    meterAnswers();

    const qsizetype before = Script.Asked().size();
    Act("OperateStopComm")->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Window->AnyConnectionRunning(); }, 2000));
    EXPECT_FALSE(QTest::qWaitFor([&] { return Script.Asked().size() > before + 1; }, 3000));
    QStringList words;
    for (const AskedQuestion& q : Script.Asked())
        words << q.Text;
    EXPECT_LE(told("has changed while a question was open"), 1) << words.join('\n').toStdString();
    EXPECT_LE(told("Unknown device type"), 1) << words.join('\n').toStdString();
}

TEST_F(MainLoggingTest, ConnectTriesAHostThatRefusedAgain)
{
    MeterSim later;
    ASSERT_TRUE(later.StartTcp());
    const std::uint16_t refusing = later.TcpPort();
    later.StopTcp();
    ASSERT_TRUE(WriteOneMeterIni(
        Home, refusing, "DevTypeIndex=8\r\nDevTypeName=Quorva K\r\nDevAddr=1\r\nDevMemo=Feeder\r\nMonEnabled=1\r\n"));
    Start();
    const auto testWindowCloses
        = [](QDialog& dialog) { EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 10000)); };
    Script.OnDialog(testWindowCloses);
    Script.Answer(PromptAnswer::Ok);
    Act("OperateStartComm")->trigger();
    ASSERT_EQ(Script.Asked().size(), 2);
    const AskedQuestion error = Script.Asked().last();
    EXPECT_EQ(error.Caption, "Error");
    EXPECT_TRUE(error.Text.startsWith(QString("Cannot connect the host '127.0.0.1' at %1. ").arg(refusing)))
        << error.Text.toStdString();
    for (const char* advice : { "address", "port", "meter or gateway is switched on" })
        EXPECT_TRUE(error.Text.contains(advice)) << error.Text.toStdString();
    EXPECT_EQ(Window->PortManager()->EntryStatus(0), "Not Available");
    EXPECT_FALSE(Window->AnyConnectionPolling());

    // The meter is switched on: Connect reaches it.
    FillQuorvaKProfile(later, 1, QStringLiteral("K"));
    ASSERT_TRUE(later.StartTcp(refusing));
    Script.ClearAsked();
    Script.OnDialog(testWindowCloses);
    Window->UpdateActions();
    ASSERT_TRUE(Act("OperateStartComm")->isEnabled());
    Act("OperateStartComm")->trigger();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return Window->AnyConnectionPolling() && !later.RequestLog().isEmpty(); }, 10000));
    EXPECT_EQ(Window->PortManager()->EntryStatus(0), "Available");
    EXPECT_EQ(Script.Asked().size(), 1) << "the test window alone";
    Window->OperateStopComm();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Window->AnyConnectionRunning(); }, 10000));
}

// Started with "/L" against peers that misbehave: one answers the identification as another type of
// meter, one answers every read with an exception, one answers with frames that are not the answer.
// No box waits for a person (every message that only tells goes to the status line), and every
// connection goes on polling.
TEST_F(MainLoggingTest, StartedWithLNoBoxWaitsWhatEverThePeersAnswer)
{
    Sim.SetText(1, 0xF000, QStringLiteral("ZX-9 unknown"), 9);
    MeterSim refusing;
    FillQuorvaKProfile(refusing, 1, QStringLiteral("K"));
    MeterSim garbage;
    FillQuorvaKProfile(garbage, 1, QStringLiteral("K"));
    SimFault exception;
    exception.Kind = SimFault::Exception;
    exception.Value = 2;
    exception.Times = 1000000;
    refusing.AddFault(exception);
    for (const SimFault::TKind kind : { SimFault::ExtraBytes, SimFault::MissingBytes, SimFault::WrongTransactionId }) {
        SimFault fault;
        fault.Kind = kind;
        fault.Value = 3;
        fault.Times = 4;
        garbage.AddFault(fault);
    }
    ASSERT_TRUE(refusing.StartTcp() && garbage.StartTcp());
    QByteArray ini = "[Comm]\r\nComCount=3\r\n";
    const QList<std::uint16_t> ports = { Sim.TcpPort(), refusing.TcpPort(), garbage.TcpPort() };
    for (int i = 0; i < 3; ++i)
        ini += "[Port_" + QByteArray::number(i) + "]\r\nName=Net" + QByteArray::number(i)
            + "\r\nType=1\r\nHost=127.0.0.1\r\nPort=" + QByteArray::number(ports[i]) + "\r\nQueryInterval=20\r\n";
    ini += "[Monitoring]\r\nMonCount=3\r\n";
    for (int i = 0; i < 3; ++i)
        ini += "[Meter_" + QByteArray::number(i) + "]\r\nPortID=Net" + QByteArray::number(i)
            + "\r\nDevTypeIndex=8\r\nDevTypeName=Quorva K\r\nDevAddr=1\r\nDevMemo=Meter" + QByteArray::number(i)
            + "\r\nMonEnabled=1\r\nMonItems=1\r\nMonIntervalMin=1\r\nMonUnitIsSec=1\r\nLogFileFormat=1\r\n";
    QFile f(Home + QStringLiteral("Logrift.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(ini);
    f.close();

    Launch({ "/L" });
    ASSERT_NO_FATAL_FAILURE(RunUnattendedStart(*Window));
    ASSERT_TRUE(Window->LoggingRunning);

    auto* status = Window->findChild<QLabel*>("StatusPanel0");
    ASSERT_TRUE(status);
    EXPECT_TRUE(QTest::qWaitFor([&] { return status->text().contains("Unknown device type 'ZX-9'"); }, 30000))
        << status->text().toStdString();
    // Every peer is still asked, long after its first misbehaviour.
    const qsizetype before[3] = { Sim.RequestLog().size(), refusing.RequestLog().size(), garbage.RequestLog().size() };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return Sim.RequestLog().size() > before[0] + 3 && refusing.RequestLog().size() > before[1] + 3
                && garbage.RequestLog().size() > before[2] + 3;
        },
        60000));
    EXPECT_TRUE(Script.Asked().isEmpty()) << Script.Asked().first().Text.toStdString();
    Window.reset();
    AppClosing = false;
}

// The summary log takes its members in the main window's MDI order at the start, front window
// first: the front device fixes the settings the others must share. Feed1 (front, 10 s, energy
// and demand) and Feed2 (10 s, energy) are summed; Feed3 (20 s), created first, is not.
TEST_F(MainLoggingTest, SummaryMembersRunFrontWindowFirst)
{
    for (int unit = 2; unit <= 3; ++unit)
        FillQuorvaKProfile(Sim, unit, QStringLiteral("K"));
    QByteArray ini = "[Comm]\r\nComCount=1\r\n[Port_0]\r\nName=NetA\r\nType=1\r\nHost=127.0.0.1\r\nPort="
        + QByteArray::number(Sim.TcpPort())
        + "\r\nQueryInterval=20\r\n[Monitoring]\r\nMonSumEnabled=1\r\nMonCount=3\r\n";
    const struct {
        const char* Memo;
        const char* Items;
        const char* Seconds;
    } meters[] = { { "Feed1", "0,1,0,0,1", "10" }, { "Feed2", "0,0,0,0,1", "10" }, { "Feed3", "0,0,0,0,1", "20" } };
    for (int k = 0; k < 3; ++k)
        ini += "[Meter_" + QByteArray::number(k)
            + "]\r\nPortID=NetA\r\nDevTypeIndex=8\r\nDevTypeName=Quorva K\r\nDevAddr=" + QByteArray::number(k + 1)
            + "\r\nDevMemo=" + meters[k].Memo + "\r\nMonEnabled=1\r\nMonItems=" + meters[k].Items
            + "\r\nMonIntervalMin=" + meters[k].Seconds + "\r\nMonUnitIsSec=1\r\nLogFileFormat=1\r\n";
    QFile f(Home + QStringLiteral("Logrift.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(ini);
    f.close();

    Start();
    Script.OnDialog([](QDialog& dialog) { EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 10000)); });
    Act("OperateStartComm")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->AnyConnectionPolling(); }, 10000));
    // The user brings Feed2 and then Feed1 to the front.
    for (const char* memo : { "Feed2", "Feed1" }) {
        for (QWidget* form : MdiChildForms(true)) {
            auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
            if (TDeviceFormRef::Of(form).Memo() == QLatin1String(memo) && sub)
                sub->mdiArea()->setActiveSubWindow(sub);
        }
    }
    Window->UpdateActions();
    Script.Answer(PromptAnswer::Yes);
    Act("OperateStartMonitor")->trigger();
    ASSERT_TRUE(Window->LoggingRunning);

    const auto summary = [this](const char* part) {
        // "20261215.EP_IMP.csv": the summary's parts carry no device name.
        const QDir folder(Home + "MonData");
        const QRegularExpression name(QStringLiteral("^\\d{8}\\.") + part + "\\.csv$");
        for (const QString& file : folder.entryList({ "*.csv" }, QDir::Files))
            if (name.match(file).hasMatch())
                return QString::fromUtf8(ReadFileBytes(folder.filePath(file))).split("\r\n", Qt::SkipEmptyParts);
        return QStringList();
    };
    // The first complete row of a part: the sum in its last cell.
    const auto completeSummary = [&](const char* part) {
        const QStringList lines = summary(part);
        for (int i = 1; i < lines.size(); ++i)
            if (lines[i] != "EOF" && !lines[i].endsWith(','))
                return lines[i];
        return QString();
    };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !completeSummary("EP_IMP").isEmpty() && !completeSummary("DMD_P").isEmpty(); }, 45000));
    const QString header = "Time,\"Feed1 (Quorva K,NetA,1)\",\"Feed2 (Quorva K,NetA,2)\",Sum";
    EXPECT_EQ(summary("EP_IMP").value(0), header);
    EXPECT_EQ(summary("DMD_P").value(0), header);
    // The sum is the sum of the two cells; Feed2 logs no demand and gives 0 there.
    const QStringList imp = completeSummary("EP_IMP").split(',');
    ASSERT_EQ(imp.size(), 4) << completeSummary("EP_IMP").toStdString();
    EXPECT_DOUBLE_EQ(imp[3].toDouble(), imp[1].toDouble() + imp[2].toDouble());
    const QStringList dmd = completeSummary("DMD_P").split(',');
    ASSERT_EQ(dmd.size(), 4) << completeSummary("DMD_P").toStdString();
    EXPECT_EQ(dmd[2], "0");
    EXPECT_DOUBLE_EQ(dmd[3].toDouble(), dmd[1].toDouble());

    Script.Answer(PromptAnswer::Yes);
    Act("OperateStopMonitor")->trigger();
    EXPECT_FALSE(Window->LoggingRunning);
    Window->OperateStopComm();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Window->AnyConnectionRunning(); }, 10000));
}

// A device restored from a configuration without its type name (and description): once the meter
// has identified itself, its caption and default log name carry the model, and so does the file.
TEST_F(MainLoggingTest, ADeviceSavedWithoutItsTypeNameTakesTheModelAtIdentification)
{
    ASSERT_TRUE(WriteOneMeterIni(Home, Sim.TcpPort(),
        "DevTypeIndex=8\r\nDevAddr=1\r\nMonEnabled=1\r\nMonItems=1\r\nMonIntervalMin=2\r\nMonUnitIsSec=1\r\n"
        "LogFileFormat=1\r\n"));
    Start();
    ASSERT_EQ(Window->DeviceForms().size(), 1);
    TFormDeviceLogic* form = Window->DeviceForms().first();
    EXPECT_EQ(form->DeviceTypeName, "");
    Script.OnDialog([](QDialog& dialog) { EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 10000)); });
    Act("OperateStartComm")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->IdentityKnown() && !form->CaptionRefreshPending; }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(form->DeviceTypeName, "Quorva K");
    EXPECT_EQ(form->Caption(), "Quorva K (Net,1) *");
    EXPECT_EQ(form->LogFileName, "Quorva K (Quorva K,Net,1)");
    EXPECT_EQ(form->DefaultLogFileName, form->LogFileName);
    Window->OperateStopComm();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Window->AnyConnectionRunning(); }, 10000));
    Close();
    IniFile saved(Home + QStringLiteral("Logrift.ini"));
    EXPECT_EQ(saved.ReadString("Meter_0", "DevTypeName", ""), "Quorva K");
    EXPECT_EQ(saved.ReadString("Meter_0", "DevMemo", ""), "Quorva K");
    EXPECT_EQ(saved.ReadString("Meter_0", "LogFileName", "x"), "");
}

// The logging selection of a device goes back to the file as the device now has it, also for a
// device that was added (or changed) while the program ran.
TEST_F(MainLoggingTest, MonItemsRoundTripAndAreSavedFromTheForm)
{
    struct Case {
        TDeviceFamilyId Family;
        QString Text;
    };
    for (const Case& c : { Case { dfQuorvaK, "1,0,1,0,0,0,0,0,1,1" }, Case { dfQuorvaP, "0,1,0,0,1,0,0,1,1" },
             Case { dfQuorva, "1,1,0,0,1" }, Case { dfFerix600, "0,1" }, Case { dfOmbrel850, "1,0,0,1,1,0,1,1" } }) {
        SCOPED_TRACE(c.Text.toStdString());
        auto form = MakeDevice(1, false);
        ApplyMonItems(*form, c.Family, c.Text);
        EXPECT_EQ(MonItemsText(*form, c.Family), c.Text);
    }
    // Short text: missing fields read as false and come back as "0".
    auto form = MakeDevice(1, false);
    ApplyMonItems(*form, dfFerix600, "1");
    EXPECT_EQ(MonItemsText(*form, dfFerix600), "1,0");

    WriteIni();
    Start();
    TNewDevice added;
    added.ConnectionName = "Net";
    added.TypeIndex = 8;
    added.TypeName = "Quorva K";
    added.Address = 2;
    added.Memo = "Added";
    auto* device = TDeviceFormWidget::DeviceOf<TFormDeviceLogic>(CreateDeviceWindow(added));
    ASSERT_TRUE(device);
    device->LoggingEnabled = true;
    device->LogItems[liThd] = true;
    device->LogItems[liEnergy] = true;
    Script.Answer(PromptAnswer::Yes);
    ASSERT_TRUE(Window->close());
    IniFile saved(Home + QStringLiteral("Logrift.ini"));
    ASSERT_EQ(saved.ReadInteger("Monitoring", "MonCount", -1), 2);
    QStringList items;
    for (const char* section : { "Meter_0", "Meter_1" })
        items << saved.ReadString(section, "DevMemo", "") + "=" + saved.ReadString(section, "MonItems", "");
    items.sort();
    EXPECT_EQ(items, QStringList({ "Added=0,0,1,0,1,0,0,0,0,0", "Feeder=1,0,0,0,0,0,0,0,0,0" }));
}

} // namespace
