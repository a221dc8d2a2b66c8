// "/L" in every family with four meters, each on a connection of its own to the simulator: a healthy
// twin, a meter that comes up only after logging started, one whose identification goes unanswered
// for the first seconds, and a meter of another family at the configured address. The first two log
// the twin's rows from the first interval after they identified themselves; the foreign one logs
// nothing, its lost intervals are counted and it says it is not identified.

#include "Ferix600Family.h"
#include "Ferix600Profile.h"
#include "MainWindowFixture.h"
#include "MeterSim.h"
#include "Ombrel850Family.h"
#include "Ombrel850Profile.h"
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
#include "TestUtil.h"
#include "frmDevice.h"
#include "frmDeviceLogic.h"
#include "frmDeviceManager.h"
#include "frmMain.h"
#include "frmPModbus.h"
#include "glbMain.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int IntervalSeconds = 3;
// The late meter comes up, and the lost identification is answered again, this long after logging
// started: at least one interval goes by without them.
constexpr int UpAfterMs = 4000;

void FillOmbrel861WithUsers(MeterSim& sim, int unit)
{
    TOmbrel850Profile meter = TOmbrel850Profile::ForModel(2, QStringLiteral("1.10"));
    meter.Readings = true;
    meter.ApplyTo(sim, unit);
}

struct TFamilyCase {
    const char* Name;
    TDeviceFamilyCreator (*Register)();
    TDeviceFamilyId Family;
    int TypeIndex;
    const char* TypeName;
    const char* MonItems;
    void (*Fill)(MeterSim& sim, int unit);
    int IdentificationAddress; // the read left unanswered for the "lost" meter
    void (*FillForeign)(MeterSim& sim, int unit);
    const char* UserLog = nullptr; // a user's log of a multi-user meter
};

void PrintTo(const TFamilyCase& c, std::ostream* os)
{
    *os << c.Name;
}

const TFamilyCase Cases[] = {
    { "QuorvaR_Identification", RegisterQuorvaRFamily, dfQuorvaR, 3, "Quorva-R7", "1,0,0,0,0",
        [](MeterSim& s, int u) { FillQuorvaRProfile(s, u, QStringLiteral("R7")); }, 0x0400,
        [](MeterSim& s, int u) { FillQuorvaKProfile(s, u, QStringLiteral("K")); } },
    { "QuorvaR_General", RegisterQuorvaRFamily, dfQuorvaR, 3, "Quorva-R7", "1,0,0,0,0",
        [](MeterSim& s, int u) { FillQuorvaRProfile(s, u, QStringLiteral("R7")); }, 0x1000,
        [](MeterSim& s, int u) { FillQuorvaPProfile(s, u, QStringLiteral("P5")); } },
    { "QuorvaP", RegisterQuorvaPFamily, dfQuorvaP, 6, "Quorva-P5", "1",
        [](MeterSim& s, int u) { FillQuorvaPProfile(s, u, QStringLiteral("P5:3.05")); }, 0xF000,
        [](MeterSim& s, int u) { FillQuorvaKProfile(s, u, QStringLiteral("K")); } },
    { "QuorvaK", RegisterQuorvaKFamily, dfQuorvaK, 8, "Quorva K", "1",
        [](MeterSim& s, int u) { FillQuorvaKProfile(s, u, QStringLiteral("K")); }, 0xF000,
        [](MeterSim& s, int u) { FillOmbrel850Profile(s, u, QString()); } },
    { "Quorva", RegisterQuorvaFamily, dfQuorva, 13, "Quorva", "1",
        [](MeterSim& s, int u) { FillQuorvaProfile(s, u, QStringLiteral("Quorva")); }, 0x0510,
        [](MeterSim& s, int u) { FillQuorvaKProfile(s, u, QStringLiteral("K")); } },
    { "Ferix600", RegisterFerix600Family, dfFerix600, 16, "Ferix 640", "1",
        [](MeterSim& s, int u) { FillFerix600Profile(s, u, QStringLiteral("643")); }, 0xF000,
        [](MeterSim& s, int u) { FillQuorvaKProfile(s, u, QStringLiteral("K")); } },
    { "Ombrel850", RegisterOmbrel850Family, dfOmbrel850, 19, "Ombrel 861", "1", FillOmbrel861WithUsers, 0xF000,
        [](MeterSim& s, int u) { FillQuorvaKProfile(s, u, QStringLiteral("K")); }, "Shop (CH101).Real-Time" },
};

// The meters, by unit id (and address, connection and log file name).
enum TMeter { mTwin = 1, mLate, mLost, mForeign };
const char* const MeterNames[] = { "", "Twin", "Late", "Lost", "Foreign" };

class LateIdentification : public MainWindowFixtureOf<::testing::TestWithParam<TFamilyCase>> {
protected:
    void SetUp() override
    {
        MainWindowFixtureOf::SetUp();
        const TFamilyCase& c = GetParam();
        ASSERT_TRUE(CopyShippedTemplates(Home + "TMPL"));
        UseFamily(c.Family, c.Register);
        c.Fill(Sim, mTwin);
        c.Fill(Sim, mLost);
        c.FillForeign(Sim, mForeign);
        SimFault silent;
        silent.Unit = mLost;
        silent.Function = 3;
        silent.Address = c.IdentificationAddress;
        silent.Times = -1;
        Sim.AddFault(silent);
        ASSERT_TRUE(Sim.StartTcp());
        Sim.SetLogLimit(20000);

        QList<TIniMeter> meters;
        for (int unit = mTwin; unit <= mForeign; ++unit) {
            const QByteArray name = MeterNames[unit];
            meters.append({ name,
                "DevTypeIndex=" + QByteArray::number(c.TypeIndex) + "\r\nDevTypeName=" + c.TypeName + "\r\nDevAddr="
                    + QByteArray::number(unit) + "\r\nDevMemo=" + name + "\r\nMonEnabled=1\r\nMonItems=" + c.MonItems
                    + "\r\nMonIntervalMin=" + QByteArray::number(IntervalSeconds)
                    + "\r\nMonUnitIsSec=1\r\nLogFileFormat=1\r\nLogFileName=" + name + "\r\n" });
        }
        ASSERT_TRUE(WriteMetersIni(Home, Sim.TcpPort(), meters));
    }

    // The meter's CSV logs by part ("Real-Time", "Shop (CH101).Real-Time"), each with its records.
    QMap<QString, QStringList> Logs(TMeter meter) const
    {
        QMap<QString, QStringList> logs;
        const QDir folder(Home + "MonData");
        const QString prefix = QString::fromLatin1(MeterNames[meter]) + '.';
        for (const QString& name : folder.entryList({ prefix + "*.csv" }, QDir::Files)) {
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
            lines.removeAll("EOF");
            // "<name>.<date>.<part>.csv"
            const QString part = name.mid(prefix.size() + 9).chopped(4);
            logs.insert(part, lines.mid(1));
        }
        return logs;
    }
    // Two rows of one interval: the same values, stamped at most a second apart.
    static bool SameInterval(const QString& a, const QString& b)
    {
        const QString as = a.section(',', 0, 0);
        const QString bs = b.section(',', 0, 0);
        const QDateTime at = QDateTime::fromString(as, "yyyy-MM-dd HH:mm:ss");
        const QDateTime bt = QDateTime::fromString(bs, "yyyy-MM-dd HH:mm:ss");
        const bool near = at.isValid() && bt.isValid() ? std::abs(at.secsTo(bt)) <= 1 : as == bs;
        return near && a.section(',', 1) == b.section(',', 1);
    }
    static qsizetype RowOfTheSameInterval(const QStringList& rows, const QString& row)
    {
        for (qsizetype k = 0; k < rows.size(); ++k)
            if (SameInterval(rows[k], row))
                return k;
        return -1;
    }
    QWidget* Form(TMeter meter) const
    {
        for (QWidget* form : MdiChildForms(true))
            if (TDeviceFormRef::Of(form).Memo() == QLatin1String(MeterNames[meter]))
                return form;
        return nullptr;
    }
    bool Identified(TMeter meter) const
    {
        TLoggedForm* form = LoggedFormOf(Form(meter));
        return form && form->IdentityKnown();
    }

    MeterSim Sim;
};

TEST_P(LateIdentification, LogsLateMetersLikeTheirTwinAndNothingOfAForeignOne)
{
    Launch({ "/L" });
    ASSERT_EQ(Connections.size(), 4);
    // A silent meter costs a short wait, not the usual 3 s.
    for (TFormPModbus* connection : Connections)
        connection->ModbusTcp->QueryTimeout = 300;
    // The program's 2 s and 30 s waits are run at once: logging starts while the meters are unknown.
    ASSERT_NO_FATAL_FAILURE(RunUnattendedStart(*Window));
    ASSERT_TRUE(Window->LoggingRunning);
    ASSERT_FALSE(Identified(mLate));
    ASSERT_FALSE(Identified(mLost));

    QTimer::singleShot(UpAfterMs, &Sim, [this] {
        GetParam().Fill(Sim, mLate);
        Sim.ClearFaults();
    });
    // Two whole intervals after both have identified themselves, and one more for the rows to land.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Identified(mLate) && Identified(mLost); }, 60000))
        << "late " << Identified(mLate) << ", lost " << Identified(mLost);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Logs(mLate).value("Real-Time").size() >= 3 && Logs(mLost).value("Real-Time").size() >= 3; },
        30000));

    const QMap<QString, QStringList> twin = Logs(mTwin);
    ASSERT_FALSE(twin.value("Real-Time").isEmpty());
    // Every meter here identified itself after logging started: the files it began then hold its users.
    if (GetParam().UserLog) {
        EXPECT_FALSE(twin.value(GetParam().UserLog).isEmpty()) << twin.keys().join(", ").toStdString();
    }
    for (TMeter meter : { mLate, mLost }) {
        SCOPED_TRACE(MeterNames[meter]);
        const QMap<QString, QStringList> logs = Logs(meter);
        EXPECT_EQ(logs.keys(), twin.keys()) << "the same files, users' included";
        for (auto it = logs.cbegin(); it != logs.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            // The first row may be of the interval in which the meter identified itself.
            const QStringList rows = it.value().mid(1);
            ASSERT_FALSE(rows.isEmpty());
            // Each meter keeps its own cycle: the twin's row of the same interval may be written a
            // moment later, and under load a second apart.
            QStringList twinRows;
            qsizetype from = -1;
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    twinRows = Logs(mTwin).value(it.key());
                    from = RowOfTheSameInterval(twinRows, rows.first());
                    return from >= 0;
                },
                10000));
            ASSERT_GE(from, 0) << rows.first().toStdString() << " in " << twinRows.join('\n').toStdString();
            // The files are read a moment apart: one may already hold the next interval's row.
            const qsizetype both = std::min(rows.size(), twinRows.size() - from);
            for (qsizetype k = 0; k < both; ++k)
                EXPECT_TRUE(SameInterval(twinRows[from + k], rows[k]))
                    << twinRows[from + k].toStdString() << " and " << rows[k].toStdString();
        }
        const TCommFigures figures = TDeviceFormRef::Of(Form(meter)).Figures();
        EXPECT_GT(figures.Lost, 0) << "the intervals lost before it identified itself";
        EXPECT_EQ(figures.Status, csNormal);
    }

    // The foreign meter: no row, its intervals lost, and it says why.
    for (const QStringList& rows : Logs(mForeign))
        EXPECT_TRUE(rows.isEmpty()) << rows.value(0).toStdString();
    const TCommFigures foreign = TDeviceFormRef::Of(Form(mForeign)).Figures();
    EXPECT_GT(foreign.LostLastRecord, 0);
    EXPECT_GT(foreign.Lost, 0);
    TFormDeviceManager manager(Window.get());
    manager.show();
    QStringList statuses;
    for (int row = 0; row < manager.ListViewMeters->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = manager.ListViewMeters->topLevelItem(row);
        statuses << item->text(3) + '=' + item->text(5);
    }
    statuses.sort();
    EXPECT_EQ(statuses, QStringList({ "Foreign=Not identified", "Late=Normal", "Lost=Normal", "Twin=Normal" }));
    auto* status = Window->findChild<QLabel*>("LabelError");
    ASSERT_TRUE(status);
    EXPECT_TRUE(QTest::qWaitFor([&] { return status->text().contains("Not identified= 1"); }, 5000))
        << status->text().toStdString();
    manager.hide();
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, LateIdentification, ::testing::ValuesIn(Cases),
    [](const ::testing::TestParamInfo<TFamilyCase>& info) { return std::string(info.param.Name); });

} // namespace
