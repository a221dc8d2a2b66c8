#pragma once

#include <QDialog>
#include <QHostAddress>
#include <QString>

class QPushButton;
class QTimer;
class QTreeWidget;
class QUdpSocket;

// "Find Device(s) (in LAN)": broadcasts one query over UDP and lists every meter or network module
// that answers, so that its IP address can be copied into a network connection.
class TFormSearchDevice : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* QueryText = "Strandmere,Quer,1";
    static constexpr const char* ReplyHeader = "Strandmere,Resp,1";
    static constexpr quint16 DefaultQueryPort = 33333;
    static constexpr int MaxReceiveAttempts = 100;
    static constexpr int ReceiveWaitMs = 100;
    static constexpr int StopPollCount = 999;

    // Where the query goes: the broadcast address and port 33333, unless aimed elsewhere
    // (tests aim it at a responder on loopback).
    static QHostAddress QueryAddress();
    static quint16 QueryPort();
    static void SetQueryTarget(const QHostAddress& address, quint16 port);
    static void ResetQueryTarget();

    explicit TFormSearchDevice(QWidget* parent = nullptr);
    ~TFormSearchDevice() override;

    bool IsDeviceListed(const QString& ipAddress, const QString& macAddress) const;
    // One received datagram and the address it came from.
    void HandleReply(const QByteArray& datagram, const QHostAddress& sender);

    void ButtonSearchClick();
    void ButtonStopClick();
    void ButtonCopyIPClick();
    void ListViewDeviceClick();
    void done(int result) override;

    // Receive attempts made in the current search; StopPollCount ends the search at the next tick.
    int PollCount = 0;

    QTreeWidget* ListViewDevice = nullptr;
    QPushButton* ButtonSearch = nullptr;
    QPushButton* ButtonStop = nullptr;
    QPushButton* ButtonCopyIP = nullptr;
    QPushButton* ButtonClose = nullptr;
    QUdpSocket* UDPClient = nullptr;
    QTimer* TimerSearch = nullptr;
    QTimer* TimerSearchTest = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void TimerSearchTimer();
    void TimerSearchTestTimer();
    void ReceiveOne();
    void EndReceiveAttempt();

    // A receive attempt waits for one datagram up to ReceiveWaitMs without blocking the window.
    QTimer* ReceiveWait = nullptr;
    bool Receiving = false;
};
