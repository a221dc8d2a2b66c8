#pragma once

// The far end of a pseudo-terminal, standing in for a meter: it collects the frames the master
// writes and answers with bytes the test chooses, optionally later or in pieces.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QSocketNotifier;

class TPtyPeer : public QObject {
public:
    TPtyPeer();
    ~TPtyPeer() override;

    bool IsOpen() const { return MasterFd >= 0; }
    // The device path the master opens.
    QString SlavePath;
    // Every complete frame (valid CRC) received, in order.
    QList<QByteArray> Requests;
    // Called for each frame; unset = no answer.
    std::function<void(const QByteArray& Request)> OnRequest;

    void Send(const QByteArray& Bytes);
    void SendAfter(int Ms, const QByteArray& Bytes);

private:
    void ReadAvailable();

    int MasterFd = -1;
    int SlaveFd = -1; // kept open so that the master side never sees a hang-up
    QSocketNotifier* Notifier = nullptr;
    QByteArray Buffer;
};
