// The real program logging a meter into text, CSV and workbook files side by side, killed (SIGKILL) at
// several moments, one of them while it writes a workbook file anew: after a restart every workbook opens
// (in our reader and in libfreexl), holds every record the CSV log of its neighbour holds, once and in
// order, ends with its "EOF" cell, and nothing else is left beside the log files.
#include "MeterSim.h"
#include "QuorvaKProfile.h"
#include "Workbook.h"
#include "WorkbookDump.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Kills a process the moment a file whose name ends in `suffix` is written in a folder: blocked on the
// folder's change events, not polling.
class TKillOnWrite {
public:
    TKillOnWrite(const QString& folder, const QByteArray& suffix, qint64 pid)
        : Fd(inotify_init1(IN_NONBLOCK))
    {
        if (Fd < 0 || inotify_add_watch(Fd, QFile::encodeName(folder).constData(), IN_MODIFY) < 0)
            return;
        Thread = std::thread([this, suffix, pid] {
            alignas(inotify_event) char buffer[4096];
            while (!Stop) {
                pollfd ready { Fd, POLLIN, 0 };
                if (poll(&ready, 1, 100) <= 0)
                    continue;
                const ssize_t n = read(Fd, buffer, sizeof buffer);
                for (ssize_t at = 0; at < n;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                    if (event->len > 0 && QByteArray(event->name).endsWith(suffix)) {
                        ::kill(pid_t(pid), SIGKILL);
                        Killed = true;
                        return;
                    }
                    at += ssize_t(sizeof(inotify_event) + event->len);
                }
            }
        });
    }
    ~TKillOnWrite()
    {
        Stop = true;
        if (Thread.joinable())
            Thread.join();
        if (Fd >= 0)
            close(Fd);
    }
    std::atomic<bool> Killed { false };

private:
    int Fd;
    std::atomic<bool> Stop { false };
    std::thread Thread;
};

class WorkbookCrashTest : public ::testing::Test {
protected:
    static constexpr int Copies = 3;

    void SetUp() override
    {
        Program = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/logrift");
        if (!QFile::exists(Program))
            GTEST_SKIP() << "the program is not built";
        for (int unit = 1; unit <= 3; ++unit)
            FillQuorvaKProfile(Sim, unit, QStringLiteral("K"));
        ASSERT_TRUE(Sim.StartTcp());
        // The templates the build put beside the program.
        const QDir templates(QFileInfo(Program).absolutePath() + QStringLiteral("/TMPL"));
        const QStringList names = templates.entryList(QDir::Files);
        ASSERT_FALSE(names.isEmpty()) << templates.path().toStdString();
        for (int copy = 0; copy < Copies; ++copy) {
            ASSERT_TRUE(QDir().mkpath(Home(copy) + "TMPL"));
            for (const QString& name : names)
                ASSERT_TRUE(QFile::copy(templates.filePath(name), Home(copy) + "TMPL/" + name));
            WriteIni(copy);
        }
    }
    void TearDown() override
    {
        for (QProcess& process : Process) {
            if (process.state() != QProcess::NotRunning) {
                process.kill();
                process.waitForFinished(10000);
            }
        }
    }

    QString Home(int copy) const { return Dir.path() + QStringLiteral("/home%1/").arg(copy); }
    QString LogFolder(int copy) const { return Home(copy) + QStringLiteral("MonData"); }

    // Three Quorva K meters, each on its own connection, logged every second (real-time values and demand):
    // as text, as CSV and into a workbook.
    void WriteIni(int copy)
    {
        QByteArray text = "[Comm]\r\nComCount=3\r\n";
        for (int format = 0; format < 3; ++format)
            text += "[Port_" + QByteArray::number(format) + "]\r\nName=Net" + QByteArray::number(format)
                + "\r\nType=1\r\nHost=127.0.0.1\r\nPort=" + QByteArray::number(Sim.TcpPort())
                + "\r\nQueryInterval=20\r\n";
        text += "[Monitoring]\r\nMonCount=3\r\n";
        for (int format = 0; format < 3; ++format) {
            text += "[Meter_" + QByteArray::number(format) + "]\r\nPortID=Net" + QByteArray::number(format)
                + "\r\nDevTypeIndex=8\r\nDevTypeName=Quorva K\r\nDevAddr=" + QByteArray::number(format + 1)
                + "\r\nDevMemo=Feeder " + QByteArray::number(format)
                + "\r\nMonEnabled=1\r\nMonItems=1,1,0\r\nMonIntervalMin=1\r\nMonUnitIsSec=1\r\nLogFileFormat="
                + QByteArray::number(format) + "\r\n";
        }
        QFile f(Home(copy) + QStringLiteral("Logrift.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(text), text.size());
    }

    void Start(int copy, const QStringList& arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LOGRIFT_HOME", Home(copy));
        env.insert("XDG_CONFIG_HOME", Dir.path() + QStringLiteral("/config"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        Process[copy].setProcessEnvironment(env);
        Process[copy].setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Process[copy].start(Program, arguments);
        ASSERT_TRUE(Process[copy].waitForStarted(20000));
    }
    void Kill(int copy)
    {
        Process[copy].kill();
        ASSERT_TRUE(Ended(copy));
    }
    // The process has ended and QProcess has taken its end in (it may have done so already, while the
    // test waited for something else, so waitForFinished would answer false).
    bool Ended(int copy)
    {
        return QTest::qWaitFor([&] { return Process[copy].state() == QProcess::NotRunning; }, 20000);
    }

    QStringList Files(int copy, const QString& pattern) const
    {
        return QDir(LogFolder(copy)).entryList({ pattern }, QDir::Files);
    }
    // The CSV log's records' times (the first fields of its lines after the header, without "EOF"); endsInEof:
    // its last line is "EOF".
    QStringList CsvTimes(int copy, bool* endsInEof = nullptr) const
    {
        QStringList times;
        for (const QString& name : Files(copy, "*Real-Time.csv")) {
            QFile file(QDir(LogFolder(copy)).filePath(name));
            if (file.open(QIODevice::ReadOnly))
                for (const QString& line : QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts).mid(1))
                    times << line.section(',', 0, 0);
        }
        if (endsInEof)
            *endsInEof = !times.isEmpty() && times.last() == "EOF";
        if (!times.isEmpty() && times.last() == "EOF")
            times.removeLast();
        return times;
    }
    int CsvRecords(int copy) const { return int(CsvTimes(copy).size()); }

    QTemporaryDir Dir;
    QString Program;
    MeterSim Sim;
    QProcess Process[Copies];
};

TEST_F(WorkbookCrashTest, AfterAKillAtAnyMomentARestartLeavesEveryLoggedRowInTheWorkbookOnce)
{
    for (int copy = 0; copy < Copies; ++copy)
        Start(copy, { "/L" });
    // "/L" connects after 2 s and starts logging 30 s later.
    auto logging = [&](int copy) { return !Files(copy, "*.xls").isEmpty() && CsvRecords(copy) >= 1; };
    ASSERT_TRUE(QTest::qWaitFor([&] { return logging(0) && logging(1) && logging(2); }, 90000))
        << Files(0, "*").join(' ').toStdString() << " " << CsvRecords(0);

    // Killed as logging got under way; while a workbook file is written anew; a few records later.
    // Killed as logging got under way; while a workbook file is written anew; a few records later. Each
    // starts again at once: the start puts what the journals hold into the workbooks, without logging.
    Kill(0);
    Start(0, {});
    {
        TKillOnWrite killer(LogFolder(1), ".merge", Process[1].processId());
        ASSERT_TRUE(QTest::qWaitFor([&] { return killer.Killed.load(); }, 30000));
        ASSERT_TRUE(Ended(1));
    }
    Start(1, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return CsvRecords(2) >= 4; }, 30000));
    Kill(2);
    Start(2, {});

    for (int copy = 0; copy < Copies; ++copy) {
        SCOPED_TRACE(testing::Message() << "copy " << copy);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return Files(copy, "*.jnl").isEmpty() && Files(copy, "*.merge").isEmpty(); }, 60000))
            << Files(copy, "*").join(' ').toStdString();
        Kill(copy);
        EXPECT_EQ(Files(copy, "*").size(), Files(copy, "*.txt").size() + Files(copy, "*.csv").size() + 1)
            << Files(copy, "*").join(' ').toStdString();
        const QStringList books = Files(copy, "*.xls");
        ASSERT_EQ(books.size(), 1);
        const QString path = QDir(LogFolder(copy)).filePath(books.first());
        Workbook book;
        ASSERT_TRUE(book.Open(path)) << book.LastError().toStdString();
        EXPECT_EQ(FreexlDump(path), WorkbookModelDump(book)) << "libfreexl reads the file otherwise";
        const int sheet = book.SheetIndex("Real-Time");
        ASSERT_GT(sheet, 0);
        QStringList times;
        WorkbookCell cell;
        const int used = book.UsedRowCount(sheet);
        for (int row = 2; row < used; ++row) {
            ASSERT_TRUE(book.ReadCell(sheet, row, 1, &cell));
            times << cell.Text;
        }
        // A workbook that got no record before the kill is its template (no "EOF" cell yet), as a text log
        // that got none is no file yet.
        if (used > 1) {
            ASSERT_TRUE(book.ReadCell(sheet, used, 1, &cell));
            EXPECT_EQ(cell.Text, "EOF");
        }
        if (copy > 0) {
            EXPECT_GE(times.size(), 2);
        }
        // Its neighbour's CSV log, which a kill leaves ending in its "EOF" line too, saw the same moments:
        // the neighbours fall due at the same ticks and each record is on disk once written, so the workbook
        // holds a run of them, none twice, none left out, in order, and at the kill each had written the
        // record of the interval before or of the one under way.
        bool endsInEof = false;
        const QStringList csv = CsvTimes(copy, &endsInEof);
        EXPECT_TRUE(endsInEof) << csv.join(' ').toStdString();
        if (!times.isEmpty()) {
            const qsizetype first = csv.indexOf(times.first());
            ASSERT_GE(first, 0) << times.first().toStdString();
            const qsizetype common = std::min(times.size(), csv.size() - first);
            const std::string both = times.join(' ').toStdString() + " | " + csv.join(' ').toStdString();
            EXPECT_EQ(times.mid(0, common), csv.mid(first, common)) << both;
            EXPECT_LE(times.size() - common, 1) << both;
            EXPECT_GE(common, csv.size() - first - 1) << "the workbook lacks records its neighbour has: " << both;
        }
    }
}

// A stop by the system (SIGTERM, as at a shutdown) while logging: the program stops logging as Stop does
// and ends, and without a restart its workbook holds every row it wrote, with nothing left beside it.
TEST_F(WorkbookCrashTest, ATerminationSignalStopsLoggingWithEveryRowInTheWorkbook)
{
    Start(0, { "/L" });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Files(0, "*.xls").isEmpty() && CsvRecords(0) >= 3; }, 90000))
        << Files(0, "*").join(' ').toStdString();
    ASSERT_EQ(::kill(pid_t(Process[0].processId()), SIGTERM), 0);
    ASSERT_TRUE(Process[0].waitForFinished(20000));
    EXPECT_EQ(Process[0].exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Process[0].exitCode(), 0);

    EXPECT_EQ(Files(0, "*").size(), Files(0, "*.txt").size() + Files(0, "*.csv").size() + 1)
        << "no journal left: " << Files(0, "*").join(' ').toStdString();
    const QStringList books = Files(0, "*.xls");
    ASSERT_EQ(books.size(), 1);
    const QString path = QDir(LogFolder(0)).filePath(books.first());
    Workbook book;
    ASSERT_TRUE(book.Open(path)) << book.LastError().toStdString();
    const int sheet = book.SheetIndex("Real-Time");
    ASSERT_GT(sheet, 0);
    QStringList times;
    WorkbookCell cell;
    const int used = book.UsedRowCount(sheet);
    for (int row = 2; row < used; ++row) {
        ASSERT_TRUE(book.ReadCell(sheet, row, 1, &cell));
        times << cell.Text;
    }
    ASSERT_TRUE(book.ReadCell(sheet, used, 1, &cell));
    EXPECT_EQ(cell.Text, "EOF");
    // Its neighbour, logged into CSV at the same interval, saw the same moments: the workbook lacks none
    // of them (the neighbour's record in flight at the stop aside).
    const QStringList csv = CsvTimes(0);
    ASSERT_GE(csv.size(), 3);
    ASSERT_FALSE(times.isEmpty());
    const qsizetype first = csv.indexOf(times.first());
    ASSERT_GE(first, 0) << times.first().toStdString();
    const QStringList shared = csv.mid(first);
    EXPECT_GE(times.size(), shared.size() - 1) << times.join(' ').toStdString() << " | " << csv.join(' ').toStdString();
    EXPECT_EQ(times.mid(0, shared.size()), shared.mid(0, times.size()));
}

} // namespace
