// The serial master's reply processing: a request goes out, the input's bytes come back in chunks
// of the sizes it names, and the exchange runs to its end through the master's own state machine.

#include "FuzzSupport.h"
#include "MasterRequests.h"

#include "SmModbus.h"

namespace {

// The real master; only the port is replaced by a sink that takes every frame.
class FuzzRtuMaster : public TSmModbus {
public:
    FuzzRtuMaster()
    {
        QueryInterval = 0;
        QueryTimeout = 1;
        SetBaudrate(115200);
    }

protected:
    bool TransportOpen() const override { return true; }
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

    FuzzRtuMaster master;
    CountEvents(master);
    master.SetProtocolVersion((mode & 1) ? pvOldFormat : pvGB19582_2008);
    master.OnQueryData = [&request](QObject*, QString& text) { text = request; };
    if (!master.StartQuerying(false))
        return 0;
    // The reply: chunks of the sizes the input names; with bit 7 of the mode the last two bytes are a
    // correct CRC of the bytes before them, so that replies get past the check.
    QByteArray reply;
    QList<int> cuts;
    while (!in.Empty()) {
        const int n = in.Byte() % 32;
        reply += in.Bytes(static_cast<std::size_t>(n));
        cuts << int(reply.size());
    }
    if (mode & 0x80)
        reply = WithModbusCrc(reply);
    int from = 0;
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
