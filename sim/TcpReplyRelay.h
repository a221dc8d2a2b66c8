#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// A Modbus TCP peer of the tests' own that stands between the program and a simulator on 127.0.0.1:
// requests go through unchanged, and every whole reply frame (as its MBAP header tells) is handed to
// Reply, whose bytes go out in one write, so one segment: a gateway that pads its frames, or sends
// one twice. Reply gets the frame and its number (0 for the first reply relayed).
class TcpReplyRelay : public QObject {
public:
    explicit TcpReplyRelay(std::uint16_t upstreamPort);
    ~TcpReplyRelay() override;
    bool Listening() const { return Server.isListening(); }
    std::uint16_t Port() const { return Server.serverPort(); }
    int Replies() const { return Relayed; }

    using Rewrite = std::function<QByteArray(const QByteArray& frame, int index)>;
    Rewrite Reply;

    // The gateways the tests put between the program and the meter.
    static QByteArray PadTwoBytes(const QByteArray& frame, int) { return frame + QByteArray(2, '\0'); }
    static Rewrite DoubledWhere(std::function<bool(int index)> which)
    {
        return [which = std::move(which)](
                   const QByteArray& frame, int index) { return which(index) ? frame + frame : frame; };
    }

private:
    struct Pair {
        QPointer<QTcpSocket> Client;
        QPointer<QTcpSocket> Upstream;
        QByteArray Pending; // reply bytes from the simulator not yet a whole frame
    };
    void Accept();
    void Forward(Pair& pair);

    QTcpServer Server;
    std::uint16_t UpstreamPort;
    std::vector<std::unique_ptr<Pair>> Pairs;
    int Relayed = 0;
};
