#pragma once

// Our serial port: a thin layer over QSerialPort with what the serial master needs of it.
// Ports are known by number, as the program shows them ("COM" n); the connection passes the
// [SerialPorts] mapping of Logrift.ini in. Everything is delivered on the owning (main) thread.

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class QSerialPort;
struct TPortHolder;

enum class TParity { None, Odd, Even, Mark, Space };
enum class TStopBits { _1, _1_5, _2 };

// Line-error flags of a receive error, with the values of the classic serial error mask.
enum : unsigned {
    CE_OVERRUN = 0x0002,
    CE_RXPARITY = 0x0004,
    CE_FRAME = 0x0008,
};

// Port number -> device path, from the keys "COM" n of section [SerialPorts].
using TPortPathMap = QMap<int, QString>;

class TSmSerialPort : public QObject {
    Q_OBJECT
public:
    explicit TSmSerialPort(QObject* parent = nullptr);
    ~TSmSerialPort() override;

    // The device path of port n: the mapped path when there is one, else "/dev/ttyS" (n - 1).
    static QString DevicePath(int PortNum, const TPortPathMap& Paths);

    // Opens the port exclusively with the current line settings. False (with LastError set) when
    // the port does not exist, is in use, or refuses a setting.
    bool StartComm();
    void StopComm();
    bool IsOpen() const;
    // Hands the bytes to the driver, queueing what it cannot take yet behind what is queued already;
    // false for an empty buffer or a port that is not open.
    bool WriteCommData(const QByteArray& Data);

    void SetPortName(const QString& Path) { PortName = Path; }
    QString GetPortName() const { return PortName; }
    void SetBaudRate(int Baud);
    int GetBaudRate() const { return BaudRate; }
    void SetByteSize(int Bits); // 5..8
    int GetByteSize() const { return ByteSize; }
    void SetParity(TParity Value);
    TParity GetParity() const { return Parity; }
    // Checking of received parity: bytes that arrive with a parity or framing error are reported
    // through OnReceiveError instead of being passed on unchecked.
    void SetParityCheck(bool On);
    bool GetParityCheck() const { return ParityCheck; }
    void SetStopBits(TStopBits Value);
    TStopBits GetStopBits() const { return StopBits; }
    void SetRtsCtsFlow(bool On);
    bool GetRtsCtsFlow() const { return RtsCtsFlow; }

    QString LastError;
    // Why a port cannot be opened, for LastError: its device path and "no such device",
    // "permission denied", "in use by <program> (pid <n>)" or, held by this program or by a process
    // not visible to it, "in use by another connection or program".
    static QString OpenFailure(const QString& Path);
    static QString HeldBy(const QString& Path, const TPortHolder& Holder);

    // Takes the line discipline's error marks out of received bytes: 0xFF 0x00 b is byte b received
    // with an error (CE_RXPARITY is added to ErrorMask), 0xFF 0xFF a real 0xFF. An unfinished mark at
    // the end waits in Pending for the next read.
    static QByteArray Unmark(QByteArray& Pending, const QByteArray& Raw, unsigned& ErrorMask);

    std::function<void(const QByteArray& Data)> OnReceiveData;
    std::function<void(unsigned EventMask)> OnReceiveError;
    // The line hung up (an adapter unplugged): the port has been closed, LastError says why.
    std::function<void()> OnRequestHangup;

private:
    bool ApplySettings();
    bool ApplyParityCheck();
    void ReadAvailable();
    void PortError(int Error);
    bool HungUp() const;
    void Hangup();

    QSerialPort* Port = nullptr;
    QString PortName;
    int BaudRate = 9600;
    int ByteSize = 8;
    TParity Parity = TParity::None;
    bool ParityCheck = false;
    TStopBits StopBits = TStopBits::_1;
    bool RtsCtsFlow = false;
    // Marked error sequences can be split between two reads.
    QByteArray Pending;
    // A fatal error was seen; the port is closed from the event loop.
    bool HangupPending = false;
};
