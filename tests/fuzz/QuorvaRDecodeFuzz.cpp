// The X-series reply decoders: register replies of any start and count, or of a block the family
// decodes, into one meter state (the ratios a general block sets scale what follows), and the
// trending and waveform log blocks with the state's ratios. A time or date no clock holds is the
// one refusal a decoder may throw.

#include "FuzzSupport.h"

#include "QuorvaRFields.h"
#include "glbQuorvaRDecode.h"
#include "glbQuorvaRLogs.h"

#include <iterator>

namespace {

struct TBlock {
    std::uint16_t Start;
    int Count;
};

// The blocks the decoder knows, settings and logging alike.
constexpr TBlock Blocks[] = {
    { 0x0400, 10 },
    { 0x1000, 19 },
    { 0x1009, 22 },
    { 0x1013, 7 },
    { 0x1015, 1 },
    { 0x101A, 3 },
    { 0x101D, 8 },
    { 0x1025, 1 },
    { 0x1027, 2 },
    { 0x1028, 20 },
    { 0x103D, 1 },
    { 0x103E, 2 },
    { 0x1040, 2 },
    { 0x1086, 75 },
    { 0x10D1, 76 },
    { 0x111C, 75 },
    { 0x1167, 76 },
    { 0x14F0, 80 },
    { 0x32A8, 22 },
    { 0x11B2, 18 },
    { 0x4000, 66 },
    { 0x4042, 8 },
    { 0x404A, 102 },
    { 0x40B0, 99 },
    { 0x4124, 108 },
    { 0x4190, 86 },
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    EnsureFuzzApplication();
    return 0;
}

// Mode byte: bit 0 network line; the model index is 1 + the rest modulo 4.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EnsureFuzzApplication();
    FuzzInput in(data, size);
    const std::uint8_t mode = in.Byte();
    TQuorvaRMeterState state;
    state.ModelIndex = 1 + (mode >> 1) % 4;
    while (!in.Empty()) {
        const std::uint8_t pick = in.Byte();
        std::uint16_t start = 0;
        int count = 0;
        if (pick < std::size(Blocks)) {
            start = Blocks[pick].Start;
            count = Blocks[pick].Count;
        } else {
            start = in.Word();
            count = in.Byte();
        }
        QList<std::uint16_t> words;
        for (int i = 0; i < count && !in.Empty(); ++i)
            words << in.Word();
        try {
            QuorvaR::DecodeRegisters(
                state, start, std::span<const std::uint16_t>(words.cbegin(), words.cend()), mode & 1);
        } catch (const ETimeDateEncodeError&) {
        }
        switch (pick % 4) {
        case 0:
            QuorvaR::TrendBlockText(words, state.PtRatio, state.CtRatio);
            QuorvaR::TrendReadPlan(start % 400);
            break;
        case 1:
            QuorvaR::WaveBlockText(start, words, state.PtRatio, state.CtRatio);
            QuorvaR::WaveReadPlan(count % 8 - 1);
            break;
        case 2:
            QuorvaR::WaveReasonText(words.value(0), words.value(1), words.value(2));
            break;
        default:
            break;
        }
    }
    return 0;
}
