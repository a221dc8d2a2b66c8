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
    // With bit 7 of the mode a correct header (transaction 0, protocol 0, the length of what follows) goes
    // before the bytes, so that replies get past it.
    RunFuzzExchange(master, in, request, [mode](QByteArray& reply, QList<int>& cuts) {
        if (!(mode & 0x80))
            return;
        QByteArray header(6, '\0');
        header[4] = static_cast<char>(reply.size() >> 8);
        header[5] = static_cast<char>(reply.size());
        reply.prepend(header);
        for (int& cut : cuts)
            cut += 6;
    });
    return 0;
}
