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

    std::function<QByteArray(const QByteArray& frame, int index)> Reply;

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
