#pragma once

// The part the Modbus master benchmarks share: a master reading the same registers over and over,
// continuously, until it has done a given number of reads, with the time from one request to the
// next as each request is built (before its frame is handed on).

#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>
#include <QVector>

#include <modbus.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/prctl.h>
#include <thread>
#include <vector>

// Argument i of the command line as a number of at least `least`, or `fallback` when it is not given.
inline int BenchArgument(int argc, char** argv, int i, int fallback, int least)
{
    return argc > i ? std::max(least, std::atoi(argv[i])) : fallback;
}

struct MasterReads {
    int Done = 0;
    int Failed = 0;
    double Seconds = 0;
    std::vector<double> SendToSendMs;
    std::vector<double> LatencyMs; // libmodbus: each read call
};

// Runs `master` (open already) for `reads` reads of `registers` registers by `command`; onQuery runs
// as each request is built, with the moment in ns since the run began.
template <class TMaster>
MasterReads RunMasterReads(TMaster& master, const QString& command, int registers, int reads, QElapsedTimer& elapsed,
    const std::function<void(qint64)>& onQuery = {})
{
    MasterReads result;
    QEventLoop loop;
    qint64 last = -1;
    master.OnQueryData = [&](QObject*, QString& text) {
        text = command;
        const qint64 now = elapsed.nsecsElapsed();
        if (last >= 0)
            result.SendToSendMs.push_back(static_cast<double>(now - last) / 1e6);
        last = now;
        if (onQuery)
            onQuery(now);
    };
    master.OnF03Response = [&](QObject*, std::uint8_t, std::uint16_t, const QVector<std::uint16_t>& values) {
        if (values.size() == registers)
            ++result.Done;
        else
            ++result.Failed;
    };
    master.OnResponseError = [&](QObject*) { ++result.Failed; };
    master.OnAfterResponse = [&](QObject*) {
        if (result.Done + result.Failed == reads)
            master.StopQuerying();
    };
    master.OnQueryFinish = [&](QObject*) { loop.quit(); };
    elapsed.start();
    master.StartQuerying(true);
    loop.exec();
    result.Seconds = static_cast<double>(elapsed.nsecsElapsed()) / 1e9;
    return result;
}

// libmodbus's client (connected, its slave set) doing the same reads flat out, or one every
// intervalMs from the start, or (waitAfterReplyMs) each one that long after the last reply came
// in; then closed and freed.
inline MasterReads RunLibmodbusReads(modbus_t* ctx, int registers, int reads, int intervalMs, int waitAfterReplyMs = 0)
{
    MasterReads result;
    std::vector<std::uint16_t> values(static_cast<std::size_t>(registers));
    QElapsedTimer elapsed;
    elapsed.start();
    qint64 lastSend = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < reads; ++i) {
        if (intervalMs > 0)
            std::this_thread::sleep_until(start + std::chrono::milliseconds(static_cast<qint64>(i) * intervalMs));
        const qint64 before = elapsed.nsecsElapsed();
        if (i > 0)
            result.SendToSendMs.push_back(static_cast<double>(before - lastSend) / 1e6);
        lastSend = before;
        const int got = modbus_read_registers(ctx, 0, registers, values.data());
        result.LatencyMs.push_back(static_cast<double>(elapsed.nsecsElapsed() - before) / 1e6);
        if (waitAfterReplyMs > 0)
            std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(waitAfterReplyMs));
        if (got == registers)
            ++result.Done;
        else
            ++result.Failed;
    }
    result.Seconds = static_cast<double>(elapsed.nsecsElapsed()) / 1e9;
    modbus_close(ctx);
    modbus_free(ctx);
    return result;
}

// The same, on a thread of its own without timer slack: a client with nothing of its own between
// the waits, so its rate is what this machine's wake-ups allow with those waits.
inline MasterReads RunLibmodbusReadsWithoutSlack(modbus_t* ctx, int registers, int reads, int waitAfterReplyMs)
{
    MasterReads result;
    std::thread thread([&] {
        ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        result = RunLibmodbusReads(ctx, registers, reads, 0, waitAfterReplyMs);
    });
    thread.join();
    return result;
}

// The flat-out figures of several rounds, each round running the master and the libmodbus clients in
// turn. On a virtual machine one round's figure swings with the host (a far end stalled in its write,
// a processor given back late); the median of the rounds is what the master does, and each round is
// printed beside it.
struct FlatOutRounds {
    std::vector<double> OfCeiling; // the master's rate over the ceiling, per round
    std::vector<double> OfSameWaits; // the master's rate over libmodbus making the same waits, per round

    static double Median(std::vector<double> values)
    {
        if (values.empty())
            return 0;
        std::sort(values.begin(), values.end());
        const std::size_t n = values.size();
        return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }
    void Add(double ofCeiling, double ofSameWaits)
    {
        OfCeiling.push_back(ofCeiling);
        OfSameWaits.push_back(ofSameWaits);
    }
    // "met" when the median round reaches `asked` of the ceiling.
    bool Met(double asked) const { return Median(OfCeiling) >= asked; }
    void Print(const char* master, double asked) const
    {
        const auto [low, high] = std::minmax_element(OfCeiling.begin(), OfCeiling.end());
        std::printf("  flat out     : %s at %.3f of the ceiling, median of %zu rounds (%.3f-%.3f; %.2f asked: %s)\n", master,
            Median(OfCeiling), OfCeiling.size(), OfCeiling.empty() ? 0.0 : *low, OfCeiling.empty() ? 0.0 : *high, asked,
            Met(asked) ? "met" : "not met");
        std::printf("  same waits   : %s at %.3f of libmodbus making the same waits, median of the rounds\n", master,
            Median(OfSameWaits));
    }
};
