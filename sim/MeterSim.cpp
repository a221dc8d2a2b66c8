/*
 * Simulates Modbus units in memory and answers the requests that the TCP and RTU transports bring
 * in. Serve is the centre: it logs a request, finds the unit, takes the faults due, refreshes live
 * values, runs the read hooks, lets Execute read or write the registers, and runs the write hooks
 * last. The program's own setters go through SetWords and run no hooks. Live values come from a
 * refresher per unit, and RefreshLive reconciles its results with what was written to the same
 * registers in between.
 */
#include "MeterSim.h"

#include "SimRtuPort.h"
#include "SimTcpServer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

enum : std::uint8_t {
    ExIllegalFunction = 0x01,
    ExIllegalAddress = 0x02,
    ExIllegalValue = 0x03,
};

// Reads a big-endian word; the caller makes sure that at + 1 is inside the array. Without the
// casts a byte of 0x80 or more could count as negative where char is signed. Bytes 0x01, 0x90 give
// 400.
int Word(const QByteArray& b, int at)
{
    return (static_cast<std::uint8_t>(b.at(at)) << 8) | static_cast<std::uint8_t>(b.at(at + 1));
}

void AppendWord(QByteArray& b, int value)
{
    b.append(static_cast<char>((value >> 8) & 0xFF));
    b.append(static_cast<char>(value & 0xFF));
}

QByteArray ExceptionPdu(int function, int code)
{
    QByteArray r;
    r.append(static_cast<char>((function | 0x80) & 0xFF));
    r.append(static_cast<char>(code));
    return r;
}

// Has to list the same functions that Execute treats as writes. A write function absent here would
// be ignored when it is broadcast.
bool IsWriteFunction(int f)
{
    return f == 0x05 || f == 0x06 || f == 0x0F || f == 0x10 || f == 0x6A || f == 0xB0;
}

QHash<std::uint16_t, std::uint16_t>& WordBank(SimUnit& u, SimBank bank)
{
    return bank == SimBank::Input ? u.Input : u.Holding;
}

const QHash<std::uint16_t, std::uint16_t>& WordBank(const SimUnit& u, SimBank bank)
{
    return bank == SimBank::Input ? u.Input : u.Holding;
}

// A bank other than Discrete falls through to the coils, so callers ask IsBitBank first. WordBank
// does the same with the holding registers.
QHash<std::uint16_t, bool>& BitBank(SimUnit& u, SimBank bank)
{
    return bank == SimBank::Discrete ? u.Discrete : u.Coils;
}

bool IsBitBank(SimBank bank)
{
    return bank == SimBank::Coils || bank == SimBank::Discrete;
}

// Strict units refuse a range that holds an address never set.
template <typename Hash> bool RangeMapped(const SimUnit& u, const Hash& h, int start, int count)
{
    // On a unit that is not strict, an address never set reads as 0 or off and can be written. The
    // callers have checked that the range ends within 16 bits.
    if (!u.Strict)
        return true;
    for (int a = start; a < start + count; ++a)
        if (!h.contains(static_cast<std::uint16_t>(a)))
            return false;
    return true;
}

} // namespace

MeterSim::MeterSim(QObject* parent)
    : QObject(parent)
{
}

MeterSim::~MeterSim()
{
    // The transports call back into this object: end them while it is whole.
    StopTcp();
    StopRtu();
}

// ---- Units ----

SimUnit& MeterSim::AddUnit(int unit)
{
    return UnitMap[unit];
}

// Clears what is kept per unit beside the registers, so a unit added later at this address does
// not inherit a refresher, counter offsets or a clock. Aliases and hooks stay.
void MeterSim::RemoveUnit(int unit)
{
    UnitMap.erase(unit);
    LiveRefreshers.erase(unit);
    LiveKeeps.erase(unit);
    LastLiveSeconds.erase(unit);
    ClockOffsetMs.erase(unit);
}

bool MeterSim::HasUnit(int unit) const
{
    return UnitMap.count(unit) != 0;
}

// Null when there is no such unit. The pointer is no longer valid once the unit is removed or
// moved to another address.
SimUnit* MeterSim::Unit(int unit)
{
    auto it = UnitMap.find(unit);
    return it == UnitMap.end() ? nullptr : &it->second;
}

QList<int> MeterSim::Units() const
{
    QList<int> ids;
    for (const auto& [id, u] : UnitMap)
        ids.append(id);
    return ids;
}

// Fails when there is no unit at the old address or when the new one is taken, and changes nothing
// then. Moving a unit to its own address succeeds. Aliases are not adjusted: one that points to
// the old address goes on pointing there.
bool MeterSim::MoveUnit(int from, int to)
{
    auto it = UnitMap.find(from);
    if (it == UnitMap.end() || (from != to && UnitMap.count(to)))
        return false;
    if (from == to)
        return true;
    SimUnit moved = std::move(it->second);
    UnitMap.erase(it);
    UnitMap[to] = std::move(moved);
    // The load behind the meter goes with it.
    auto live = LiveRefreshers.find(from);
    if (live != LiveRefreshers.end()) {
        LiveRefreshers[to] = std::move(live->second);
        LiveRefreshers.erase(from);
    }
    auto keeps = LiveKeeps.find(from);
    if (keeps != LiveKeeps.end()) {
        LiveKeeps[to] = std::move(keeps->second);
        LiveKeeps.erase(from);
    }
    // And so does its clock.
    if (auto k = LastLiveSeconds.find(from); k != LastLiveSeconds.end()) {
        LastLiveSeconds[to] = k->second;
        LastLiveSeconds.erase(k);
    }
    if (auto k = ClockOffsetMs.find(from); k != ClockOffsetMs.end()) {
        ClockOffsetMs[to] = k->second;
        ClockOffsetMs.erase(k);
    }
    return true;
}

// A negative target removes the alias. Serve looks an alias up once, so an alias of an alias is
// not followed, and it looks here before the units, so an alias hides a unit with the same
// address.
void MeterSim::SetAlias(int alias, int target)
{
    if (target < 0)
        Aliases.erase(alias);
    else
        Aliases[alias] = target;
}

// ---- Registers ----

void MeterSim::SetWords(int unit, SimBank bank, int address, const QVector<std::uint16_t>& values)
{
    // Creates the unit when it does not exist. Addresses wrap at 16 bits, so the value after
    // 0xFFFF goes to 0. No hooks run here, which lets a hook set registers without setting off
    // itself or others.
    SimUnit& u = AddUnit(unit);
    for (int i = 0; i < values.size(); ++i) {
        const auto a = static_cast<std::uint16_t>(address + i);
        if (IsBitBank(bank))
            BitBank(u, bank)[a] = values[i] != 0;
        else
            WordBank(u, bank)[a] = values[i];
    }
}

void MeterSim::SetHolding(int unit, int address, std::uint16_t value)
{
    SetWords(unit, SimBank::Holding, address, { value });
}

void MeterSim::SetHolding(int unit, int address, const QVector<std::uint16_t>& values)
{
    SetWords(unit, SimBank::Holding, address, values);
}

void MeterSim::SetInput(int unit, int address, std::uint16_t value)
{
    SetWords(unit, SimBank::Input, address, { value });
}

void MeterSim::SetInput(int unit, int address, const QVector<std::uint16_t>& values)
{
    SetWords(unit, SimBank::Input, address, values);
}

void MeterSim::SetCoil(int unit, int address, bool on)
{
    SetWords(unit, SimBank::Coils, address, { on });
}

void MeterSim::SetDiscrete(int unit, int address, bool on)
{
    SetWords(unit, SimBank::Discrete, address, { on });
}

// The high word goes to the lower address: 100000 is stored as 0x0001, 0x86A0. SetFloat uses the
// same order for the bits of a float, so 200.0 becomes 0x4348, 0x0000.
void MeterSim::SetLong(int unit, int address, std::uint32_t value, SimBank bank)
{
    SetWords(
        unit, bank, address, { static_cast<std::uint16_t>(value >> 16), static_cast<std::uint16_t>(value & 0xFFFF) });
}

void MeterSim::SetFloat(int unit, int address, float value, SimBank bank)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    SetLong(unit, address, bits, bank);
}

// Two Latin-1 characters go into a register, the first in the high byte. A count of 0 or less
// takes as many registers as the text needs: "ABC" gives 0x4142, 0x4300. With a given count the
// text is cut or filled with zeros, which also wipes the rest of a longer text stored there
// before.
void MeterSim::SetText(int unit, int address, const QString& text, int registers, SimBank bank)
{
    QByteArray bytes = text.toLatin1();
    const int count = registers > 0 ? registers : static_cast<int>((bytes.size() + 1) / 2);
    bytes = bytes.left(count * 2);
    bytes.append(QByteArray(count * 2 - bytes.size(), '\0'));
    QVector<std::uint16_t> words;
    for (int i = 0; i < count; ++i)
        words.append(static_cast<std::uint16_t>(Word(bytes, 2 * i)));
    SetWords(unit, bank, address, words);
}

QVector<std::uint16_t> MeterSim::Words(int unit, SimBank bank, int address, int count) const
{
    // Starts with zeros, so an unknown unit and addresses never set read as 0, and reading creates
    // no unit.
    QVector<std::uint16_t> out(count, 0);
    auto it = UnitMap.find(unit);
    if (it == UnitMap.end())
        return out;
    const SimUnit& u = it->second;
    for (int i = 0; i < count; ++i) {
        const auto a = static_cast<std::uint16_t>(address + i);
        if (bank == SimBank::Coils)
            out[i] = u.Coils.value(a, false);
        else if (bank == SimBank::Discrete)
            out[i] = u.Discrete.value(a, false);
        else
            out[i] = WordBank(u, bank).value(a, 0);
    }
    return out;
}

std::uint16_t MeterSim::Holding(int unit, int address) const
{
    return Words(unit, SimBank::Holding, address, 1)[0];
}

std::uint16_t MeterSim::Input(int unit, int address) const
{
    return Words(unit, SimBank::Input, address, 1)[0];
}

bool MeterSim::Coil(int unit, int address) const
{
    return Words(unit, SimBank::Coils, address, 1)[0] != 0;
}

bool MeterSim::Discrete(int unit, int address) const
{
    return Words(unit, SimBank::Discrete, address, 1)[0] != 0;
}

std::uint32_t MeterSim::Long(int unit, int address, SimBank bank) const
{
    const auto w = Words(unit, bank, address, 2);
    return (static_cast<std::uint32_t>(w[0]) << 16) | w[1];
}

float MeterSim::Float(int unit, int address, SimBank bank) const
{
    const std::uint32_t bits = Long(unit, address, bank);
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

QString MeterSim::Text(int unit, int address, int registers, SimBank bank) const
{
    QByteArray bytes;
    for (std::uint16_t w : Words(unit, bank, address, registers)) {
        bytes.append(static_cast<char>(w >> 8));
        bytes.append(static_cast<char>(w & 0xFF));
    }
    const auto end = bytes.indexOf('\0');
    return QString::fromLatin1(end < 0 ? bytes : bytes.left(end));
}

// ---- Hooks and faults ----

int MeterSim::AddWriteHook(SimBank bank, int start, int count, WriteHook hook)
{
    // Read and write hooks draw their ids from the same counter, so an id from one list cannot
    // match an entry of the other.
    Hooks.append({ NextHookId, bank, start, count, std::move(hook) });
    return NextHookId++;
}

void MeterSim::RemoveWriteHook(int id)
{
    Hooks.removeIf([id](const HookEntry& h) { return h.Id == id; });
}

int MeterSim::AddReadHook(SimBank bank, int start, int count, ReadHook hook)
{
    ReadHooks.append({ NextHookId, bank, start, count, std::move(hook) });
    return NextHookId++;
}

void MeterSim::RemoveReadHook(int id)
{
    ReadHooks.removeIf([id](const ReadHookEntry& h) { return h.Id == id; });
}

void MeterSim::RunReadHooks(int unit, SimBank bank, int start, int count)
{
    const QVector<ReadHookEntry> hooks = ReadHooks;
    // Two ranges overlap when each starts before the other ends. A hook on 124 registers from
    // 0x0600 ends before 0x067C: a read of 0x067B runs it, a read of 0x067C does not.
    for (const ReadHookEntry& h : hooks)
        if (h.Bank == bank && start < h.Start + h.Count && h.Start < start + count)
            h.Hook(unit, start, count);
}

void MeterSim::RunHooks(const QVector<SimWrite>& writes)
{
    // A hook may add or remove hooks: walk a copy.
    const QVector<HookEntry> hooks = Hooks;
    // Writes are taken in the order they were carried out, and for each the hooks in the order
    // they were added. Hooks that build on the work of earlier ones depend on this.
    for (const SimWrite& w : writes)
        for (const HookEntry& h : hooks)
            if (h.Bank == w.Bank && w.Start < h.Start + h.Count && h.Start < w.Start + w.Values.size())
                h.Hook(w);
}

void MeterSim::AddFault(const SimFault& fault)
{
    // A fault with 0 times would never be used up by the countdown in TakeFaults, so it is not
    // queued. A negative number stays until ClearFaults.
    if (fault.Times != 0)
        Faults.append(fault);
}

void MeterSim::FailNext(SimFault::TKind kind, int times, int value)
{
    SimFault f;
    f.Kind = kind;
    f.Times = times;
    f.Value = value;
    AddFault(f);
}

void MeterSim::ClearFaults()
{
    Faults.clear();
}

// Faults without a unit, function or address form a queue, of which one request takes just the
// first; faults with a filter all apply when they match. With two queued faults of one time each
// and one for unit 5, a request to unit 5 takes the first queued fault and its own, and the next
// request takes the second queued one.
QVector<SimFault> MeterSim::TakeFaults(int unit, int function, int address)
{
    QVector<SimFault> taken;
    bool queueServed = false;
    for (auto it = Faults.begin(); it != Faults.end();) {
        const bool queued = it->Unit < 0 && it->Function < 0 && it->Address < 0;
        const bool match = queued ? !queueServed
                                  : (it->Unit < 0 || it->Unit == unit) && (it->Function < 0 || it->Function == function)
                && (it->Address < 0 || it->Address == address);
        queueServed = queueServed || queued;
        if (!match) {
            ++it;
            continue;
        }
        taken.append(*it);
        if (it->Times > 0 && --it->Times == 0)
            it = Faults.erase(it);
        else
            ++it;
    }
    return taken;
}

// ---- Log ----

QString MeterSim::HexText(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(',').toUpper());
}

// A negative limit keeps all requests and 0 keeps none. Otherwise the oldest go first.
void MeterSim::SetLogLimit(int max)
{
    LogLimit = max;
    if (LogLimit >= 0 && Log.size() > LogLimit)
        Log.remove(0, Log.size() - LogLimit);
}

QStringList MeterSim::RequestLog() const
{
    QStringList texts;
    for (const SimRequest& r : Log)
        texts.append(r.Text);
    return texts;
}

// ---- Engine ----

std::optional<QByteArray> MeterSim::Serve(
    const QByteArray& request, bool tcp, int transactionId, QVector<SimFault>* faults)
{
    if (faults)
        faults->clear();
    // A request needs at least the unit address and a function code. No value as the result means
    // that nothing is sent back, which is different from an exception reply.
    if (request.size() < 2)
        return std::nullopt;
    const SimRequest logged { HexText(request), tcp, transactionId };
    if (LogLimit != 0)
        Log.append(logged);
    if (LogLimit >= 0 && Log.size() > LogLimit)
        Log.remove(0, Log.size() - LogLimit);

    const int unitId = static_cast<std::uint8_t>(request.at(0));
    const int function = static_cast<std::uint8_t>(request.at(1));
    const QByteArray pdu = request.mid(1);
    std::optional<QByteArray> reply;
    QVector<SimWrite> writes;

    // A broadcast skips aliases, faults and read hooks, and the replies of Execute are dropped.
    // The write hooks wait until the loop is over, because a hook that moves or removes a unit
    // would change the map being walked.
    if (unitId == 0) {
        // Broadcast: every unit carries out a write, nobody answers.
        if (IsWriteFunction(function))
            for (auto& [id, unit] : UnitMap)
                Execute(id, unit, pdu, writes);
    } else {
        auto alias = Aliases.find(unitId);
        const int target = alias == Aliases.end() ? unitId : alias->second;
        auto it = UnitMap.find(target);
        if (it != UnitMap.end()) {
            const int address = pdu.size() >= 3 ? Word(pdu, 1) : -1;
            // Faults are matched against the address in the request, not against the unit an alias
            // leads to. A request too short for a register address passes -1, which no fault with
            // an address matches.
            const QVector<SimFault> taken = TakeFaults(unitId, function, address);
            QByteArray replyPdu;
            for (const SimFault& f : taken)
                if (f.Kind == SimFault::Exception)
                    replyPdu = ExceptionPdu(function, f.Value);
            // An exception fault skips the refresh, the read hooks and Execute, so the failed
            // request changes no registers. The refresh comes before the read hooks, which
            // therefore have the last word on what the master reads.
            if (replyPdu.isEmpty() && Live && (function == 0x03 || function == 0x04))
                RefreshLive(target, LiveSeconds());
            if (replyPdu.isEmpty() && (function == 0x03 || function == 0x04) && pdu.size() == 5)
                RunReadHooks(target, function == 0x03 ? SimBank::Holding : SimBank::Input, address, Word(pdu, 3));
            if (replyPdu.isEmpty())
                replyPdu = Execute(target, it->second, pdu, writes);
            reply = QByteArray(1, static_cast<char>(unitId)) + replyPdu;
            if (faults)
                *faults = taken;
        }
    }
    // The reply is complete before the write hooks run. A hook can therefore move the unit or
    // reset a command register, and the master still gets the answer to what it sent, from the
    // address it used.
    RunHooks(writes);
    emit RequestReceived(logged.Text);
    return reply;
}

void MeterSim::SetLiveRefresh(int unit, LiveRefresh refresh)
{
    if (refresh)
        LiveRefreshers[unit] = std::move(refresh);
    else
        LiveRefreshers.erase(unit);
}

void MeterSim::SetLiveValues(bool on)
{
    // Restarts the time just when live values go from off to on. Switching them on again while
    // they run leaves the time and the clocks alone.
    if (on && !Live) {
        LiveTime.start();
        // The clocks start at the computer's time.
        Made = QDateTime::currentDateTime();
    }
    Live = on;
}

double MeterSim::LiveSeconds() const
{
    return (Live && !Frozen ? static_cast<double>(LiveTime.elapsed()) / 1000.0 : 0.0) + LiveOffset;
}

QDateTime MeterSim::DeviceClock(int unit, double seconds) const
{
    const auto offset = ClockOffsetMs.find(unit);
    return Made.addMSecs(std::llround(seconds * 1000) + (offset == ClockOffsetMs.end() ? 0 : offset->second));
}

QDateTime MeterSim::DeviceClock(int unit) const
{
    const auto last = LastLiveSeconds.find(unit);
    double seconds = last == LastLiveSeconds.end() ? 0.0 : last->second;
    // The later of the last refresh and the running time counts, so the clock does not fall behind
    // what a refresh has already shown.
    if (Live)
        seconds = std::max(seconds, LiveSeconds());
    // The instant the meter measures now (whole seconds, as its measurements).
    return DeviceClock(unit, std::floor(seconds));
}

void MeterSim::SetDeviceClock(int unit, const QDateTime& time)
{
    const QDateTime now = DeviceClock(unit);
    // The time now already includes the old offset, so only the difference is added. A clock that
    // shows 10:00:00 and is set to 10:05:00 gains 300000 ms; setting it to the same time again
    // adds nothing.
    ClockOffsetMs[unit] += now.msecsTo(time);
}

// Works in three steps: find registers changed since the last pass, run the refresher, then put
// offsets and held values over its results. Written is what the last pass left in a register, so a
// different value there must come from someone else. Without a refresher just the time is noted.
void MeterSim::RefreshLive(int unit, double seconds)
{
    double& last = LastLiveSeconds[unit];
    last = std::max(last, seconds);
    auto it = LiveRefreshers.find(unit);
    if (it == LiveRefreshers.end() || !HasUnit(unit))
        return;
    // What was written since the refresher last ran: a counter's new starting point, a held
    // register's value for good.
    auto& keeps = LiveKeeps[unit];
    for (auto& [where, kept] : keeps) {
        const auto& [bank, address] = where;
        if (!kept.Shown)
            continue;
        const std::uint32_t now = kept.Counter ? Long(unit, address, bank) : Words(unit, bank, address, 1).value(0);
        if (now == kept.Written)
            continue;
        // The offset takes up the jump. A counter that showed 500 and was set to 20 gets an offset
        // of -480, so when the load has counted to 510 it shows 30. The difference is taken in 64
        // bits so that it cannot overflow.
        if (kept.Counter)
            kept.Offset
                += static_cast<std::int64_t>(static_cast<std::int32_t>(now)) - static_cast<std::int32_t>(kept.Written);
        else
            kept.Held = true;
        kept.Written = now;
    }
    it->second(*this, unit, seconds);
    // The entries are walked afresh because the refresher may have declared new ones. Written has
    // to end up equal to the register in each branch, or the next pass would take this pass's own
    // result for a write from outside.
    for (auto& [where, kept] : LiveKeeps[unit]) {
        const auto& [bank, address] = where;
        if (kept.Counter) {
            const std::int64_t count = static_cast<std::int32_t>(Long(unit, address, bank));
            std::int64_t value = count + kept.Offset;
            // A counter cleared below what the load adds stays at 0, never wraps.
            if (count >= 0 && value < 0)
                value = 0;
            // A sum outside the signed 32-bit range stays at the limit and does not wrap when it
            // is cut to the register pair.
            value = std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX);
            kept.Written = static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
            SetLong(unit, address, kept.Written, bank);
        } else if (kept.Held) {
            SetWords(unit, bank, address, { static_cast<std::uint16_t>(kept.Written) });
        } else {
            kept.Written = Words(unit, bank, address, 1).value(0);
        }
        kept.Shown = true;
    }
}

void MeterSim::DeclareLiveCounters(int unit, int address, int count, SimBank bank)
{
    // An entry that exists keeps its offset and last value, so a refresher may declare its
    // counters on each run. A counter takes two registers, so three from 0x0300 lie at 0x0300,
    // 0x0302 and 0x0304.
    auto& keeps = LiveKeeps[unit];
    for (int k = 0; k < count; ++k)
        keeps.try_emplace({ bank, address + 2 * k });
}

void MeterSim::DeclareLiveHeld(int unit, int address, int count, SimBank bank)
{
    auto& keeps = LiveKeeps[unit];
    for (int k = 0; k < count; ++k)
        keeps.try_emplace({ bank, address + k }, LiveKept { false });
}

QVector<std::pair<SimBank, int>> MeterSim::LiveCounters(int unit) const
{
    QVector<std::pair<SimBank, int>> counters;
    const auto keeps = LiveKeeps.find(unit);
    if (keeps != LiveKeeps.end())
        for (const auto& [at, kept] : keeps->second)
            if (kept.Counter)
                counters.append(at);
    return counters;
}

// Carries out one request on a unit and returns the reply or an exception. The length, count and
// address checks come before the first register is set, so a refused write stores nothing. Writes
// are only noted in the list; Serve runs the hooks for them later.
QByteArray MeterSim::Execute(int unitId, SimUnit& unit, const QByteArray& pdu, QVector<SimWrite>& writes)
{
    const int function = static_cast<std::uint8_t>(pdu.at(0));
    const int size = static_cast<int>(pdu.size());
    switch (function) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04: {
        if (size != 5)
            return ExceptionPdu(function, ExIllegalValue);
        const int start = Word(pdu, 1);
        const int count = Word(pdu, 3);
        const bool bits = function <= 0x02;
        // Both limits come to 250 data bytes, 2000 / 8 and 2 * 125, which fits the single byte
        // that gives the length in the reply.
        if (count < 1 || count > (bits ? 2000 : 125))
            return ExceptionPdu(function, ExIllegalValue);
        if (start + count > 0x10000)
            return ExceptionPdu(function, ExIllegalAddress);
        QByteArray r(1, static_cast<char>(function));
        if (bits) {
            const auto& bank = function == 0x01 ? unit.Coils : unit.Discrete;
            if (!RangeMapped(unit, bank, start, count))
                return ExceptionPdu(function, ExIllegalAddress);
            // Bits are packed from the lowest up and unused bits stay 0. Ten coils with the first
            // and the last on give 0x01, 0x02.
            QByteArray data((count + 7) / 8, '\0');
            for (int i = 0; i < count; ++i)
                if (bank.value(static_cast<std::uint16_t>(start + i), false))
                    data[i / 8] = static_cast<char>(data.at(i / 8) | (1 << (i % 8)));
            r.append(static_cast<char>(data.size()));
            r.append(data);
        } else {
            const auto& bank = function == 0x03 ? unit.Holding : unit.Input;
            if (!RangeMapped(unit, bank, start, count))
                return ExceptionPdu(function, ExIllegalAddress);
            r.append(static_cast<char>(2 * count));
            for (int i = 0; i < count; ++i)
                AppendWord(r, bank.value(static_cast<std::uint16_t>(start + i), 0));
        }
        return r;
    }
    case 0x05:
    case 0x06: {
        if (size != 5)
            return ExceptionPdu(function, ExIllegalValue);
        const int address = Word(pdu, 1);
        const int value = Word(pdu, 3);
        if (function == 0x05 && value != 0xFF00 && value != 0x0000)
            return ExceptionPdu(function, ExIllegalValue);
        const SimBank bank = function == 0x05 ? SimBank::Coils : SimBank::Holding;
        if (!(function == 0x05 ? RangeMapped(unit, unit.Coils, address, 1)
                               : RangeMapped(unit, unit.Holding, address, 1)))
            return ExceptionPdu(function, ExIllegalAddress);
        const auto v = static_cast<std::uint16_t>(function == 0x05 ? (value != 0) : value);
        SetWords(unitId, bank, address, { v });
        writes.append({ unitId, function, bank, address, { v } });
        return pdu;
    }
    case 0x0F:
    case 0x10:
    case 0x6A:
    case 0xB0: {
        if (size < 6)
            return ExceptionPdu(function, ExIllegalValue);
        const int start = Word(pdu, 1);
        const int count = Word(pdu, 3);
        const int byteCount = static_cast<std::uint8_t>(pdu.at(5));
        const bool bits = function == 0x0F;
        const int expectedBytes = bits ? (count + 7) / 8 : 2 * count;
        // The byte count must agree with the number of values and with the real length of the
        // request. This keeps the loop below inside the data: 10 coils need 2 bytes and a request
        // of 8, 4 registers need 8 bytes and a request of 14.
        if (count < 1 || count > (bits ? 0x7B0 : 123) || byteCount != expectedBytes || size != 6 + byteCount)
            return ExceptionPdu(function, ExIllegalValue);
        if (start + count > 0x10000)
            return ExceptionPdu(function, ExIllegalAddress);
        if (!(bits ? RangeMapped(unit, unit.Coils, start, count) : RangeMapped(unit, unit.Holding, start, count)))
            return ExceptionPdu(function, ExIllegalAddress);
        QVector<std::uint16_t> values;
        for (int i = 0; i < count; ++i)
            values.append(bits
                    ? static_cast<std::uint16_t>((static_cast<std::uint8_t>(pdu.at(6 + i / 8)) >> (i % 8)) & 1)
                    : static_cast<std::uint16_t>(Word(pdu, 6 + 2 * i)));
        const SimBank bank = bits ? SimBank::Coils : SimBank::Holding;
        // SetWords finds the unit by its address again, so unitId has to be the address under
        // which this unit is kept; otherwise the values would go to another one.
        SetWords(unitId, bank, start, values);
        writes.append({ unitId, function, bank, start, values });
        return pdu.left(5);
    }
    default:
        return ExceptionPdu(function, ExIllegalFunction);
    }
}

// ---- Transports ----

bool MeterSim::StartTcp(std::uint16_t port)
{
    StopTcp();
    // The smart pointer holds the server until it has started, so a failed start deletes it and
    // leaves no server set. StartRtu does the same with its port.
    auto server = std::make_unique<SimTcpServer>(this);
    TcpInUse = false;
    if (!server->Start(port)) {
        Error = server->ErrorText();
        TcpInUse = server->PortInUse();
        return false;
    }
    Tcp = server.release(); // owned by this object as its Qt parent
    return true;
}

std::uint16_t MeterSim::TcpPort() const
{
    return Tcp ? Tcp->Port() : 0;
}

int MeterSim::TcpConnectionsAccepted() const
{
    return Tcp ? Tcp->ConnectionsAccepted() : 0;
}

int MeterSim::TcpClientsOpen() const
{
    return Tcp ? Tcp->ClientsOpen() : 0;
}

void MeterSim::StopTcp()
{
    if (Tcp) {
        // The member is set to null before the server is destroyed at the end of the block, so
        // anything called during its destruction finds no server here.
        std::unique_ptr<SimTcpServer> gone(Tcp);
        Tcp = nullptr;
    }
}

bool MeterSim::StartRtu()
{
    StopRtu();
    auto port = std::make_unique<SimRtuPort>(this);
    if (!port->Open()) {
        Error = port->ErrorText();
        return false;
    }
    Rtu = port.release(); // owned by this object as its Qt parent
    return true;
}

QString MeterSim::RtuPath() const
{
    return Rtu ? Rtu->Path() : QString();
}

void MeterSim::StopRtu()
{
    if (Rtu) {
        std::unique_ptr<SimRtuPort> gone(Rtu);
        Rtu = nullptr;
    }
}
