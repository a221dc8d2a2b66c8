// The hex-text request parser of both masters: any text gives a request the rules accept, with a
// frame that matches its stated lengths and CRC, or the null query.

#include "FuzzSupport.h"

#include "SmModbusRequest.h"
#include "SmModbusTcp.h"

#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    const std::uint8_t mode = in.Byte();
    const QByteArray raw = in.Rest();
    const QString text = (mode & 1) ? QString::fromUtf8(raw) : QString::fromLatin1(raw);
    for (TProtocolVersion version : { pvOldFormat, pvGB19582_2008 }) {
        const TModbusRequest request = ParseRequestText(text, version);
        if (request.IsNull())
            continue;
        Check(request.TxFrame.size() >= 2);
        const QByteArray body = request.TxFrame.left(request.TxFrame.size() - 2);
        Check(WithModbusCrc(body) == request.TxFrame);
        Check(request.ReplyLen >= 0 && request.ExceptionLen >= 0 && request.RequestLen >= 0);
        Check(request.StartByte == static_cast<std::uint8_t>(request.TxFrame.at(0)));
    }
    TTcpRequestLengths tcp;
    if (ParseTcpRequestText(text, tcp))
        Check(tcp.ReplyLen >= 0 && tcp.ExceptionLen >= 0 && tcp.RequestLen >= 0);
    return 0;
}
