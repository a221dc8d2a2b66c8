#pragma once

// Shared by the fuzz targets: the libFuzzer entry points, the Qt application some targets need, and
// a reader that takes the input apart without ever reading past it.

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

// A QApplication on the offscreen platform, created once, kept to the end of the process.
void EnsureFuzzApplication();
// Drops the questions the application answered "cancelled" so far.
void ForgetFuzzQuestions();
// Runs posted events and due timers until done() answers true or the bound (in ms) runs out.
template <class Done> bool RunEventsUntil(Done done, int boundMs = 2000);
// A folder of our own for files a target writes (under TMPDIR), made once.
QString FuzzScratchFolder();

// A register block the family decodes: its start and a word count it accepts (and another count, where
// the block has two forms; an odd count byte of the input picks that one).
struct TFuzzBlock {
    std::uint16_t Start;
    int Count;
    int OtherCount = 0;
};

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : Data(data)
        , Size(size)
    {
    }

    bool Empty() const { return At >= Size; }
    std::size_t Left() const { return Size - At; }
    std::uint8_t Byte() { return At < Size ? Data[At++] : 0; }
    std::uint16_t Word()
    {
        const std::uint16_t high = Byte();
        return static_cast<std::uint16_t>(high << 8 | Byte());
    }
    // Up to n bytes.
    QByteArray Bytes(std::size_t n)
    {
        n = std::min(n, Left());
        QByteArray out(reinterpret_cast<const char*>(Data + At), static_cast<qsizetype>(n));
        At += n;
        return out;
    }
    QByteArray Rest() { return Bytes(Left()); }

private:
    const std::uint8_t* Data;
    std::size_t Size;
    std::size_t At = 0;
};

#include <QCoreApplication>
#include <QElapsedTimer>

template <class Done> bool RunEventsUntil(Done done, int boundMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > boundMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}
