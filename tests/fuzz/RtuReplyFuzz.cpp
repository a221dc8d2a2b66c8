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
    master.SetProtocolVersion((mode & 1) ? pvOldFormat : pvGB19582_2008);
    // With bit 7 of the mode the last two bytes are a correct CRC of the bytes before them, so that
    // replies get past the check.
    RunFuzzExchange(master, in, request, [mode](QByteArray& reply, QList<int>&) {
        if (mode & 0x80)
            reply = WithModbusCrc(reply);
    });
    return 0;
}
