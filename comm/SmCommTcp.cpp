#include "SmCommTcp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

// One connected socket. Shared by the client and any thread using it at the moment, and
// closed when the last of them lets go.
struct TSmSocket {
    explicit TSmSocket(int fd)
        : Fd(fd)
    {
    }
    ~TSmSocket()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    TSmSocket(const TSmSocket&) = delete;
    TSmSocket& operator=(const TSmSocket&) = delete;
    // Wakes every call blocked on the socket; the descriptor stays valid until closed.
    void Shutdown() { ::shutdown(Fd, SHUT_RDWR); }
    int Fd;
};

namespace {

QString ErrnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

[[noreturn]] void ThrowSocketError(const QString& text)
{
    throw ESmSocketError(text.toStdString());
}

// A non-blocking connect to one address; waitWritable waits for its outcome (and throws when
// it gives up). The socket is handed back blocking, as the link's threads use it.
// The peer has closed or reset the connection: at the end of what it sent, or an error waiting.
// Looks without taking anything and without waiting.
bool PeerClosed(int fd)
{
    pollfd p { fd, POLLIN | POLLRDHUP, 0 };
    if (::poll(&p, 1, 0) <= 0)
        return false;
    if (p.revents & (POLLERR | POLLHUP | POLLRDHUP))
        return true;
    char byte = 0;
    const ssize_t n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

std::shared_ptr<TSmSocket> ConnectTo(
    const QHostAddress& address, int port, const std::function<void(int)>& waitWritable)
{
    sockaddr_storage storage {};
    socklen_t length = 0;
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(static_cast<std::uint16_t>(port));
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&in6->sin6_addr, bytes.c, sizeof bytes.c);
        length = sizeof(sockaddr_in6);
    } else {
        auto* in4 = reinterpret_cast<sockaddr_in*>(&storage);
        in4->sin_family = AF_INET;
        in4->sin_port = htons(static_cast<std::uint16_t>(port));
        in4->sin_addr.s_addr = htonl(address.toIPv4Address());
        length = sizeof(sockaddr_in);
    }
    const int fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        ThrowSocketError(ErrnoText(errno));
    auto socket = std::make_shared<TSmSocket>(fd);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0) {
        if (errno != EINPROGRESS)
            ThrowSocketError(ErrnoText(errno));
        waitWritable(fd);
        int error = 0;
        socklen_t errorLength = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &errorLength) != 0)
            error = errno;
        if (error != 0)
            ThrowSocketError(ErrnoText(error));
    }
    // Requests are small and go out at once.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return socket;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TSmTcpClient

TSmTcpClient::TSmTcpClient(QObject* parent)
    : QObject(parent)
{
}

TSmTcpClient::~TSmTcpClient()
{
    emit Destroying();
    AbortConnect();
    std::lock_guard lock(SocketLock);
    if (Socket)
        Socket->Shutdown();
    Socket.reset();
}

std::shared_ptr<TSmSocket> TSmTcpClient::CurrentSocket() const
{
    std::lock_guard lock(SocketLock);
    return Socket;
}

bool TSmTcpClient::Connected() const
{
    return CurrentSocket() != nullptr;
}

bool TSmTcpClient::DropSocket(const std::shared_ptr<TSmSocket>& socket)
{
    {
        std::lock_guard lock(SocketLock);
        if (!socket || Socket != socket)
            return false;
        Socket.reset();
    }
    socket->Shutdown();
    return true;
}

void TSmTcpClient::Disconnect()
{
    const auto socket = CurrentSocket();
    // The peer may have closed or broken the connection before the reader took notice (a busy
    // machine, a reset right after a time-out): that loss is the peer's, not ours.
    const bool byPeer = socket && PeerClosed(socket->Fd);
    if (DropSocket(socket) && OnDisconnected)
        OnDisconnected(byPeer);
}

void TSmTcpClient::AbortConnect()
{
    if (FinishConnect)
        FinishConnect(2);
}

void TSmTcpClient::Connect(int timeoutMs)
{
    if (Connected())
        return;
    if (FinishConnect)
        ThrowSocketError(QStringLiteral("A connect is already in progress."));

    QPointer<TSmTcpClient> self(this);
    bool aborted = false;
    QElapsedTimer elapsed;
    elapsed.start();
    const auto remaining = [&] { return std::max<qint64>(0, timeoutMs - elapsed.elapsed()); };
    // Runs the event loop until the wait is finished (done, timed out or aborted); false unless
    // done. The window keeps repainting meanwhile. Whatever finishes the wait switches the watcher
    // and the timer off at once: while a loop nested above this one runs (a modal question, another
    // connection's connect) this one cannot return, and a watcher left on would fire without end,
    // a timer left running would turn a finished connect into a time-out.
    const auto waitInLoop = [&](QEventLoop& loop, QSocketNotifier* watcher) {
        QTimer timer;
        timer.setSingleShot(true);
        const auto finish = [&loop, &timer, watcher](int result) {
            timer.stop();
            if (watcher)
                watcher->setEnabled(false);
            loop.exit(result);
        };
        QObject::connect(&timer, &QTimer::timeout, &loop, [finish] { finish(1); });
        if (watcher)
            QObject::connect(watcher, &QSocketNotifier::activated, &loop, [finish] { finish(0); });
        timer.start(static_cast<int>(remaining()));
        FinishConnect = finish;
        const int result = loop.exec();
        if (!self)
            ThrowSocketError(QStringLiteral("Connect aborted."));
        FinishConnect = nullptr;
        if (result == 2) {
            aborted = true;
            ThrowSocketError(QStringLiteral("Connect aborted."));
        }
        return result == 0;
    };

    QList<QHostAddress> addresses;
    if (QHostAddress literal; literal.setAddress(HostName)) {
        addresses.append(literal);
    } else {
        QEventLoop loop;
        QHostInfo info;
        const int id = QHostInfo::lookupHost(HostName, &loop, [&](const QHostInfo& result) {
            info = result;
            if (FinishConnect)
                FinishConnect(0);
        });
        if (!waitInLoop(loop, nullptr)) {
            QHostInfo::abortHostLookup(id);
            ThrowSocketError(QStringLiteral("Host '%1' not found.").arg(HostName));
        }
        addresses = info.addresses();
        // Meters and gateways speak IPv4; a name may list IPv6 first.
        std::stable_partition(addresses.begin(), addresses.end(),
            [](const QHostAddress& a) { return a.protocol() == QAbstractSocket::IPv4Protocol; });
        if (addresses.isEmpty())
            ThrowSocketError(QStringLiteral("Host '%1' not found.").arg(HostName));
    }

    // Each address in turn while time is left; an abort or the time-out ends the attempt.
    std::shared_ptr<TSmSocket> socket;
    for (qsizetype i = 0; !socket; ++i) {
        const QHostAddress& address = addresses.at(i);
        bool last = i + 1 == addresses.size();
        try {
            socket = ConnectTo(address, PortNumber, [&](int fd) {
                QEventLoop loop;
                QSocketNotifier notifier(static_cast<qintptr>(fd), QSocketNotifier::Write);
                if (!waitInLoop(loop, &notifier)) {
                    last = true;
                    ThrowSocketError(QStringLiteral("Connect timed out."));
                }
            });
        } catch (const ESmSocketError&) {
            if (!self || aborted || last || remaining() == 0)
                throw;
        }
    }
    std::lock_guard lock(SocketLock);
    Socket = std::move(socket);
}

int TSmTcpClient::ReadFromStack(int timeoutMs, int wakeFd)
{
    const auto socket = CurrentSocket();
    if (!socket)
        return -1;
    pollfd p[2] = { { socket->Fd, POLLIN, 0 }, { wakeFd, POLLIN, 0 } };
    const int ready = ::poll(p, wakeFd >= 0 ? 2 : 1, timeoutMs);
    if (ready == 0 || (ready < 0 && errno == EINTR))
        return -1;
    if (ready > 0 && p[0].revents == 0)
        return -1; // woken before anything arrived
    bool lost = ready < 0;
    int total = 0;
    char buffer[4096];
    // Takes what is there now, in bounded steps so that a flooding peer cannot hold the thread.
    while (!lost && total < 65536) {
        const ssize_t n = ::recv(socket->Fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            InputBuffer.append(buffer, static_cast<qsizetype>(n));
            total += static_cast<int>(n);
            // A short read took all there was: asking again would only hear EAGAIN.
            if (static_cast<size_t>(n) < sizeof buffer)
                break;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            lost = true; // closed by the peer, or broken
        }
    }
    // A socket dropped by Disconnect meanwhile has already been announced.
    if (lost && DropSocket(socket) && OnDisconnected)
        OnDisconnected(true);
    return total;
}

void TSmTcpClient::WaitReadable(int timeoutMs, int wakeFd) const
{
    const auto socket = CurrentSocket();
    if (!socket)
        return;
    pollfd p[2] = { { socket->Fd, POLLIN, 0 }, { wakeFd, POLLIN, 0 } };
    ::poll(p, 2, timeoutMs);
}

QByteArray TSmTcpClient::ExtractInputBuffer()
{
    QByteArray data;
    data.swap(InputBuffer);
    return data;
}

qsizetype TSmTcpClient::Send(const QByteArray& data, bool wait)
{
    const auto socket = CurrentSocket();
    if (!socket)
        return data.size();
    const int flags = MSG_NOSIGNAL | (wait ? 0 : MSG_DONTWAIT);
    qsizetype sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(socket->Fd, data.constData() + sent, static_cast<size_t>(data.size() - sent), flags);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && !wait && (errno == EAGAIN || errno == EWOULDBLOCK))
            return sent;
        const int error = n < 0 ? errno : EPIPE;
        if (DropSocket(socket) && OnDisconnected)
            OnDisconnected(true);
        ThrowSocketError(ErrnoText(error));
    }
    return sent;
}

void TSmTcpClient::WriteBuffer(const QByteArray& data)
{
    Send(data, true);
}

qsizetype TSmTcpClient::WriteAvailable(const QByteArray& data)
{
    return Send(data, false);
}

// ---------------------------------------------------------------------------------------------
// TSmThreadGlobal

TSmThreadGlobal::TSmThreadGlobal()
    : ReaderWake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (ReaderWake < 0)
        throw ESmCommError("Cannot create the reader's wake-up signal: " + std::string(std::strerror(errno)));
}

TSmThreadGlobal::~TSmThreadGlobal()
{
    StopWriter();
    StopReader();
    Connection = nullptr;
    ClearRxList();
    ClearTxList();
    ::close(ReaderWake);
}

void TSmThreadGlobal::WakeReader()
{
    std::lock_guard lock(Lock);
    WakeReaderLocked();
}

void TSmThreadGlobal::WakeReaderLocked()
{
    if (ReaderWoken)
        return;
    ReaderWoken = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(ReaderWake, &one, sizeof one);
}

void TSmThreadGlobal::ClearReaderWake()
{
    // Most rounds end without a wake-up: they cost no call here.
    if (!ReaderWoken)
        return;
    ReaderWoken = false;
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = ::read(ReaderWake, &count, sizeof count);
}

void TSmThreadGlobal::WaitReaderWake(int timeoutMs)
{
    pollfd p { ReaderWake, POLLIN, 0 };
    ::poll(&p, 1, timeoutMs);
}

bool TSmThreadGlobal::PushRx(const TSmThreadData& item)
{
    QObject* receiver = nullptr;
    {
        std::lock_guard lock(Lock);
        if (!WindowHandle)
            return false;
        if (HoldRx) {
            RxList.push_back(item);
            HeldBytes += item.Data.size();
            return true;
        }
        if (!RxList.empty()) {
            // A round begun under a hold that was let go meanwhile: it joins the buffer announced
            // then, as the held rounds did, so one round stays in flight to the main thread.
            RxList.back().Data += item.Data;
            RxList.back().ArrivedNs = item.ArrivedNs;
            return true;
        }
        RxList.push_back(item);
        receiver = WindowHandle;
    }
    // Posted after the lock is let go: the main thread, woken by the post, takes the buffer under
    // that lock and would otherwise wait for it.
    Messages::Post(receiver, WM_SM_DATA);
    return true;
}

bool TSmThreadGlobal::PopRx(TSmThreadData& item)
{
    {
        std::lock_guard lock(Lock);
        if (RxList.empty())
            return false;
        item = std::move(RxList.front());
        RxList.pop_front();
    }
    RxTaken.notify_one();
    return true;
}

bool TSmThreadGlobal::PushTx(const TSmThreadData& item)
{
    {
        std::lock_guard lock(Lock);
        if (!Writer)
            return false;
        TxList.push_back(item);
    }
    // Signalled after the lock is let go, so the woken writer does not at once wait for it again.
    Signal.notify_all();
    return true;
}

bool TSmThreadGlobal::PopTx(TSmThreadData& item)
{
    std::lock_guard lock(Lock);
    if (TxList.empty())
        return false;
    item = std::move(TxList.front());
    TxList.pop_front();
    Writing = true;
    return true;
}

void TSmThreadGlobal::ClearRxList()
{
    std::lock_guard lock(Lock);
    RxList.clear();
    HoldRx = false;
    HeldBytes = 0;
}

void TSmThreadGlobal::ClearTxList()
{
    std::lock_guard lock(Lock);
    TxList.clear();
}

void TSmThreadGlobal::SetFlag(bool TSmThreadGlobal::*flag, bool value)
{
    std::lock_guard lock(Lock);
    this->*flag = value;
    Signal.notify_all();
    RxTaken.notify_all();
    // Under the lock, so that the reader, which takes a wake-up back under it before it looks
    // at the flags, never loses one.
    WakeReaderLocked();
}

namespace {

void StopThread(TSmThreadGlobal& global, bool TSmThreadGlobal::*stop, std::unique_ptr<TSmBaseThread>& thread)
{
    global.SetFlag(stop, true);
    if (!thread)
        return;
    // A write blocked on a peer that reads nothing is woken by dropping the connection.
    if (!thread->WaitFinished(10000) && global.Connection)
        global.Connection->Disconnect();
    thread->Join();
    thread.reset();
}

} // namespace

void TSmThreadGlobal::StopReader()
{
    std::unique_ptr<TSmBaseThread> thread(std::move(Reader));
    StopThread(*this, &TSmThreadGlobal::ReaderStop, thread);
}

void TSmThreadGlobal::StopWriter()
{
    std::unique_ptr<TSmBaseThread> thread;
    {
        // PushTx tests Writer under the lock.
        std::lock_guard lock(Lock);
        thread = std::move(Writer);
    }
    StopThread(*this, &TSmThreadGlobal::WriterStop, thread);
}

// ---------------------------------------------------------------------------------------------
// Threads

TSmBaseThread::TSmBaseThread(TSmThreadGlobal& global)
    : Global(global)
{
}

TSmBaseThread::~TSmBaseThread()
{
    Join();
}

void TSmBaseThread::Start()
{
    if (!Thread.joinable())
        Thread = std::thread([this] { Run(); });
}

void TSmBaseThread::Run()
{
    try {
        Execute();
    } catch (...) {
        // A thread ends silently; its partner has been told to stop by Execute.
    }
    std::lock_guard lock(Global.Lock);
    Finished = true;
    Global.Signal.notify_all();
}

bool TSmBaseThread::RunOn(int cpu)
{
    if (cpu < 0 || cpu >= CPU_SETSIZE || !Thread.joinable())
        return false;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return ::pthread_setaffinity_np(Thread.native_handle(), sizeof set, &set) == 0;
}

bool TSmBaseThread::WaitFinished(int timeoutMs)
{
    if (!Thread.joinable())
        return true;
    std::unique_lock lock(Global.Lock);
    return Global.Signal.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return Finished; });
}

void TSmBaseThread::Join()
{
    if (Thread.joinable())
        Thread.join();
}

void TSmReadThread::Execute()
{
    std::unique_lock lock(Global.Lock);
    try {
        while (!Global.ReaderStop) {
            // Every change of these flags is signalled: no round of its own to look at them again.
            Global.Signal.wait(lock, [this] { return Global.ReaderStop || Global.ReaderRun; });
            // At most one round in flight to the main thread: a peer that sends faster than the main
            // thread takes its bytes is held back by the socket's own flow control, not queued here.
            // While the last round still waits for the main thread, the reader waits for the socket
            // first: by the time the next bytes arrive the round has nearly always been taken, so an
            // exchange wakes the reader once, not once for the bytes and once for their taking.
            if (!Global.RxList.empty() && !Global.ReaderStop && Global.Connection) {
                TSmTcpClient* client = Global.Connection;
                const int wait = RoundWait();
                lock.unlock();
                client->WaitReadable(wait, Global.ReaderWakeFd());
                lock.lock();
            }
            Global.RxTaken.wait(lock, [this] {
                return Global.ReaderStop || Global.RxList.empty()
                    || (Global.HoldRx && Global.HeldBytes < TSmThreadGlobal::HoldLimit);
            });
            // Taken back before the flags are read: a wake-up from now on ends the round's wait.
            Global.ClearReaderWake();
            if (Global.ReaderStop)
                break;
            CurrentWait = RoundWait();
            ++Global.ReaderRounds;
            lock.unlock();
            // A round reads what arrives the moment it arrives, so the next round follows at once.
            // Idle, it waits for the socket or a wake-up (a stop, a new connection) alone: a
            // reader that woke every PollPause to find nothing cost more than the exchanges.
            const bool more = ReadOnce();
            lock.lock();
            if (!more)
                break;
            if (!Data.Data.isEmpty())
                Global.ReplyAwaited = false;
            if (!Global.Polling)
                Global.ReaderRun = false;
        }
    } catch (...) {
        if (!lock.owns_lock())
            lock.lock();
    }
    Global.WriterStop = true;
    Global.Signal.notify_all();
}

int TSmReadThread::RoundWait() const
{
    if (!Global.ReplyAwaited)
        return -1;
    return std::max(0, std::min(Global.ReadTimeout, Global.PollPause));
}

bool TSmReadThread::ReadOnce()
{
    Data = TSmThreadData {};
    DoRead();
    if (!Data.Data.isEmpty())
        Global.PushRx(Data);
    return true;
}

void TSmReadThread::DoRead()
{
    try {
        if (!Global.Connection)
            throw ESmCommTcpThreadError();
        if (Global.Connection->Connected())
            ReadData();
        else
            Global.WaitReaderWake(CurrentWait); // until a connect or a stop
    } catch (...) {
        // Ends this round only; a lost connection has been announced by the client.
    }
}

void TSmReadThread::ReadData()
{
    if (!Global.Connection->Connected())
        return;
    Global.Connection->ReadFromStack(CurrentWait, Global.ReaderWakeFd());
    Data.Data = Global.Connection->ExtractInputBuffer();
    if (!Data.Data.isEmpty())
        Data.ArrivedNs
            = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                  .count();
}

void TSmWriteThread::Execute()
{
    std::unique_lock lock(Global.Lock);
    try {
        Global.WriterReady = true;
        Global.Signal.notify_all();
        while (true) {
            // A stop and every buffer queued are signalled: an idle writer sleeps until one comes.
            Global.Signal.wait(lock, [this] { return Global.WriterStop || !Global.TxList.empty(); });
            if (Global.WriterStop)
                break;
            if (Global.TxList.empty())
                continue;
            lock.unlock();
            // A wake-up that finds the list empty just waits for the next one.
            WriteOnce();
            lock.lock();
            Global.Writing = false;
            // Not signalled: the reply itself wakes the reader; a round begun from now on is bounded.
            Global.ReplyAwaited = true;
        }
    } catch (...) {
        if (!lock.owns_lock())
            lock.lock();
    }
    Global.ReaderStop = true;
    Global.Signal.notify_all();
    Global.RxTaken.notify_all();
    Global.WakeReaderLocked();
}

bool TSmWriteThread::WriteOnce()
{
    Data = TSmThreadData {};
    if (!Global.PopTx(Data))
        return false;
    DoWrite();
    return true;
}

void TSmWriteThread::DoWrite()
{
    try {
        if (!Global.Connection)
            throw ESmCommTcpThreadError();
        if (Global.Connection->Connected())
            WriteData();
    } catch (...) {
        // Ends this write only; a lost connection has been announced by the client.
    }
}

void TSmWriteThread::WriteData()
{
    Global.Connection->WriteBuffer(Data.Data);
}

// ---------------------------------------------------------------------------------------------
// TSmCommTcp

TSmCommTcp::TSmCommTcp(QObject* parent)
    : QObject(parent)
    , Global(std::make_unique<TSmTcpGlobal>())
{
    Global->WindowHandle = this;
}

TSmCommTcp::~TSmCommTcp()
{
    SetCTClient(nullptr);
    Global.reset();
}

void TSmCommTcp::SetCTClient(TSmTcpClient* client)
{
    if (client == Client)
        return;
    Close();
    if (Client) {
        Client->OnDisconnected = nullptr;
        disconnect(Client, nullptr, this, nullptr);
    }
    Client = client;
    Global->Connection = client;
    if (client) {
        client->OnDisconnected = [this](bool byPeer) { LinkLost(byPeer); };
        connect(client, &TSmTcpClient::Destroying, this, [this] { SetCTClient(nullptr); });
    }
}

void TSmCommTcp::LinkLost(bool byPeer)
{
    Messages::Post(this, WM_SM_LINKLOST, byPeer ? 1 : 0);
}

bool TSmCommTcp::Connect()
{
    if (!Client)
        return false;
    if (!Client->Connected()) {
        Client->Connect(static_cast<int>(std::min<std::uint32_t>(ConnectTimeout, INT32_MAX)));
        // A reader with no socket to wait on waits for this.
        Global->WakeReader();
    }
    return true;
}

void TSmCommTcp::Open()
{
    if (!Client)
        return;
    QPointer<TSmCommTcp> self(this);
    if (Global->Reader || Global->Writer)
        Close();
    try {
        if (!Connect())
            return;
        StartThreads();
    } catch (...) {
        // The link may have been destroyed from the event loop run while connecting.
        if (self)
            Close();
        throw;
    }
}

void TSmCommTcp::OpenUnconnected()
{
    if (!Client)
        return;
    if (Global->Reader || Global->Writer)
        Close();
    try {
        StartThreads();
    } catch (...) {
        Close();
        throw;
    }
}

void TSmCommTcp::StartThreads()
{
    {
        std::lock_guard lock(Global->Lock);
        Global->RxList.clear();
        Global->TxList.clear();
        Global->ReaderStop = Global->ReaderRun = Global->ReplyAwaited = false;
        Global->WriterStop = Global->WriterReady = Global->Writing = false;
        Global->Reader = std::make_unique<TSmReadThread>(*Global);
        Global->Writer = std::make_unique<TSmWriteThread>(*Global);
    }
    Global->Writer->Start();
    bool ready = false;
    {
        std::unique_lock lock(Global->Lock);
        ready = Global->Signal.wait_for(lock, 3000ms, [this] { return Global->WriterReady; });
    }
    if (!ready) {
        Close();
        return;
    }
    Global->Reader->Start();
    ReaderCpu = ReaderCpu == -2 ? -2 : -1;
    Global->SetFlag(&TSmThreadGlobal::ReaderRun, true);
}

// The reply wakes the reader some tens of microseconds after the request left. A processor idle
// that short wakes at once, one idle longer can take as long again (a virtual machine's processor
// is given back to its host); the main thread's own processor has just gone idle when the reply
// comes, so the reader waits there. Moved only when the main thread has moved: looked at as a reply
// is taken and again before a send.
void TSmCommTcp::ReaderFollowsMainThread()
{
    if (ReaderCpu == -2 || !Global->Reader)
        return;
    const int cpu = ::sched_getcpu();
    if (cpu < 0 || cpu == ReaderCpu)
        return;
    ReaderCpu = Global->Reader->RunOn(cpu) ? cpu : -2;
}

void TSmCommTcp::Close()
{
    Global->StopWriter();
    Global->StopReader();
    if (Client) {
        Client->AbortConnect();
        Client->Disconnect();
    }
    // What the closed link announced is of no interest any more.
    Global->ClearRxList();
    QCoreApplication::removePostedEvents(this, TMessageEvent::EventType());
}

bool TSmCommTcp::IsOpen()
{
    if (!Client || !Global->Connection)
        return false;
    std::lock_guard lock(Global->Lock);
    return Global->Reader && Global->Writer && !Global->ReaderStop && !Global->WriterStop;
}

bool TSmCommTcp::Write(const QByteArray& data)
{
    if (data.isEmpty() || !IsOpen())
        return false;
    bool direct = false;
    bool held = false;
    {
        std::lock_guard lock(Global->Lock);
        held = Global->HoldRx;
        // Only the main thread queues: with nothing queued and nothing in the writer's hands, the
        // writer stays idle while the kernel is given the bytes here.
        direct = Global->Writer && Global->TxList.empty() && !Global->Writing;
        // Set before the send: the reply can be read before the send returns, and a flag set after it
        // would then bound the idle reader's rounds until the next reply.
        if (direct)
            Global->ReplyAwaited = true;
    }
    if (!direct)
        return Global->PushTx(TSmThreadData { data });
    // A reply held for the owner wakes nobody on this thread: where the reader waits does not matter.
    if (!held)
        ReaderFollowsMainThread();
    qsizetype taken = 0;
    try {
        taken = Global->Connection->WriteAvailable(data);
    } catch (const ESmSocketError&) {
        // The lost connection has been announced, as after a failed write of the writer's.
        return true;
    }
    if (taken == data.size())
        return true;
    // The kernel took part of it (a peer that does not read): the writer waits to send the rest.
    return Global->PushTx(TSmThreadData { data.mid(taken) });
}

bool TSmCommTcp::HoldReceived()
{
    std::lock_guard lock(Global->Lock);
    if (!Global->RxList.empty())
        return false;
    Global->HoldRx = true;
    Global->HeldBytes = 0;
    return true;
}

std::vector<TSmThreadData> TSmCommTcp::TakeHeld()
{
    std::vector<TSmThreadData> held;
    {
        std::lock_guard lock(Global->Lock);
        Global->HoldRx = false;
        Global->HeldBytes = 0;
        held.assign(std::make_move_iterator(Global->RxList.begin()), std::make_move_iterator(Global->RxList.end()));
        Global->RxList.clear();
    }
    Global->RxTaken.notify_one();
    return held;
}

void TSmCommTcp::ReleaseHeld()
{
    std::size_t held = 0;
    {
        std::lock_guard lock(Global->Lock);
        if (!Global->HoldRx)
            return;
        Global->HoldRx = false;
        Global->HeldBytes = 0;
        // One round in flight, as the reader keeps it: what was held goes as one buffer, stamped when
        // its last bytes came.
        auto& list = Global->RxList;
        while (list.size() > 1) {
            list[list.size() - 2].Data += list.back().Data;
            list[list.size() - 2].ArrivedNs = list.back().ArrivedNs;
            list.pop_back();
        }
        held = list.size();
    }
    // One announcement; one that finds the list taken does nothing.
    for (std::size_t i = 0; i < held; ++i)
        Messages::Post(this, WM_SM_DATA);
    Global->RxTaken.notify_one();
}

void TSmCommTcp::customEvent(QEvent* event)
{
    const TMessage* message = Messages::FromEvent(event);
    if (!message) {
        QObject::customEvent(event);
        return;
    }
    if (message->Id == WM_SM_DATA) {
        TSmThreadData item;
        if (Global->PopRx(item) && OnReceiveData) {
            // The reply usually wakes the main thread on another processor (the reader was still
            // running on its own): the reader follows it now, in the wait after the reply, rather
            // than on the way to the next send.
            ReaderFollowsMainThread();
            DeliveredArrival = item.ArrivedNs;
            OnReceiveData(item.Data);
        }
    } else if (message->Id == WM_SM_LINKLOST) {
        if (OnDisconnected)
            OnDisconnected(message->WParam != 0);
    }
}
