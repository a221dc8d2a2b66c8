// A box raised by a reply waits only for its own answer. In every family, two logged devices share
// connection A and a third is on connection B, all against the simulator; once logging runs, device 1's
// meter answers something that raises a box (another family's meter behind a reconnect: "Unknown
// device type ..."; a refused write: "Parameters are over limit. Writing failed."). While the box
// stays open, every other device (and device 1 itself, when it still is its own meter) logs every due
// record with its values and loses nothing, and one box is shown however often the meter repeats it.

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
#include "QuorvaKProfile.h"
#include "QuorvaPFamily.h"
#include "QuorvaPProfile.h"
#include "QuorvaProfile.h"
#include "QuorvaRFamily.h"
#include "QuorvaRProfile.h"
#include "TestUtil.h"
#include "frmDevice.h"
#include "frmDeviceLogic.h"
#include "frmMain.h"
#include "frmPModbus.h"
#include "glbMain.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The shortest interval the logging load of two devices on one network connection allows.
constexpr int IntervalSeconds = 3;

struct TBoxCase {
    const char* Name;
    TDeviceFamilyCreator (*Register)();
    TDeviceFamilyId Family;
    int TypeIndex;
    const char* TypeName;
    const char* MonItems;
    void (*Fill)(MeterSim& sim, int unit);
    // Another family's meter that takes device 1's place; nullptr: device 1's write is refused instead.
    void (*FillForeign)(MeterSim& sim, int unit);
    const char* BoxText; // how the box's text begins
};

void PrintTo(const TBoxCase& c, std::ostream* os)
{
    *os << c.Name;
}

constexpr const char* OverLimit = "Parameters are over limit. Writing failed.";

void FillK(MeterSim& s, int u)
{
    FillQuorvaKProfile(s, u, QStringLiteral("K"));
}

const TBoxCase Cases[] = {
    { "QuorvaR_UnknownModel", RegisterQuorvaRFamily, dfQuorvaR, 3, "Quorva-R7", "1,0,0,0,0",
        [](MeterSim& s, int u) { FillQuorvaRProfile(s, u, QStringLiteral("R7")); }, FillK, "Unknown device type" },
    { "QuorvaP_UnknownModel", RegisterQuorvaPFamily, dfQuorvaP, 6, "Quorva-P5", "1",
        [](MeterSim& s, int u) { FillQuorvaPProfile(s, u, QStringLiteral("P5:3.05")); }, FillK, "Unknown device type" },
    { "QuorvaK_UnknownModel", RegisterQuorvaKFamily, dfQuorvaK, 8, "Quorva K", "1", FillK,
        [](MeterSim& s, int u) { FillOmbrel850Profile(s, u, QString()); }, "Unknown device type" },
    { "Quorva_UnknownModel", RegisterQuorvaFamily, dfQuorva, 13, "Quorva", "1",
        [](MeterSim& s, int u) { FillQuorvaProfile(s, u, QStringLiteral("Quorva")); }, FillK, "Unknown device type" },
    { "Ferix600_UnknownModel", RegisterFerix600Family, dfFerix600, 16, "Ferix 640", "1",
        [](MeterSim& s, int u) { FillFerix600Profile(s, u, QStringLiteral("643")); }, FillK, "Unknown device type" },
    { "Ombrel850_UnknownModel", RegisterOmbrel850Family, dfOmbrel850, 17, "Ombrel 851", "1",
        [](MeterSim& s, int u) { FillOmbrel850Profile(s, u, QStringLiteral("851")); }, FillK, "Unknown device type" },
    { "QuorvaP_RefusedWrite", RegisterQuorvaPFamily, dfQuorvaP, 6, "Quorva-P5", "1",
        [](MeterSim& s, int u) { FillQuorvaPProfile(s, u, QStringLiteral("P5:3.05")); }, nullptr, OverLimit },
    { "QuorvaK_RefusedWrite", RegisterQuorvaKFamily, dfQuorvaK, 8, "Quorva K", "1", FillK, nullptr, OverLimit },
    { "Ferix600_RefusedWrite", RegisterFerix600Family, dfFerix600, 16, "Ferix 640", "1",
        [](MeterSim& s, int u) { FillFerix600Profile(s, u, QStringLiteral("643")); }, nullptr, OverLimit },
    { "Ombrel850_RefusedWrite", RegisterOmbrel850Family, dfOmbrel850, 17, "Ombrel 851", "1",
        [](MeterSim& s, int u) { FillOmbrel850Profile(s, u, QStringLiteral("851")); }, nullptr, OverLimit },
};

// The devices: two on connection A (units 1 and 2 of SimA), one on B (unit 1 of SimB).
const char* const Names[] = { "Boxed", "Neighbour", "Other" };

// A row holds nothing but its time stamp: nothing was read in its interval.
bool TimeOnly(const QString& row)
{
    return row.section(',', 1).remove(',').trimmed().isEmpty();
}

class BoxOpenPolling : public MainWindowFixtureOf<::testing::TestWithParam<TBoxCase>> {
protected:
    void SetUp() override
    {
        MainWindowFixtureOf::SetUp();
        const TBoxCase& c = GetParam();
        ASSERT_TRUE(CopyShippedTemplates(Home + "TMPL"));
        UseFamily(c.Family, c.Register);
        c.Fill(SimA, 1);
        c.Fill(SimA, 2);
        c.Fill(SimB, 1);
        ASSERT_TRUE(SimA.StartTcp() && SimB.StartTcp());
        QByteArray ini = "[Comm]\r\nComCount=2\r\n";
        const std::uint16_t ports[] = { SimA.TcpPort(), SimB.TcpPort() };
        for (int i = 0; i < 2; ++i)
            ini += "[Port_" + QByteArray::number(i) + "]\r\nName=Net" + "AB"[i]
                + "\r\nType=1\r\nHost=127.0.0.1\r\nPort=" + QByteArray::number(ports[i]) + "\r\nQueryInterval=20\r\n";
        ini += "[Monitoring]\r\nMonCount=3\r\n";
        const struct {
            const char* Port;
            int Address;
        } meters[] = { { "NetA", 1 }, { "NetA", 2 }, { "NetB", 1 } };
        for (int k = 0; k < 3; ++k)
            ini += "[Meter_" + QByteArray::number(k) + "]\r\nPortID=" + meters[k].Port
                + "\r\nDevTypeIndex=" + QByteArray::number(c.TypeIndex) + "\r\nDevTypeName=" + c.TypeName
                + "\r\nDevAddr=" + QByteArray::number(meters[k].Address) + "\r\nDevMemo=" + Names[k]
                + "\r\nMonEnabled=1\r\nMonItems=" + c.MonItems
                + "\r\nMonIntervalMin=" + QByteArray::number(IntervalSeconds)
                + "\r\nMonUnitIsSec=1\r\nLogFileFormat=1\r\nLogFileName=" + Names[k] + "\r\n";
        QFile f(Home + QStringLiteral("Logrift.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ini);
    }

    // The rows of a device's logs with values in them.
    int FullRows(int device) const
    {
        int rows = 0;
        const QDir folder(Home + "MonData");
        for (const QString& name : folder.entryList({ QString(Names[device]) + ".*.csv" }, QDir::Files)) {
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
            for (qsizetype i = 1; i < lines.size(); ++i)
                rows += lines[i] != QLatin1String("EOF") && !TimeOnly(lines[i]) ? 1 : 0;
        }
        return rows;
    }
    QWidget* Form(int device) const
    {
        for (QWidget* form : MdiChildForms(true))
            if (TDeviceFormRef::Of(form).Memo() == QLatin1String(Names[device]))
                return form;
        return nullptr;
    }
    int Lost(int device) const { return TDeviceFormRef::Of(Form(device)).Figures().Lost; }

    MeterSim SimA;
    MeterSim SimB;
};

TEST_P(BoxOpenPolling, EveryOtherDeviceKeepsItsTurnsAndLogsEveryRecordWhileTheBoxIsOpen)
{
    const TBoxCase& c = GetParam();
    Start();
    Script.OnDialog([](QDialog& dialog) { EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 10000)); });
    Act("OperateStartComm")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->AnyConnectionPolling(); }, 10000));
    Window->UpdateActions();
    Script.Answer(PromptAnswer::Yes);
    Act("OperateStartMonitor")->trigger();
    ASSERT_TRUE(Window->LoggingRunning);
    ASSERT_TRUE(QTest::qWaitFor([&] { return FullRows(0) > 0 && FullRows(1) > 0 && FullRows(2) > 0; }, 30000));

    // Device 1 itself goes on logging unless another family's meter has taken its place.
    QList<int> logging { 1, 2 };
    if (!c.FillForeign)
        logging.prepend(0);
    bool held = false;
    bool keptTurns = false;
    QString seen;
    Script.Answer(PromptAnswer::Ok, [&] {
        held = true;
        int rows[3] {};
        int lost[3] {};
        for (int d : logging) {
            rows[d] = FullRows(d);
            lost[d] = Lost(d);
        }
        // Two more intervals with values for every device, as if no box were open.
        keptTurns = QTest::qWaitFor(
            [&] {
                for (int d : logging)
                    if (FullRows(d) < rows[d] + 2)
                        return false;
                return true;
            },
            (3 * IntervalSeconds + 3) * 1000);
        for (int d : logging) {
            seen += QStringLiteral("%1: %2 rows, %3 lost; ")
                        .arg(Names[d])
                        .arg(FullRows(d) - rows[d])
                        .arg(Lost(d) - lost[d]);
            EXPECT_EQ(Lost(d), lost[d]) << Names[d] << ": reads lost while the box was open";
        }
    });

    if (c.FillForeign) {
        // Another family's meter behind a reconnect: asked who it is, it is not one of the family.
        SimA.RemoveUnit(1);
        c.FillForeign(SimA, 1);
        SimFault drop;
        drop.Kind = SimFault::CloseSocket;
        drop.Unit = 1;
        SimA.AddFault(drop);
    } else {
        // Every write to device 1 is refused as over its limits; a write goes twice.
        SimFault refused;
        refused.Kind = SimFault::Exception;
        refused.Value = 4;
        refused.Unit = 1;
        refused.Function = 0x10;
        refused.Times = -1;
        SimA.AddFault(refused);
        QWidget* form = Form(0);
        ASSERT_TRUE(form);
        auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
        ASSERT_TRUE(sub);
        sub->mdiArea()->setActiveSubWindow(sub);
        TDeviceExchange* device = TDeviceFormWidget::DeviceOf(form);
        ASSERT_TRUE(device);
        device->CommandQueue.append(QStringLiteral("01,10,10,16,00,01,02,00,01"));
        device->CommandQueue.append(QStringLiteral("01,10,10,16,00,01,02,00,01"));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return held; }, 30000)) << "no box";
    EXPECT_TRUE(keptTurns) << seen.toStdString();
    // The box was answered; a meter that repeated it meanwhile left no second one.
    QTest::qWait(500);
    int boxes = 0;
    for (const AskedQuestion& q : Script.Asked())
        boxes += q.Text.startsWith(QLatin1String(c.BoxText)) ? 1 : 0;
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(Script.Pending(), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, BoxOpenPolling, ::testing::ValuesIn(Cases),
    [](const ::testing::TestParamInfo<TBoxCase>& info) { return std::string(info.param.Name); });

} // namespace
