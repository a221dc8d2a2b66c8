#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class SimTcpServer;
class SimRtuPort;

// The four register banks of one Modbus unit. Sparse: only addresses that were set exist.
struct SimUnit {
    QHash<std::uint16_t, std::uint16_t> Holding;
    QHash<std::uint16_t, std::uint16_t> Input;
    QHash<std::uint16_t, bool> Coils;
    QHash<std::uint16_t, bool> Discrete;
    // When set, an access to an address that was never set is refused with exception 02
    // (like a meter with gaps in its map); otherwise it reads as 0 and a write creates it.
    bool Strict = false;
};

enum class SimBank { Holding, Input, Coils, Discrete };

// One write as the engine applied it, handed to write hooks.
struct SimWrite {
    int Unit = 0; // the unit whose banks were written (the target of an alias or each unit of a broadcast)
    int Function = 0; // 05, 06, 0F, 10, 6A or B0
    SimBank Bank = SimBank::Holding;
    int Start = 0;
    QVector<std::uint16_t> Values; // registers, or coils as 0/1
};

// A fault applied to the reply of a request. A fault matches by unit, function and start address
// (-1 = any) and applies to the next Times matching requests (-1 = to every one); all faults that
// match apply together. Faults that match anything form a queue instead: only the first of them
// applies to a request, so FailNext(A); FailNext(B) hits one request with A and the next with B.
// Faults apply only to requests that would be answered: a missing unit or a broadcast consumes none.
struct SimFault {
    enum TKind {
        NoReply, // the request is served but nothing is sent
        Delay, // the reply is sent after Value ms
        Split, // the first Value bytes of the frame, a pause of PauseMs, then the rest
        BadCrc, // RTU: the two CRC bytes inverted (TCP has no CRC: no effect)
        ExtraBytes, // Value bytes 0xA5 added to the reply body (RTU: before a valid CRC; TCP: counted in the length
                    // field)
        MissingBytes, // the last Value bytes of the reply body dropped (CRC and length field fitting the rest)
        BadLengthField, // TCP: the header's length field one more than the bytes that follow
        WrongTransactionId, // TCP: the reply carries the request's transaction id + 1
        Exception, // exception reply with code Value; the request is not carried out
        CloseSocket, // TCP: the connection is aborted instead of replying (RTU: no reply)
        StrayByte, // RTU: one byte Value sent before the reply (TCP: no effect)
        WrongFunction, // the reply carries function code Value instead of the request's
        RegisterCount, // a register read (03, 04) answered with Value registers, its byte count to match
    };
    TKind Kind = NoReply;
    int Value = 0;
    int PauseMs = 50;
    int Unit = -1;
    int Function = -1;
    int Address = -1;
    int Times = 1;
};

// One request as received, in the program's hex-text command form.
struct SimRequest {
    QString Text; // "01,03,10,00,00,1D": unit id first, no CRC or MBAP header
    bool Tcp = false;
    int TransactionId = -1; // TCP only
};

// The meter simulator: a Modbus slave with register banks per unit id, served over Modbus TCP on
// 127.0.0.1 and Modbus RTU on a pseudo-terminal. It lives on the thread that creates it (the main
// thread in tests) and does all its work from that thread's event loop.
//
// Request log texts: two upper-case hex digits per byte, a comma between pairs, unit id first,
// without CRC or MBAP header, exactly like the program's hex-text commands ("01,03,10,00,00,1D").
//
// In a test:
//   MeterSim sim;
//   sim.SetHolding(1, 0x1000, { 0x1234, 0x5678 });   // unit 1 now exists
//   ASSERT_TRUE(sim.StartRtu());                       // open sim.RtuPath() with the program's serial code
//   sim.FailNext(SimFault::NoReply);                   // the next answered request gets no reply
//   ... run the program ...
//   ASSERT_TRUE(QTest::qWaitFor([&] { return sim.Requests().size() >= 2; }, 10000));
//   EXPECT_EQ(sim.RequestLog().first(), "01,03,10,00,00,1D");
class MeterSim : public QObject {
    Q_OBJECT
public:
    explicit MeterSim(QObject* parent = nullptr);
    ~MeterSim() override;

    // Units. A unit that does not exist does not answer. Unit 0 is broadcast: writes go to every unit
    // and nothing is answered.
    SimUnit& AddUnit(int unit);
    void RemoveUnit(int unit);
    bool HasUnit(int unit) const;
    SimUnit* Unit(int unit);
    QList<int> Units() const;
    // Moves a unit's banks to another id (a meter whose address was changed). False when `from` does
    // not exist or `to` is taken.
    bool MoveUnit(int from, int to);
    // Requests to `alias` are served by unit `target` and answered as `alias` (e.g. 254, the
    // "any address" id some meters answer to). A target of -1 removes the alias.
    void SetAlias(int alias, int target);

    // Registers. Values of 32 bits go high word first; texts two characters per register, the first in
    // the high byte, padded with 0 up to `registers` (0 = just long enough).
    void SetHolding(int unit, int address, std::uint16_t value);
    void SetHolding(int unit, int address, const QVector<std::uint16_t>& values);
    void SetInput(int unit, int address, std::uint16_t value);
    void SetInput(int unit, int address, const QVector<std::uint16_t>& values);
    void SetCoil(int unit, int address, bool on);
    void SetDiscrete(int unit, int address, bool on);
    void SetFloat(int unit, int address, float value, SimBank bank = SimBank::Holding);
    void SetLong(int unit, int address, std::uint32_t value, SimBank bank = SimBank::Holding);
    void SetText(int unit, int address, const QString& text, int registers = 0, SimBank bank = SimBank::Holding);
    void SetWords(int unit, SimBank bank, int address, const QVector<std::uint16_t>& values);

    std::uint16_t Holding(int unit, int address) const;
    std::uint16_t Input(int unit, int address) const;
    bool Coil(int unit, int address) const;
    bool Discrete(int unit, int address) const;
    QVector<std::uint16_t> Words(int unit, SimBank bank, int address, int count) const;
    float Float(int unit, int address, SimBank bank = SimBank::Holding) const;
    std::uint32_t Long(int unit, int address, SimBank bank = SimBank::Holding) const;
    // Up to the first 0 byte.
    QString Text(int unit, int address, int registers, SimBank bank = SimBank::Holding) const;

    // Write hooks: called after a write that touches [start, start + count) of the bank has been applied,
    // before the reply goes out (so a hook that moves the unit still lets the old address acknowledge).
    using WriteHook = std::function<void(const SimWrite&)>;
    int AddWriteHook(SimBank bank, int start, int count, WriteHook hook);
    void RemoveWriteHook(int id);
    // Read hooks: called before a register read (function 03 or 04) of `unit` that touches
    // [start, start + count) of the bank is served, so that the hook can put in place what the
    // meter answers now (a record window that moves on with every read). Not run for refused reads.
    using ReadHook = std::function<void(int unit, int start, int count)>;
    int AddReadHook(SimBank bank, int start, int count, ReadHook hook);
    void RemoveReadHook(int id);

    // Live values: a unit's refresher runs before each register read of that unit is served, with the
    // seconds since live values were switched on, so that its registers hold what a meter measures
    // now. Profiles install one per unit. Off by default, so tests see fixed values; metersim turns
    // it on unless asked for fixed values.
    using LiveRefresh = std::function<void(MeterSim& sim, int unit, double seconds)>;
    void SetLiveRefresh(int unit, LiveRefresh refresh);
    void SetLiveValues(bool on);
    bool LiveValues() const { return Live; }
    // A frozen live time (metersim --fixed) stands at the instant live values were switched on:
    // every read is served from that one measurement, and only AdvanceLiveTime moves it on (the
    // tests' clock).
    void SetLiveTimeFrozen(bool frozen) { Frozen = frozen; }
    // The live values' time now: seconds since they were switched on (none while frozen) plus what
    // AdvanceLiveTime added.
    double LiveSeconds() const;
    // Runs the unit's refresher now (at `seconds`), whether or not live values are on.
    void RefreshLive(int unit, double seconds);
    // Moves the live values' clock on, as if `seconds` more had passed (energies of an hour at once).
    void AdvanceLiveTime(double seconds) { LiveOffset += seconds; }
    // The meter's own clock at the live time `seconds`: the computer's time when the simulator was
    // made, run on by the live seconds since, or the time last set, run on from the moment it was set.
    // One clock for every profile, so a set clock runs at one second per second.
    QDateTime DeviceClock(int unit, double seconds) const;
    // The same at the unit's latest live time (its last measurement, or now while live).
    QDateTime DeviceClock(int unit) const;
    // The computer's time when the clocks started (live time 0): what a meter has stored before
    // then is dated by it, not by a clock that runs on or is set later.
    QDateTime ClocksStarted() const { return Made; }
    void SetDeviceClock(int unit, const QDateTime& time);
    // What the meter keeps against the live values. A refresher declares these (again on every run is
    // fine) and writes them on every run. `count` counters of 32 bits from `address`, high word first
    // (energies, pulse counts): when anything else wrote one since the refresher did (the program's
    // preset, a reset), the counter goes on from what was written by what the load adds from then on,
    // so a preset to 1000 kWh reads back 1000 kWh and rises, a reset reads 0 and rises.
    void DeclareLiveCounters(int unit, int address, int count, SimBank bank = SimBank::Holding);
    // `count` registers from `address` that keep what anything else wrote into them (a cleared
    // maximum demand) instead of what the refresher writes from then on.
    void DeclareLiveHeld(int unit, int address, int count, SimBank bank = SimBank::Holding);
    // The counters declared for `unit`: the bank and address of each.
    QVector<std::pair<SimBank, int>> LiveCounters(int unit) const;

    // Faults.
    void AddFault(const SimFault& fault);
    // Shorthand: the next `times` requests get a fault of this kind.
    void FailNext(SimFault::TKind kind, int times = 1, int value = 0);
    void ClearFaults();
    int PendingFaults() const { return static_cast<int>(Faults.size()); }

    // The request log.
    QStringList RequestLog() const;
    const QVector<SimRequest>& Requests() const { return Log; }
    void ClearLog() { Log.clear(); }
    // Keeps at most `max` entries, dropping the oldest (-1: all, the default; 0: none). The signal
    // is raised either way. A long-running simulator sets a limit.
    void SetLogLimit(int max);
    // Frames dropped for a bad CRC or as unreadable (RTU), or for a bad header (TCP).
    int BadFrames() const { return BadFrameCount; }

    // Transports.
    bool StartTcp(std::uint16_t port = 0); // 127.0.0.1 only; 0 = an ephemeral port
    std::uint16_t TcpPort() const;
    int TcpConnectionsAccepted() const;
    int TcpClientsOpen() const;
    void StopTcp();
    bool StartRtu(); // a new pseudo-terminal
    QString RtuPath() const; // the path a serial port opens, e.g. "/dev/pts/7"
    void StopRtu();
    QString LastError() const { return Error; }
    // The last StartTcp failed because something listens on that port already.
    bool TcpPortInUse() const { return TcpInUse; }

    // The engine without a transport. `request` is unit id, function and data (no CRC, no MBAP).
    // Returns what to send back (unit id, function and data), or nothing when no reply is due; `faults`
    // receives the faults that apply to the reply.
    std::optional<QByteArray> Serve(
        const QByteArray& request, bool tcp, int transactionId, QVector<SimFault>* faults = nullptr);

    // Hex text of bytes in the request log's form.
    static QString HexText(const QByteArray& bytes);

signals:
    void RequestReceived(const QString& text);

private:
    struct HookEntry {
        int Id;
        SimBank Bank;
        int Start;
        int Count;
        WriteHook Hook;
    };
    QByteArray Execute(int unitId, SimUnit& unit, const QByteArray& pdu, QVector<SimWrite>& writes);
    void RunHooks(const QVector<SimWrite>& writes);
    void RunReadHooks(int unit, SimBank bank, int start, int count);
    struct ReadHookEntry {
        int Id;
        SimBank Bank;
        int Start;
        int Count;
        ReadHook Hook;
    };
    QVector<ReadHookEntry> ReadHooks;
    QVector<SimFault> TakeFaults(int unit, int function, int address);

    std::map<int, SimUnit> UnitMap;
    std::map<int, int> Aliases;
    std::map<int, LiveRefresh> LiveRefreshers;
    struct LiveKept {
        bool Counter = true; // a 32-bit counter; else one held register
        bool Shown = false; // the refresher has written it
        std::uint32_t Written = 0; // what it wrote last
        std::int64_t Offset = 0; // counter: what was written over the load's count
        bool Held = false; // held register: written by someone else, kept from then on
    };
    // Per unit, by bank and address.
    std::map<int, std::map<std::pair<SimBank, int>, LiveKept>> LiveKeeps;
    bool Live = false;
    bool Frozen = false;
    QDateTime Made = QDateTime::currentDateTime();
    // Per unit: the live time of its last measurement, and how far its clock was set from Made.
    std::map<int, double> LastLiveSeconds;
    std::map<int, qint64> ClockOffsetMs;
    QElapsedTimer LiveTime;
    double LiveOffset = 0;
    QVector<HookEntry> Hooks;
    int NextHookId = 1;
    QVector<SimFault> Faults;
    QVector<SimRequest> Log;
    int LogLimit = -1;
    int BadFrameCount = 0;
    QString Error;
    bool TcpInUse = false;
    SimTcpServer* Tcp = nullptr;
    SimRtuPort* Rtu = nullptr;

    friend class SimTcpServer;
    friend class SimRtuPort;
};
