// The X-series reply decoders: register replies of any start and count, or of a block the family
// decodes, into one meter state (the ratios a general block sets scale what follows), and the
// trending and waveform log blocks with the state's ratios. A time or date no clock holds is the
// one refusal a decoder may throw.

#include "FuzzSupport.h"

#include "QuorvaRFields.h"
#include "QuorvaRFuzzBlocks.h"
#include "glbQuorvaRDecode.h"
#include "glbQuorvaRLogs.h"

#include <iterator>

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
        if (pick < std::size(QuorvaRFuzzBlocks)) {
            start = QuorvaRFuzzBlocks[pick].Start;
            count = QuorvaRFuzzBlocks[pick].Count;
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
