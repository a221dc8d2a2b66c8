// "/L" in every family with five meters, each on a connection of its own to the simulator: a healthy
// twin, a meter that comes up only after logging started, one whose identification goes unanswered
// for the first seconds, one whose identification a gateway refuses with an exception reply for the
// first seconds, and a meter of another family at the configured address. The first three log the
// twin's rows from the first interval after they identified themselves; the foreign one logs
// nothing, its lost intervals are counted and it says it is not identified.
//
// Then the meter behind an address changes while logging runs: replaced by another model of the
// family behind a TCP reconnect, on a serial line after a run of no-responses, and by another
// family's meter behind a reconnect, and both behind a gateway that keeps its link up and answers
// for them with 0x0B ("gateway target device failed to respond") for a while. Each is asked who it is
// again before anything else: the new model logs its twin's rows under its own headings, never a row
// read with the old map, and the foreign meter logs nothing. The gateway's run of exceptions is an
// outage: failures and lost data, never "Normal". Where the logged values are scaled by the meter's
// CT ratio, the same model with another CT ratio takes the place of a meter on the same three roads,
// and every row after it is scaled by the new meter's ratio.

#include "DeviceFormWidget.h"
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
#include "QuorvaKLive.h"
#include "QuorvaKProfile.h"
#include "QuorvaPFamily.h"
#include "QuorvaPProfile.h"
#include "QuorvaProfile.h"
#include "QuorvaRFamily.h"
#include "QuorvaRProfile.h"
#include "SimLive.h"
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
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <vector>

namespace {

constexpr int IntervalSeconds = 3;
// The late meter comes up, and the lost identification is answered again, this long after logging
// started: at least one interval goes by without them.
constexpr int UpAfterMs = 4000;

// The one load every meter of the CT ratio cases measures: a row read with a ratio that is not the
// meter's is off by the two ratios' quotient.
const TSimMeasurement& MeasuredLoad()
{
    static const TSimMeasurement load = TSimLoadModel(5).At(0);
    return load;
}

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
    int RefusalCode = 0x0B; // the exception reply that refuses the identification
    // Another model or firmware of the family, its device type, and whether the family takes it (the
    // X-series does not: its caption's "?" and no rows); nothing when the case does not swap.
    void (*FillOther)(MeterSim& sim, int unit) = nullptr;
    int OtherTypeIndex = -1;
    const char* OtherTypeName = "";
    bool TakesOtherModel = true;
    // The case's model with CT1 at `ct1` A primary, measuring MeasuredLoad() (what it keeps in its
    // registers is scaled down by its own ratio), and the CT1 of the meter it replaces; nothing where
    // no logged value is scaled by a CT ratio.
    void (*FillWithCt)(MeterSim& sim, int unit, int ct1) = nullptr;
    int Ct1 = 0;
    // The read that brings the CT ratio after the meter has said who it is.
    int RatioRead = 0;
};

void PrintTo(const TFamilyCase& c, std::ostream* os)
{
    *os << c.Name;
}

const TFamilyCase Cases[] = {
    { "QuorvaR_Identification", RegisterQuorvaRFamily, dfQuorvaR, 3, "Quorva-R7", "1,0,0,0,0",
        [](MeterSim& s, int u) { FillQuorvaRProfile(s, u, QStringLiteral("R7")); }, 0x0400,
        [](MeterSim& s, int u) { FillQuorvaKProfile(s, u, QStringLiteral("K")); }, nullptr, 0x0B,
        [](MeterSim& s, int u) { FillQuorvaRProfile(s, u, QStringLiteral("R6")); }, 2, "Quorva-R6", false,
        [](MeterSim& s, int u, int ct1) {
            TQuorvaRProfile meter = TQuorvaRProfile::FromModelText(QStringLiteral("R7"));
            meter.Ct1 = static_cast<std::uint16_t>(ct1);
            meter.ApplyTo(s, u);
            WriteQuorvaRLive(s, u, MeasuredLoad());
        },
        40, 0x1000 },
    // The X-series' second identifying read.
    { "QuorvaR_General", RegisterQuorvaRFamily, dfQuorvaR, 3, "Quorva-R7", "1,0,0,0,0",
        [](MeterSim& s, int u) { FillQuorvaRProfile(s, u, QStringLiteral("R7")); }, 0x1000,
        [](MeterSim& s, int u) { FillQuorvaPProfile(s, u, QStringLiteral("P5")); }, nullptr, 0x0A },
    { "QuorvaP", RegisterQuorvaPFamily, dfQuorvaP, 6, "Quorva-P5", "1",
        [](MeterSim& s, int u) { FillQuorvaPProfile(s, u, QStringLiteral("P5:3.05")); }, 0xF000,
        [](MeterSim& s, int u) { FillQuorvaKProfile(s, u, QStringLiteral("K")); }, nullptr, 0x06,
        [](MeterSim& s, int u) { FillQuorvaPProfile(s, u, QStringLiteral("P4:3.00")); }, 5, "Quorva-P4", true,
        [](MeterSim& s, int u, int ct1) {
            TQuorvaPProfile meter = TQuorvaPProfile::FromModelText(QStringLiteral("P5:3.05"));
            meter.Ct1 = static_cast<std::uint16_t>(ct1);
            meter.ApplyTo(s, u);
            WriteQuorvaPLive(s, u, MeasuredLoad());
        },
        200, 0x1000 },
    { "QuorvaK", RegisterQuorvaKFamily, dfQuorvaK, 8, "Quorva K", "1",
        [](MeterSim& s, int u) { FillQuorvaKProfile(s, u, QStringLiteral("K")); }, 0xF000,
        [](MeterSim& s, int u) { FillOmbrel850Profile(s, u, QString()); }, nullptr, 0x0B,
        [](MeterSim& s, int u) { FillQuorvaKProfile(s, u, QStringLiteral("KD")); }, 9, "Quorva KD", true,
        [](MeterSim& s, int u, int ct1) {
            TQuorvaKProfile meter = TQuorvaKProfile::FromModelText(QStringLiteral("K"));
            meter.Ct1 = static_cast<std::uint16_t>(ct1);
            meter.ApplyTo(s, u);
            WriteQuorvaKLive(s, u, MeasuredLoad());
        },
        200, 0x1000 },
    { "Quorva", RegisterQuorvaFamily, dfQuorva, 13, "Quorva", "1",
        [](MeterSim& s, int u) { FillQuorvaProfile(s, u, QStringLiteral("Quorva")); }, 0x0510,
        [](MeterSim& s, int u) { FillQuorvaKProfile(s, u, QStringLiteral("K")); }, nullptr, 0x02,
        [](MeterSim& s, int u) { FillQuorvaProfile(s, u, QStringLiteral("Quorva-S")); }, 14, "Quorva-S", true,
        [](MeterSim& s, int u, int ct1) {
            TQuorvaProfile meter = TQuorvaProfile::FromModelText(QStringLiteral("Quorva"));
            meter.Ct1 = static_cast<std::uint16_t>(ct1);
            meter.ApplyTo(s, u);
            WriteQuorvaLive(s, u, MeasuredLoad());
        },
        5, 0x0100 },
    // The Ferix 600 (a DC meter) and the Ombrel 850 give their readings as measured: no CT ratio
    // scales what they log.
    { "Ferix600", RegisterFerix600Family, dfFerix600, 16, "Ferix 640", "1",
        [](MeterSim& s, int u) { FillFerix600Profile(s, u, QStringLiteral("643")); }, 0xF000,
        [](MeterSim& s, int u) { FillQuorvaKProfile(s, u, QStringLiteral("K")); }, nullptr, 0x0B,
        [](MeterSim& s, int u) { FillFerix600Profile(s, u, QStringLiteral("621")); }, 15, "Ferix 620" },
    { "Ombrel850", RegisterOmbrel850Family, dfOmbrel850, 19, "Ombrel 861", "1", FillOmbrel861WithUsers, 0xF000,
        [](MeterSim& s, int u) { FillQuorvaKProfile(s, u, QStringLiteral("K")); }, "Shop (CH101).Real-Time", 0x0A,
        [](MeterSim& s, int u) { FillOmbrel850Profile(s, u, QStringLiteral("852")); }, 18, "Ombrel 852" },
};

// The meters, by unit id (and address, connection and log file name).
enum TMeter { mTwin = 1, mLate, mLost, mForeign, mRefused };
const char* const MeterNames[] = { "", "Twin", "Late", "Lost", "Foreign", "Refused" };

// The identification read of `c` as the simulator logs it for `unit`.
QString IdentificationRequestOf(int unit, int address)
{
    return QStringLiteral("%1,03,%2,%3,")
        .arg(unit, 2, 16, QLatin1Char('0'))
        .arg(address >> 8, 2, 16, QLatin1Char('0'))
        .arg(address & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// The logging run's files and forms, by meter name.
class IdentificationRun : public MainWindowFixtureOf<::testing::TestWithParam<TFamilyCase>> {
protected:
    // The meter's CSV logs by part ("Real-Time", "Shop (CH101).Real-Time"), each with its records.
    QMap<QString, QStringList> LogsOf(const QString& meter) const
    {
        QMap<QString, QStringList> logs;
        const QDir folder(Home + "MonData");
        const QString prefix = meter + '.';
        for (const QString& name : folder.entryList({ prefix + "*.csv" }, QDir::Files)) {
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
            lines.removeAll("EOF");
            // "<name>.<date>.<part>.csv"
            const QString part = name.mid(prefix.size() + 9).chopped(4);
            logs[part] += lines.mid(1);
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
    QWidget* FormOf(const QString& meter) const
    {
        for (QWidget* form : MdiChildForms(true))
            if (TDeviceFormRef::Of(form).Memo() == meter)
                return form;
        return nullptr;
    }
    bool IdentifiedMeter(const QString& meter) const
    {
        TLoggedForm* form = LoggedFormOf(FormOf(meter));
        return form && form->IdentityKnown();
    }
    static QByteArray MeterKeys(const QByteArray& name, int typeIndex, const char* typeName, int address)
    {
        const TFamilyCase& c = GetParam();
        return "DevTypeIndex=" + QByteArray::number(typeIndex) + "\r\nDevTypeName=" + typeName
            + "\r\nDevAddr=" + QByteArray::number(address) + "\r\nDevMemo=" + name
            + "\r\nMonEnabled=1\r\nMonItems=" + c.MonItems + "\r\nMonIntervalMin=" + QByteArray::number(IntervalSeconds)
            + "\r\nMonUnitIsSec=1\r\nLogFileFormat=1\r\nLogFileName=" + name + "\r\n";
    }
};

class LateIdentification : public IdentificationRun {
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
        c.Fill(Sim, mRefused);
        SimFault silent;
        silent.Unit = mLost;
        silent.Function = 3;
        silent.Address = c.IdentificationAddress;
        silent.Times = -1;
        Sim.AddFault(silent);
        // A gateway answers for its meter while the meter boots.
        SimFault refused = silent;
        refused.Unit = mRefused;
        refused.Kind = SimFault::Exception;
        refused.Value = c.RefusalCode;
        Sim.AddFault(refused);
        ASSERT_TRUE(Sim.StartTcp());
        Sim.SetLogLimit(20000);

        QList<TIniMeter> meters;
        for (int unit = mTwin; unit <= mRefused; ++unit) {
            const QByteArray name = MeterNames[unit];
            meters.append({ name, MeterKeys(name, c.TypeIndex, c.TypeName, unit), {} });
        }
        ASSERT_TRUE(WriteMetersIni(Home, Sim.TcpPort(), meters));
    }

    QMap<QString, QStringList> Logs(TMeter meter) const { return LogsOf(QLatin1String(MeterNames[meter])); }
    QWidget* Form(TMeter meter) const { return FormOf(QLatin1String(MeterNames[meter])); }
    bool Identified(TMeter meter) const { return IdentifiedMeter(QLatin1String(MeterNames[meter])); }

    MeterSim Sim;
};

TEST_P(LateIdentification, LogsLateMetersLikeTheirTwinAndNothingOfAForeignOne)
{
    Launch({ "/L" });
    ASSERT_EQ(Connections.size(), 5);
    // A silent meter costs a short wait, not the usual 3 s.
    for (TFormPModbus* connection : Connections)
        connection->ModbusTcp->QueryTimeout = 300;
    // The program's 2 s and 30 s waits are run at once: logging starts while the meters are unknown.
    ASSERT_NO_FATAL_FAILURE(RunUnattendedStart(*Window));
    ASSERT_TRUE(Window->LoggingRunning);
    ASSERT_FALSE(Identified(mLate));
    ASSERT_FALSE(Identified(mLost));
    ASSERT_FALSE(Identified(mRefused));

    int refusals = 0;
    QTimer::singleShot(UpAfterMs, &Sim, [this, &refusals] {
        const QString read = IdentificationRequestOf(mRefused, GetParam().IdentificationAddress);
        for (const QString& request : Sim.RequestLog())
            refusals += request.startsWith(read) ? 1 : 0;
        GetParam().Fill(Sim, mLate);
        Sim.ClearFaults();
    });
    // Two whole intervals after all have identified themselves, and one more for the rows to land.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Identified(mLate) && Identified(mLost) && Identified(mRefused); }, 60000))
        << "late " << Identified(mLate) << ", lost " << Identified(mLost) << ", refused " << Identified(mRefused);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return Logs(mLate).value("Real-Time").size() >= 3 && Logs(mLost).value("Real-Time").size() >= 3
                && Logs(mRefused).value("Real-Time").size() >= 3;
        },
        30000));
    // Refused, the identification was asked again, at the pace of one that went unanswered.
    EXPECT_GE(refusals, 2);
    EXPECT_LE(refusals, UpAfterMs / 300 + 2);

    const QMap<QString, QStringList> twin = Logs(mTwin);
    ASSERT_FALSE(twin.value("Real-Time").isEmpty());
    // Every meter here identified itself after logging started: the files it began then hold its users.
    if (GetParam().UserLog) {
        EXPECT_FALSE(twin.value(GetParam().UserLog).isEmpty()) << twin.keys().join(", ").toStdString();
    }
    for (TMeter meter : { mLate, mLost, mRefused }) {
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
    EXPECT_EQ(statuses,
        QStringList({ "Foreign=Not identified", "Late=Normal", "Lost=Normal", "Refused=Normal", "Twin=Normal" }));
    auto* status = Window->findChild<QLabel*>("LabelError");
    ASSERT_TRUE(status);
    EXPECT_TRUE(QTest::qWaitFor([&] { return status->text().contains("Not identified= 1"); }, 5000))
        << status->text().toStdString();
    manager.hide();
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, LateIdentification, ::testing::ValuesIn(Cases),
    [](const ::testing::TestParamInfo<TFamilyCase>& info) { return std::string(info.param.Name); });

} // namespace

namespace {

// The meters of the swap run, by unit id (and address and log file name). Each serial one is on a
// simulator of its own, on a pseudo-terminal. The ratio meters (the same model with another CT
// ratio, and its twin) are there where the family's logged values are scaled by one.
enum TSwapMeter {
    sTwin = 1,
    sTwinOther,
    sSwapped,
    sForeign,
    sSerial,
    sGateway,
    sGatewayForeign,
    sRatioTwin,
    sRatioSwapped,
    sRatioSerial,
    sRatioGateway
};
const char* const SwapNames[] = { "", "Twin", "TwinOther", "Swapped", "Foreign", "Serial", "Gateway", "GatewayForeign",
    "RatioTwin", "RatioSwapped", "RatioSerial", "RatioGateway" };
const TSwapMeter RatioMeters[] = { sRatioSwapped, sRatioSerial, sRatioGateway };

// A row holds nothing but its time stamp: the row of an interval in which nothing was read.
bool TimeOnly(const QString& row)
{
    return row.section(',', 1).remove(',').trimmed().isEmpty();
}

// The intervals `rows` are of, by stamp: a meter with users writes each interval's row in every
// one of its files.
QSet<QString> Intervals(const QStringList& rows)
{
    QSet<QString> stamps;
    for (const QString& row : rows)
        stamps.insert(row.section(',', 0, 0));
    return stamps;
}

class Reidentification : public IdentificationRun {
protected:
    void SetUp() override
    {
        MainWindowFixtureOf::SetUp();
        const TFamilyCase& c = GetParam();
        ASSERT_TRUE(CopyShippedTemplates(Home + "TMPL"));
        UseFamily(c.Family, c.Register);
        c.Fill(Sim, sTwin);
        c.FillOther(Sim, sTwinOther);
        c.Fill(Sim, sSwapped);
        c.Fill(Sim, sForeign);
        c.Fill(SerialSim, sSerial);
        c.Fill(Sim, sGateway);
        c.Fill(Sim, sGatewayForeign);
        if (c.FillWithCt) {
            c.FillWithCt(Sim, sRatioTwin, 2 * c.Ct1);
            c.FillWithCt(Sim, sRatioSwapped, c.Ct1);
            c.FillWithCt(SerialRatioSim, sRatioSerial, c.Ct1);
            c.FillWithCt(Sim, sRatioGateway, c.Ct1);
            ASSERT_TRUE(SerialRatioSim.StartRtu());
            SerialRatioSim.SetLogLimit(20000);
        }
        ASSERT_TRUE(Sim.StartTcp());
        ASSERT_TRUE(SerialSim.StartRtu());
        Sim.SetLogLimit(20000);
        SerialSim.SetLogLimit(20000);

        QList<TIniMeter> meters;
        for (TSwapMeter unit : Meters()) {
            const QByteArray name = SwapNames[unit];
            const bool other = unit == sTwinOther;
            const QByteArray serial = unit == sSerial ? SerialSim.RtuPath().toUtf8()
                : unit == sRatioSerial                ? SerialRatioSim.RtuPath().toUtf8()
                                                      : QByteArray();
            meters.append({ name,
                MeterKeys(name, other ? c.OtherTypeIndex : c.TypeIndex, other ? c.OtherTypeName : c.TypeName, unit),
                serial });
        }
        ASSERT_TRUE(WriteMetersIni(Home, Sim.TcpPort(), meters));
    }

    // Every meter of the run.
    static QList<TSwapMeter> Meters()
    {
        QList<TSwapMeter> meters;
        const int last = GetParam().FillWithCt ? sRatioGateway : sGatewayForeign;
        for (int unit = sTwin; unit <= last; ++unit)
            meters << static_cast<TSwapMeter>(unit);
        return meters;
    }
    QString Name(TSwapMeter meter) const { return QLatin1String(SwapNames[meter]); }
    QStringList Rows(TSwapMeter meter) const
    {
        QStringList rows;
        for (const QStringList& part : LogsOf(Name(meter)))
            rows += part;
        return rows;
    }
    // The rows stamped from `from` on.
    QStringList RowsFrom(TSwapMeter meter, const QDateTime& from) const
    {
        QStringList rows;
        for (const QString& row : Rows(meter))
            if (QDateTime::fromString(row.section(',', 0, 0), "yyyy-MM-dd HH:mm:ss") >= from)
                rows << row;
        return rows;
    }
    TCommFigures Figures(TSwapMeter meter) const { return TDeviceFormRef::Of(FormOf(Name(meter))).Figures(); }
    int Status(TSwapMeter meter) const { return Figures(meter).Status; }
    // The meter behind `unit` is replaced by the one `fill` makes.
    static void Replace(MeterSim& sim, int unit, void (*fill)(MeterSim&, int))
    {
        sim.RemoveUnit(unit);
        fill(sim, unit);
    }

    MeterSim Sim;
    MeterSim SerialSim;
    MeterSim SerialRatioSim;
};

TEST_P(Reidentification, AMeterReplacedBehindAnOutageIsAskedWhoItIsBeforeItIsLoggedAgain)
{
    const TFamilyCase& c = GetParam();
    const bool ratio = c.FillWithCt != nullptr;
    Launch({ "/L" });
    ASSERT_EQ(Connections.size(), Meters().size());
    for (TFormPModbus* connection : Connections) {
        connection->ModbusTcp->QueryTimeout = 300;
        connection->ModbusRtu->QueryTimeout = 300;
    }
    ASSERT_NO_FATAL_FAILURE(RunUnattendedStart(*Window));
    ASSERT_TRUE(Window->LoggingRunning);
    // Every meter logs before the swap.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (TSwapMeter meter : Meters())
                if (Rows(meter).size() < 2)
                    return false;
            return true;
        },
        60000));

    // A second ahead: rows stamped from then on are read from whatever answers after the swap.
    const QDateTime swapped = QDateTime::currentDateTime().addSecs(1);
    Replace(Sim, sSwapped, c.FillOther);
    Replace(Sim, sForeign, c.FillForeign);
    Replace(SerialSim, sSerial, c.FillOther);
    // The same model with twice the CT primary.
    const auto replaceRatio = [&c](MeterSim& sim, int unit) {
        sim.RemoveUnit(unit);
        c.FillWithCt(sim, unit, 2 * c.Ct1);
    };
    if (ratio) {
        replaceRatio(Sim, sRatioSwapped);
        replaceRatio(SerialRatioSim, sRatioSerial);
    }
    // The meters behind the network connections come back on a new connection; the serial ones are
    // silent for a while.
    QList<int> dropped { sSwapped, sForeign };
    if (ratio)
        dropped << sRatioSwapped;
    for (int unit : dropped) {
        SimFault drop;
        drop.Kind = SimFault::CloseSocket;
        drop.Unit = unit;
        Sim.AddFault(drop);
    }
    SimFault silent;
    silent.Kind = SimFault::NoReply;
    silent.Unit = sSerial;
    silent.Times = 6;
    SerialSim.AddFault(silent);
    if (ratio) {
        silent.Unit = sRatioSerial;
        SerialRatioSim.AddFault(silent);
    }
    const int accepted = Sim.TcpConnectionsAccepted();
    // Behind the gateway the meters are replaced while it answers every request for them with 0x0B.
    QList<TSwapMeter> gateways { sGateway, sGatewayForeign };
    if (ratio)
        gateways << sRatioGateway;
    QList<TCommFigures> before;
    for (TSwapMeter meter : gateways)
        before << Figures(meter);
    Replace(Sim, sGateway, c.FillOther);
    Replace(Sim, sGatewayForeign, c.FillForeign);
    if (ratio)
        replaceRatio(Sim, sRatioGateway);
    for (int unit : gateways) {
        SimFault noMeter;
        noMeter.Kind = SimFault::Exception;
        noMeter.Value = 0x0B;
        noMeter.Unit = unit;
        noMeter.Times = -1;
        Sim.AddFault(noMeter);
    }
    // The outage shows as one: failures, errors and lost data, never "Normal".
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (qsizetype k = 0; k < gateways.size(); ++k) {
                const TCommFigures now = Figures(gateways[k]);
                if (now.Status != csFailure || now.Errors <= before[k].Errors || now.Lost <= before[k].Lost)
                    return false;
            }
            return true;
        },
        20000))
        << "gateway: status " << Status(sGateway) << ", errors " << Figures(sGateway).Errors - before[0].Errors
        << ", lost " << Figures(sGateway).Lost - before[0].Lost;
    // The drops are taken: only the gateway's refusals are left to clear.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Sim.PendingFaults() == gateways.size(); }, 10000));
    Sim.ClearFaults();
    // Behind the gateway the new ratio meter answers who it is, but refuses its ratio read through
    // every retry (a reply, so no silence): no row is read with the old ratio meanwhile; it is asked
    // again from the start.
    if (ratio) {
        SimFault unread;
        unread.Kind = SimFault::Exception;
        unread.Value = 0x04;
        unread.Unit = sRatioGateway;
        unread.Function = 0x03;
        unread.Address = c.RatioRead;
        unread.Times = 5;
        Sim.AddFault(unread);
    }

    // The new model has taken over (the X-series refuses it).
    auto settled = [&](TSwapMeter meter) {
        const TDeviceFormRef form = TDeviceFormRef::Of(FormOf(Name(meter)));
        if (!c.TakesOtherModel)
            return form.Figures().Status == csNotIdentified;
        return form.TypeName() == QLatin1String(c.OtherTypeName);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(sSwapped) && settled(sSerial) && settled(sGateway); }, 60000))
        << "swapped " << TDeviceFormRef::Of(FormOf(Name(sSwapped))).TypeName().toStdString() << ", serial "
        << TDeviceFormRef::Of(FormOf(Name(sSerial))).TypeName().toStdString() << ", gateway "
        << TDeviceFormRef::Of(FormOf(Name(sGateway))).TypeName().toStdString();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Status(sForeign) == csNotIdentified && Status(sGatewayForeign) == csNotIdentified; }, 30000));
    EXPECT_GE(Sim.TcpConnectionsAccepted(), accepted + dropped.size()) << "the links were dropped and came back";
    // Two more intervals, counted in each meter's own files (a meter on a serial line ends its cycle
    // later than one on a socket), for the rows that the old map would have made.
    const QDateTime settledAt = QDateTime::currentDateTime();
    QList<TSwapMeter> logging { sTwin, sTwinOther };
    if (c.TakesOtherModel)
        logging << sSwapped << sSerial << sGateway;
    if (ratio)
        logging << sRatioTwin << sRatioSwapped << sRatioSerial << sRatioGateway;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (TSwapMeter meter : logging)
                if (Intervals(RowsFrom(meter, settledAt)).size() < 2)
                    return false;
            return true;
        },
        30000));

    // Every row read after the swap is the other model's twin's row of the same interval, read with
    // its own map; an interval in which the meter was still being asked who it is has its time only.
    for (TSwapMeter meter : { sSwapped, sSerial, sGateway }) {
        SCOPED_TRACE(SwapNames[meter]);
        const QStringList rows = RowsFrom(meter, swapped);
        // The twin's row of the meter's last interval may come a moment later.
        const auto last = std::max_element(rows.cbegin(), rows.cend(),
            [](const QString& a, const QString& b) { return a.section(',', 0, 0) < b.section(',', 0, 0); });
        QStringList twinRows;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                twinRows = Rows(sTwinOther);
                return last == rows.cend() || TimeOnly(*last) || RowOfTheSameInterval(twinRows, *last) >= 0;
            },
            10000));
        QSet<QString> read;
        for (const QString& row : rows) {
            if (TimeOnly(row))
                continue;
            read.insert(row.section(',', 0, 0));
            EXPECT_TRUE(c.TakesOtherModel) << "a row of a model that does not fit: " << row.toStdString();
            EXPECT_GE(RowOfTheSameInterval(twinRows, row), 0) << row.toStdString() << "\nis no row of the twin:\n"
                                                              << twinRows.join('\n').toStdString();
        }
        if (c.TakesOtherModel) {
            EXPECT_GE(read.size(), 2) << "intervals read after the swap, of:\n" << rows.join('\n').toStdString();
            EXPECT_EQ(Status(meter), csNormal);
        } else {
            EXPECT_EQ(Status(meter), csNotIdentified);
        }
    }
    // The same model with another CT ratio: every row read after the swap is its twin's row of the
    // same interval, none scaled by the ratio of the meter it replaced.
    for (TSwapMeter meter : RatioMeters) {
        if (!ratio)
            break;
        SCOPED_TRACE(SwapNames[meter]);
        const QStringList rows = RowsFrom(meter, swapped);
        QStringList twinRows;
        QSet<QString> read;
        for (const QString& row : rows) {
            if (TimeOnly(row))
                continue;
            read.insert(row.section(',', 0, 0));
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    twinRows = Rows(sRatioTwin);
                    return RowOfTheSameInterval(twinRows, row) >= 0;
                },
                10000))
                << row.toStdString() << "\nis no row of the twin:\n"
                << twinRows.join('\n').toStdString();
        }
        EXPECT_GE(read.size(), 2) << "intervals read after the swap, of:\n" << rows.join('\n').toStdString();
        EXPECT_EQ(Status(meter), csNormal);
    }
    // Another family's meter: nothing of it is logged, and it says why.
    for (TSwapMeter meter : { sForeign, sGatewayForeign }) {
        SCOPED_TRACE(SwapNames[meter]);
        for (const QString& row : RowsFrom(meter, swapped))
            EXPECT_TRUE(TimeOnly(row)) << row.toStdString();
        EXPECT_GT(Figures(meter).LostLastRecord, 0);
    }
}

// One case per family: the cases that swap the meter.
std::vector<TFamilyCase> SwapCases()
{
    std::vector<TFamilyCase> cases;
    std::copy_if(std::begin(Cases), std::end(Cases), std::back_inserter(cases),
        [](const TFamilyCase& c) { return c.FillOther != nullptr; });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, Reidentification, ::testing::ValuesIn(SwapCases()),
    [](const ::testing::TestParamInfo<TFamilyCase>& info) { return std::string(info.param.Name); });

} // namespace
