// Two Quorva K meters on one Modbus TCP line, logged every 5 s: one answers, the other is silent.
// The line's time is the program clock, moved by what each exchange costs on a real line (a reply
// 200 ms, the scan interval; a time-out 5 s), with the one-second logging tick run at every whole
// second it passes; the real exchanges go to the simulator with short waits.

#include "Clock.h"
#include "FormatSettings.h"
#include "LoggingRun.h"
#include "MainWindowLink.h"
#include "Messages.h"
#include "MeterSim.h"
#include "Prompts.h"
#include "QuorvaKFamily.h"
#include "QuorvaKProfile.h"
#include "SchedulerHost.h"
#include "TestUtil.h"
#include "frmPModbus.h"
#include "frmQuorvaKForm.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int IntervalSeconds = 5;
constexpr std::int64_t ReplyMs = 200; // the connection's scan interval
constexpr std::int64_t TimeoutMs = 5000; // the network reply time-out

// The main window as the connection object, the devices and the logging run see it: logging runs,
// the page of the active device is refreshed, and the record-ready messages reach the run.
class Host : public QObject, public TSchedulerHost, public TMainWindowLink, public TLoggingHost {
public:
    Host()
    {
        TSchedulerHost::Install(this);
        TMainWindowLink::Install(this);
    }
    ~Host() override
    {
        TSchedulerHost::Install(nullptr);
        TMainWindowLink::Install(nullptr);
    }

    // TSchedulerHost
    bool LoggingRunning() const override { return Run && Run->LoggingRunning(); }
    bool NoWindowRefresh() const override { return false; }
    bool MultiwindowRefresh() const override { return false; }
    QWidget* ActiveDeviceForm() const override { return nullptr; }
    QString StatusText(int) const override { return {}; }
    void SetStatusText(int, const QString&) override { }
    void UpdateErrorSummary() override { }

    // TMainWindowLink
    QObject* MessageReceiver() override { return this; }
    void RefreshDeviceRow(QWidget*) override { }
    void ApplyWindowCountLimit(QWidget*) override { }
    int MaxSheetRows() const override { return 65536; }
    int ExcelSheetMaxRow() const override { return 64800; }
    bool PasswordAlways() const override { return true; }

    // TLoggingHost
    QList<TFormDeviceLogic*> DeviceForms() const override { return Forms; }
    bool CheckLoggingCapacity() override { return true; }
    bool StartedWithParameters() const override { return true; }
    TLogOptions LogOptions() const override { return Options; }
    bool AutoTime() const override { return false; }
    void LoggingStateChanged(bool) override { }
    void RefreshLoggingTimes() override { }

    QList<TFormDeviceLogic*> Forms;
    TLogOptions Options;
    TLoggingRun* Run = nullptr;

protected:
    void customEvent(QEvent* event) override
    {
        if (const TMessage* message = Messages::FromEvent(event); message && Run)
            Run->HandleRecordReady(message->WParam, message->LParam);
    }
};

class QuorvaKSilentNeighbour : public ::testing::Test {
protected:
    void SetUp() override
    {
        Previous = RegisterQuorvaKFamily();
        ASSERT_TRUE(QDir(Dir.path()).mkpath("MonData"));
        Lan.Options.TemplateFolder = ShippedTemplateFolder() + "/";
        FillQuorvaKProfile(Sim, 1, QStringLiteral("K:3.02"));
        ASSERT_TRUE(Sim.StartTcp());
        Sim.SetLogLimit(20000);

        Conn.ConnectionName = QStringLiteral("Net");
        Conn.IsNetwork = true;
        Conn.ModbusTcp->SetPort(Sim.TcpPort());
        // Short real waits; the program clock counts what they would cost on a real line.
        Conn.ModbusTcp->QueryInterval = 1;
        Conn.ModbusTcp->FrameInterval = 0;
        Conn.ModbusTcp->QueryTimeout = 400;
        Conn.ModbusTcp->SetConnectTimeout(2000);
        const auto scheduler = Conn.ModbusTcp->OnAfterResponse;
        Conn.ModbusTcp->OnAfterResponse = [this, scheduler](QObject* sender) {
            scheduler(sender);
            AfterExchange();
        };

        Silent = MakeMeter(2, QStringLiteral("Silent"));
        Healthy = MakeMeter(1, QStringLiteral("Healthy"));
        Run = std::make_unique<TLoggingRun>(Lan);
        Lan.Run = Run.get();
    }

    void TearDown() override
    {
        Run->StopDataLogging();
        if (Conn.Running) {
            Conn.StopPolling();
            EXPECT_TRUE(QTest::qWaitFor([this] { return !Conn.Running; }, 10000));
        }
        Conn.ModbusTcp->Close();
        Conn.DetachAllDevices();
        Lan.Run = nullptr;
        RegisterDeviceFamily(dfQuorvaK, Previous);
        TFormDeviceLogic::SetModelChangeHandler(nullptr);
    }

    std::unique_ptr<TFormQuorvaKForm> MakeMeter(std::uint8_t address, const QString& name)
    {
        auto form = std::make_unique<TFormQuorvaKForm>(nullptr, 0, TDeviceWindowClass {});
        form->FormCreate();
        form->DeviceAddress = address;
        form->DeviceMemo = name;
        form->LoggingEnabled = true;
        form->LogItems[liRealTime] = true;
        form->LogItems[liEnergy] = true;
        form->LogInterval = IntervalSeconds;
        form->LogIntervalInSeconds = true;
        form->LogFileFormat = 1; // CSV
        form->LogFilePath = Dir.filePath("MonData");
        form->LogFileName = name;
        Conn.AttachDevice(form.get());
        Lan.Forms.append(form.get());
        return form;
    }

    // One exchange has ended: the program clock moves by its cost on a real line, and every whole
    // second passed gets its logging tick, as the timer would give it between two exchanges.
    void AfterExchange()
    {
        const bool sent = !Conn.ModbusTcp->TxFrame.isEmpty();
        const std::int64_t cost = sent && Conn.ModbusTcp->ErrorKind == ekNoReply ? TimeoutMs : ReplyMs;
        const std::int64_t end = Elapsed + cost;
        while (NextSecond <= end) {
            Clock.Advance(NextSecond - Elapsed);
            Elapsed = NextSecond;
            NextSecond += 1000;
            if (Run->LoggingRunning())
                Run->MonitoringTimerTimer();
        }
        Clock.Advance(end - Elapsed);
        Elapsed = end;
        if (Waiting && Elapsed >= Until)
            Waiting->quit();
    }

    // Runs the event loop until the line's time has moved on by `ms` (qWaitFor would sleep between
    // its passes and hold every exchange up); false when that takes too long.
    bool RunFor(std::int64_t ms)
    {
        Until = Elapsed + ms;
        QEventLoop loop;
        Waiting = &loop;
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
        bound.start(240000);
        loop.exec();
        Waiting = nullptr;
        return Elapsed >= Until;
    }

    // The data rows of a device's log of one item group, as lists of fields.
    QList<QStringList> Rows(const QString& name, const QString& group) const
    {
        QFile file(Dir.filePath("MonData/" + name + ".20240315." + group + ".csv"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QList<QStringList> rows;
        const QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
        for (int i = 1; i < lines.size(); ++i)
            if (lines[i] != "EOF")
                rows.append(lines[i].split(','));
        return rows;
    }
    static bool Complete(const QStringList& row)
    {
        for (const QString& field : row)
            if (field.isEmpty())
                return false;
        return row.size() > 1;
    }
    static int CompleteCount(const QList<QStringList>& rows)
    {
        int count = 0;
        for (const QStringList& row : rows)
            count += Complete(row) ? 1 : 0;
        return count;
    }
    int RequestsTo(const char* unit) const
    {
        int count = 0;
        for (const QString& text : Sim.RequestLog())
            count += text.startsWith(QLatin1String(unit)) ? 1 : 0;
        return count;
    }

    QTemporaryDir Dir;
    ManualClock Clock { QDateTime(QDate(2024, 3, 15), QTime(10, 0, 30)) };
    ClockScope Scope { Clock };
    std::int64_t Elapsed = 0;
    std::int64_t NextSecond = 1000;
    std::int64_t Until = 0;
    QEventLoop* Waiting = nullptr;
    FormatSettingsOverride Neutral { FormatSettings() };
    ScriptedPrompts Asked;
    Host Lan;
    MeterSim Sim;
    TFormPModbus Conn;
    std::unique_ptr<TFormQuorvaKForm> Silent;
    std::unique_ptr<TFormQuorvaKForm> Healthy;
    std::unique_ptr<TLoggingRun> Run;
    TDeviceFamilyCreator Previous;
};

TEST_F(QuorvaKSilentNeighbour, HealthyRowsStayCompleteAndTheSilentMeterComesBackAtItsFirstReply)
{
    Asked.Unexpected = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    ASSERT_TRUE(Conn.ModbusTcp->Open());
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(Run->OperateStartMonitor());
    // The ticks come with the line's time, not with the run's own one-second timer.
    const_cast<QTimer&>(Run->MonitoringTimer()).stop();

    // Five minutes of the line with the silent meter.
    ASSERT_TRUE(RunFor(300000));
    for (const char* group : { "Real-Time", "Energy" }) {
        const QList<QStringList> healthy = Rows("Healthy", group);
        ASSERT_GE(healthy.size(), 58) << group;
        EXPECT_GE(CompleteCount(healthy) * 10, healthy.size() * 9)
            << group << ": " << CompleteCount(healthy) << " of " << healthy.size() << " rows complete";
        // Never identified: no cycle reads it with a map it may not have, so it has no rows yet.
        EXPECT_TRUE(Rows("Silent", group).isEmpty()) << group;
    }
    // Asked after waits of 1, 2, 4, 8 and 16 s, then about every 30 s: not at every turn.
    const int silentRequests = RequestsTo("02");
    EXPECT_GE(silentRequests, 8);
    EXPECT_LE(silentRequests, 20);
    EXPECT_GT(Silent->LostCountLastRecord, 0) << "each interval without it counts as a logging failure";
    EXPECT_EQ(Healthy->CommStatus, csNormal);

    // It answers again: back at its first reply, its rows fill again.
    FillQuorvaKProfile(Sim, 2, QStringLiteral("K:3.02"));
    ASSERT_TRUE(RunFor(60000));
    EXPECT_EQ(Silent->CommStatus, csNormal);
    EXPECT_FALSE(Silent->FirmwareVersion.isEmpty()) << "its identification waited for it";
    for (const char* group : { "Real-Time", "Energy" }) {
        const QList<QStringList> rows = Rows("Silent", group);
        ASSERT_GE(rows.size(), 5);
        for (int i = rows.size() - 4; i < rows.size(); ++i)
            EXPECT_TRUE(Complete(rows[i])) << group << " row " << i << ": " << rows[i].join(',').toStdString();
    }
}

} // namespace
