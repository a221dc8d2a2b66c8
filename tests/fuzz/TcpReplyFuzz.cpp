// The network master's reply processing (MBAP header, unit id, PDU): a request goes out, the input's
// bytes come back in chunks of the sizes it names, and the exchange runs to its end.

#include "FuzzSupport.h"
#include "MasterRequests.h"

#include "SmModbusTcp.h"

namespace {

// The real master; only the link is replaced by a sink that takes every frame.
class FuzzTcpMaster : public TSmModbusTcp {
public:
    FuzzTcpMaster()
    {
        QueryInterval = 0;
        QueryTimeout = 1;
        AutoConnect = false;
        AutoMsgId = false;
        LinkOpen = true;
    }

protected:
    bool TransportWrite(const QByteArray&) override { return true; }
};

int Events = 0;

void CountEvents(TSmModbusEvents& e)
{
    auto count = [](auto&&...) { ++Events; };
    e.OnResponseError = count;
    e.OnF01Response = count;
    e.OnF02Response = count;
    e.OnF03Response = count;
    e.OnF04Response = count;
    e.OnF05Response = count;
    e.OnF06Response = count;
    e.OnF0FResponse = count;
    e.OnF10Response = count;
    e.OnF14Response = count;
    e.OnF15Response = count;
    e.OnF28Response = count;
    e.OnF29Response = count;
    e.OnF83Response = count;
    e.OnF85Response = count;
    e.OnF91Response = count;
    e.OnFB0Response = count;
    e.OnF6AResponse = count;
    e.OnFC3Response = count;
    e.OnFC4Response = count;
    e.OnAfterResponse = count;
    e.OnExceptionResponse = count;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    EnsureFuzzApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EnsureFuzzApplication();
    FuzzInput in(data, size);
    const std::uint8_t mode = in.Byte();
    const QString request = FuzzRequestText(in);

    FuzzTcpMaster master;
    CountEvents(master);
    master.OnQueryData = [&request](QObject*, QString& text) { text = request; };
    if (!master.StartQuerying(false))
        return 0;
    // The reply: chunks of the sizes the input names; with bit 7 of the mode a correct header (transaction
    // 0, protocol 0, the length of what follows) goes before the bytes, so that replies get past it.
    QByteArray reply;
    QList<int> cuts;
    while (!in.Empty()) {
        const int n = in.Byte() % 32;
        reply += in.Bytes(static_cast<std::size_t>(n));
        cuts << int(reply.size());
    }
    int from = 0;
    if (mode & 0x80) {
        QByteArray header(6, '\0');
        header[4] = static_cast<char>(reply.size() >> 8);
        header[5] = static_cast<char>(reply.size());
        reply.prepend(header);
        for (int& cut : cuts)
            cut += 6;
    }
    for (int cut : cuts) {
        master.CommReceiveData(reply.mid(from, cut - from));
        from = cut;
    }
    if (from < reply.size())
        master.CommReceiveData(reply.mid(from));
    RunEventsUntil([&master] { return !master.Querying; });
    master.AbortQuerying();
    return 0;
}
