#pragma once

#include "Messages.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

// Messages of the link: a buffer in the receive list, and a lost link.
constexpr unsigned WM_SM_DATA = WM_USER + 100;
constexpr unsigned WM_SM_LINKLOST = WM_USER + 101;

class ESmCommError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failure of the socket itself: connect refused or timed out, host unknown, write failed.
class ESmSocketError : public ESmCommError {
public:
    using ESmCommError::ESmCommError;
};

class ESmCommTcpThreadError : public ESmCommError {
public:
    ESmCommTcpThreadError()
        : ESmCommError("TcpClient not assigned.")
    {
    }
};

struct TSmSocket;

// The TCP client of the link: one blocking socket, connected on the main thread (with the
// event loop kept running so that the window repaints) and read and written by the link's
// threads. Disconnecting is safe from any thread: a thread still blocked on the old socket
// keeps it alive until it lets go, so a descriptor is never reused under its feet.
class TSmTcpClient : public QObject {
    Q_OBJECT

public:
    explicit TSmTcpClient(QObject* parent = nullptr);
    ~TSmTcpClient() override;

    QString Host() const { return HostName; }
    void SetHost(const QString& host) { HostName = host; }
    int Port() const { return PortNumber; }
    void SetPort(int port) { PortNumber = port; }

    // Main thread. Connects within timeoutMs while running a nested event loop; throws
    // ESmSocketError on failure. Does nothing when already connected.
    void Connect(int timeoutMs);
    // Ends a Connect that is waiting (its caller sees a failure).
    void AbortConnect();
    bool Connecting() const { return static_cast<bool>(FinishConnect); }

    bool Connected() const;
    // Any thread. Drops the connection and raises OnDisconnected when there was one.
    void Disconnect();

    // Reader thread: waits up to timeoutMs for data and moves what arrived into the input
    // buffer. Returns -1 on a time-out, else the number of bytes taken. A closed or broken
    // connection is dropped (OnDisconnected) and never raises. A wakeFd given (an eventfd) is
    // waited on with the socket: when it is signalled first, the wait ends at once with -1.
    int ReadFromStack(int timeoutMs, int wakeFd = -1);
    // Reader thread: waits up to timeoutMs (-1 without a limit) until data can be read or wakeFd
    // is signalled, without taking anything; at once when not connected.
    void WaitReadable(int timeoutMs, int wakeFd) const;
    QByteArray ExtractInputBuffer();

    // Writer thread: writes the whole buffer at once. A failure drops the connection
    // (OnDisconnected) and throws ESmSocketError. Nothing is written while disconnected.
    void WriteBuffer(const QByteArray& data);
    // Any thread: hands the kernel as much of the buffer as it takes at once, without waiting, and
    // returns how much that was (all of it while disconnected: nothing is written then). A failure
    // drops the connection and throws as WriteBuffer does.
    qsizetype WriteAvailable(const QByteArray& data);

    // Raised on the thread that noticed the loss (or called Disconnect); `byPeer` unless it was
    // Disconnect: a read or a write found the connection closed or broken.
    std::function<void(bool byPeer)> OnDisconnected;

signals:
    // Emitted first thing in the destructor, while the client is still whole, so that a
    // link using it can stop its threads.
    void Destroying();

private:
    std::shared_ptr<TSmSocket> CurrentSocket() const;
    // Writes the buffer until it is all sent, or (wait false) until the kernel takes no more.
    qsizetype Send(const QByteArray& data, bool wait);
    // Drops the socket when it is still the current one; true when it was.
    bool DropSocket(const std::shared_ptr<TSmSocket>& socket);

    QString HostName = QStringLiteral("127.0.0.1");
    int PortNumber = 502;
    mutable std::mutex SocketLock;
    std::shared_ptr<TSmSocket> Socket;
    QByteArray InputBuffer; // reader thread only
    // Ends the wait of a Connect under way with a result (0 done, 1 timed out, 2 aborted).
    std::function<void(int)> FinishConnect;
};

struct TSmThreadData {
    QByteArray Data;
    std::int64_t ArrivedNs = 0; // received data: the monotonic clock (ns) when the reader took it in
};

class TSmReadThread;
class TSmWriteThread;

// Shared by the link and its two threads: the two lists under one lock and the signals
// that run and stop the threads. The reader waits on its socket rather than on Signal, so
// whatever must end its wait at once (a stop, a new connection) also signals ReaderWake.
class TSmThreadGlobal {
public:
    virtual ~TSmThreadGlobal();
    TSmThreadGlobal(const TSmThreadGlobal&) = delete;
    TSmThreadGlobal& operator=(const TSmThreadGlobal&) = delete;

    std::mutex Lock;
    std::condition_variable Signal; // any change of the flags below or of TxList
    // The main thread took the buffer in RxList, or a flag changed: the reader, which keeps at most
    // one round in flight to the main thread, may read again. Apart from Signal so that taking a
    // buffer never wakes the writer.
    std::condition_variable RxTaken;
    std::deque<TSmThreadData> RxList;
    std::deque<TSmThreadData> TxList;
    bool Polling = true;
    int ReadTimeout = 5;
    int PollPause = 50; // the longest one read round waits for data before it starts again
    bool ReaderStop = false;
    bool ReaderRun = false;
    bool WriterStop = false;
    bool WriterReady = false;
    // A request went out and its reply may still be on its way: only then is a read round bounded
    // by PollPause; an idle reader waits for its socket or a wake-up without a limit.
    bool ReplyAwaited = false;
    // The writer took a buffer from TxList and has not finished writing it. While it has, or while
    // TxList holds anything, the main thread leaves the socket to it, so that the bytes keep their order.
    bool Writing = false;
    // The owner looks at nothing before a moment of its own: what arrives is queued unannounced, and
    // the reader reads on rather than waiting for each round to be taken, up to HoldLimit bytes (a
    // peer sending more is held back by the socket's flow control).
    bool HoldRx = false;
    qsizetype HeldBytes = 0;
    static constexpr qsizetype HoldLimit = 64 * 1024;
    long ReaderRounds = 0; // read rounds the reader has begun; lets tests see idle wake-ups
    QObject* WindowHandle = nullptr; // outlives the threads; receives WM_SM_DATA and WM_SM_LINKLOST
    std::unique_ptr<TSmReadThread> Reader;
    std::unique_ptr<TSmWriteThread> Writer;
    TSmTcpClient* Connection = nullptr;

    bool PushRx(const TSmThreadData& item);
    bool PopRx(TSmThreadData& item);
    bool PushTx(const TSmThreadData& item);
    bool PopTx(TSmThreadData& item);
    void ClearRxList();
    void ClearTxList();
    void SetFlag(bool TSmThreadGlobal::*flag, bool value);
    // Ends the reader's current wait (any thread; the Locked form with Lock held). It then looks
    // at its flags again.
    void WakeReader();
    void WakeReaderLocked();
    // Reader thread: the wake-up descriptor, and taking a signalled wake-up back (Lock held).
    int ReaderWakeFd() const { return ReaderWake; }
    void ClearReaderWake();
    // Reader thread: waits up to timeoutMs for WakeReader alone (no socket to wait on).
    void WaitReaderWake(int timeoutMs);
    void StopReader();
    void StopWriter();

protected:
    TSmThreadGlobal();

private:
    int ReaderWake = -1; // eventfd, readable exactly while ReaderWoken
    bool ReaderWoken = false; // under Lock
};

class TSmTcpGlobal : public TSmThreadGlobal {
public:
    TSmTcpGlobal() { ReadTimeout = 100; }
};

// One worker of the link. The thread runs Execute and tells when it has finished, so that a
// stop can wait for it with a bound.
class TSmBaseThread {
public:
    explicit TSmBaseThread(TSmThreadGlobal& global);
    virtual ~TSmBaseThread();
    TSmBaseThread(const TSmBaseThread&) = delete;
    TSmBaseThread& operator=(const TSmBaseThread&) = delete;

    void Start();
    // Keeps the thread on one processor (cpu >= 0); false when the system refuses.
    bool RunOn(int cpu);
    // Waits up to timeoutMs for the thread to end; true when it has.
    bool WaitFinished(int timeoutMs);
    void Join();

protected:
    virtual void Execute() = 0;
    TSmThreadGlobal& Global;
    TSmThreadData Data;

private:
    void Run();
    std::thread Thread;
    bool Finished = false; // under Global.Lock
};

class TSmReadThread : public TSmBaseThread {
public:
    using TSmBaseThread::TSmBaseThread;

protected:
    void Execute() override;
    virtual bool ReadOnce();
    virtual void DoRead();
    virtual void ReadData();
    // How long one round may wait for data (Lock held): while a reply is awaited ReadTimeout, but
    // never longer than PollPause; otherwise without a limit (-1).
    int RoundWait() const;
    int CurrentWait = -1; // RoundWait of the round under way
};

class TSmWriteThread : public TSmBaseThread {
public:
    using TSmBaseThread::TSmBaseThread;

protected:
    void Execute() override;
    virtual bool WriteOnce();
    virtual void DoWrite();
    virtual void WriteData();
};

// Carries bytes between the main thread and a TCP connection. The main thread hands what is to be
// sent straight to the kernel when the writer has nothing in hand (without waiting: a send that
// would block takes what fits), and queues what the kernel did not take for the writer thread,
// which may wait on a slow peer; handing every request to the writer cost a thread wake-up on each
// round trip. The reader thread queues what arrives and announces it, and the owner receives it on
// the main thread through OnReceiveData. A lost connection
// is announced through OnDisconnected; the link does not close itself, the owner decides.
class TSmCommTcp : public QObject {
    Q_OBJECT

public:
    explicit TSmCommTcp(QObject* parent = nullptr);
    ~TSmCommTcp() override;

    TSmTcpClient* CTClient() const { return Client; }
    void SetCTClient(TSmTcpClient* client);
    std::uint32_t ConnectTimeout = 30000;

    // Connects the client when it is not connected (nested event loop, up to ConnectTimeout).
    // False without a client; a connect failure throws ESmSocketError.
    bool Connect();
    // Connects and starts the threads; a failure closes the link again and throws.
    void Open();
    // Starts the threads without connecting, as if the connection had been lost at once: what is
    // written is dropped until Connect succeeds.
    void OpenUnconnected();
    void Close();
    bool IsOpen();
    bool Write(const QByteArray& data);
    // What arrives from now on is held, not announced, until TakeHeld (which hands it over, in order)
    // or ReleaseHeld (which announces it through OnReceiveData as any chunk). Refused (false) while a
    // round announced before is still on its way to the main thread: held rounds would queue behind it.
    bool HoldReceived();
    std::vector<TSmThreadData> TakeHeld();
    void ReleaseHeld();

    std::function<void(const QByteArray&)> OnReceiveData;
    // The client's loss, on the main thread: `byPeer` unless it was the client's Disconnect.
    std::function<void(bool byPeer)> OnDisconnected;
    // While OnReceiveData runs: when the reader took those bytes off the socket (monotonic clock, ns).
    std::int64_t DeliveredArrivalNs() const { return DeliveredArrival; }

    TSmThreadGlobal& Shared() { return *Global; }

protected:
    void customEvent(QEvent* event) override;

private:
    void LinkLost(bool byPeer);
    void StartThreads();
    // As a reply is taken and before a request goes out: the reader waits on the processor the main
    // thread runs on.
    void ReaderFollowsMainThread();

    std::unique_ptr<TSmTcpGlobal> Global;
    QPointer<TSmTcpClient> Client;
    std::int64_t DeliveredArrival = 0;
    int ReaderCpu = -1; // the processor the reader was last kept on; -2 once the system refused
};
