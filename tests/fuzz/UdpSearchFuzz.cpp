// The device search's reply handling: datagrams from a sender whose address the input names.

#include "FuzzSupport.h"

#include "frmSearchDevice.h"

#include <QTreeWidget>

#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    EnsureFuzzApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EnsureFuzzApplication();
    static auto* dialog = new TFormSearchDevice();
    dialog->ListViewDevice->clear();
    FuzzInput in(data, size);
    // Datagrams separated by the byte 0xFF; the sender of each is 127.0.0.x, x its first byte.
    while (!in.Empty()) {
        const quint32 host = 0x7F000000u | in.Byte();
        QByteArray datagram;
        while (!in.Empty()) {
            const char c = static_cast<char>(in.Byte());
            if (c == '\xFF')
                break;
            datagram += c;
        }
        dialog->HandleReply(datagram, QHostAddress(host));
    }
    return 0;
}
