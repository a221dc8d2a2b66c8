// The Quorva K reply decoders: register replies of any start and count, or of a row of the family's
// table with a count it accepts, decoded into fresh fields.

#include "FuzzSupport.h"

#include "glbQuorvaKDecode.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    EnsureFuzzApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EnsureFuzzApplication();
    FuzzInput in(data, size);
    static const QString firmwares[] = { QString(), QStringLiteral("1.00"), QStringLiteral("2.35"),
        QStringLiteral("A.10"), QStringLiteral("9999"), QStringLiteral("x") };
    const std::uint8_t mode = in.Byte();
    const QString& firmware = firmwares[(mode >> 1) % std::size(firmwares)];
    TQuorvaKFields fields;
    while (!in.Empty()) {
        const auto table = QuorvaKReplyTable();
        std::uint16_t start = 0;
        int count = 0;
        const std::uint8_t pick = in.Byte();
        if (pick < table.size()) {
            const TQuorvaKReplyRow& row = table[pick];
            start = row.Start;
            count = (in.Byte() & 1) && row.Counts[1] > 0 ? row.Counts[1] : row.Counts[0];
        } else {
            start = in.Word();
            count = in.Byte();
        }
        std::vector<std::uint16_t> words;
        for (int i = 0; i < count && !in.Empty(); ++i)
            words.push_back(in.Word());
        TQuorvaKReply reply(start, words, fields, firmware, mode & 1);
        DispatchQuorvaKReply(reply);
        QuorvaKPulseColumnNames(fields);
        QuorvaKAnalogColumnNames(fields);
    }
    return 0;
}
