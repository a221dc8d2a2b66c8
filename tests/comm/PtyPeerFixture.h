#pragma once

// The far end of a pseudo-terminal, standing in for a meter: it collects the frames the master
// writes and answers with bytes the test chooses, optionally later or in pieces. It can also stand
// in for a serial adapter that is unplugged (the line hangs up and its device path goes away) and
// plugged in again (a new line behind the same path).

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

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

    // A path that names the line across HangUp and ComeBack, as an adapter's device node does.
    QString StablePath() const { return LinkPath; }
    // Unplugged: both ends close, so the master's side hangs up, and the stable path goes away.
    // May be called from OnRequest.
    void HangUp();
    // Plugged in again: a new line behind the stable path.
    bool ComeBack();

private:
    bool OpenLine();
    void ReadAvailable();

    int MasterFd = -1;
    int SlaveFd = -1; // kept open so that the master side never sees a hang-up
    QSocketNotifier* Notifier = nullptr;
    QByteArray Buffer;
    QTemporaryDir LinkDir;
    QString LinkPath;
};
