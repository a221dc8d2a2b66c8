/*
 * Finds devices in the local network by sending one UDP query and listing the hosts that reply.
 * Showing the dialog starts a search after a short delay; the search is then a chain of receive
 * attempts driven by timers, so the window stays responsive. Each attempt takes at most one
 * datagram or runs into its time limit, and EndReceiveAttempt starts the next, until PollCount
 * passes the limit. HandleReply checks a reply before it becomes a row. The query's address and
 * port are shared by all instances of the dialog.
 */
#include "frmSearchDevice.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QUdpSocket>
#include <QVBoxLayout>

namespace {

// The defaults are a broadcast, which reaches the hosts of the local network without knowing their
// addresses.
struct TQueryTarget {
    QHostAddress Address { QHostAddress::Broadcast };
    quint16 Port = TFormSearchDevice::DefaultQueryPort;
};

// One static object, created at the first call, so a target set before a dialog exists still
// applies to it.
TQueryTarget& Target()
{
    static TQueryTarget target;
    return target;
}

enum TColumn { ColumnNo, ColumnDevice, ColumnIp, ColumnMac, ColumnParameters };

// Four decimal parts of one to three digits each, 0..255, leading zeros allowed.
bool ParseDottedDecimal(const QString& text, quint32& address)
{
    // split keeps empty parts, so "1..2.3" yields four parts and is refused for its empty one. On
    // failure address may be partly filled, so callers must test the result first.
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    address = 0;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        // Three digits give at most 999, so the sum cannot overflow before it is compared with
        // 255.
        int value = 0;
        for (QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
            value = value * 10 + (c.unicode() - u'0');
        }
        if (value > 255)
            return false;
        address = (address << 8) | static_cast<quint32>(value);
    }
    return true;
}

} // namespace

QHostAddress TFormSearchDevice::QueryAddress()
{
    return Target().Address;
}

quint16 TFormSearchDevice::QueryPort()
{
    return Target().Port;
}

void TFormSearchDevice::SetQueryTarget(const QHostAddress& address, quint16 port)
{
    Target().Address = address;
    Target().Port = port;
}

// Assigning a fresh TQueryTarget restores address and port together from the struct's defaults.
void TFormSearchDevice::ResetQueryTarget()
{
    Target() = TQueryTarget();
}

TFormSearchDevice::TFormSearchDevice(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("FormSearchDevice");
    setWindowTitle(tr("Find Device(s) (in LAN)"));

    ListViewDevice = new QTreeWidget(this);
    ListViewDevice->setObjectName("ListViewDevice");
    ListViewDevice->setRootIsDecorated(false);
    ListViewDevice->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewDevice->setSelectionMode(QAbstractItemView::SingleSelection);
    ListViewDevice->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewDevice->setSortingEnabled(false);
    ListViewDevice->setHeaderLabels(
        { tr("No."), tr("Device"), tr("IP Address"), tr("MAC Address"), tr("All Parameters") });
    ListViewDevice->header()->setSectionsClickable(false);
    ListViewDevice->setColumnWidth(ColumnNo, 36);
    for (int c = ColumnDevice; c <= ColumnParameters; ++c)
        ListViewDevice->setColumnWidth(c, 126);
    connect(ListViewDevice, &QTreeWidget::itemSelectionChanged, this, &TFormSearchDevice::ListViewDeviceClick);

    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // Push buttons in a dialog are auto-default otherwise, and Enter would press one of them.
        b->setAutoDefault(false);
        return b;
    };
    ButtonSearch = button("ButtonSearch", tr("Find"));
    ButtonStop = button("ButtonStop", tr("Stop"));
    ButtonCopyIP = button("ButtonCopyIP", tr("Copy IP Address"));
    ButtonClose = button("ButtonClose", tr("Close"));
    connect(ButtonSearch, &QPushButton::clicked, this, &TFormSearchDevice::ButtonSearchClick);
    connect(ButtonStop, &QPushButton::clicked, this, &TFormSearchDevice::ButtonStopClick);
    connect(ButtonCopyIP, &QPushButton::clicked, this, &TFormSearchDevice::ButtonCopyIPClick);
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonSearch);
    buttons->addWidget(ButtonStop);
    buttons->addWidget(ButtonCopyIP);
    buttons->addStretch();
    buttons->addWidget(ButtonClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListViewDevice);
    layout->addLayout(buttons);
    resize(580, 300);

    UDPClient = new QUdpSocket(this);
    UDPClient->setObjectName("UDPClient");
    // Outside an attempt a datagram stays queued in the socket, and TimerSearchTestTimer picks it
    // up at the next attempt.
    connect(UDPClient, &QUdpSocket::readyRead, this, [this] {
        if (Receiving)
            ReceiveOne();
    });

    TimerSearch = new QTimer(this);
    TimerSearch->setObjectName("TimerSearch");
    TimerSearch->setInterval(100);
    connect(TimerSearch, &QTimer::timeout, this, &TFormSearchDevice::TimerSearchTimer);
    TimerSearchTest = new QTimer(this);
    TimerSearchTest->setObjectName("TimerSearchTest");
    TimerSearchTest->setInterval(1);
    connect(TimerSearchTest, &QTimer::timeout, this, &TFormSearchDevice::TimerSearchTestTimer);
    // Limits one attempt that gets no datagram. It is single-shot, as EndReceiveAttempt must run
    // once per attempt.
    ReceiveWait = new QTimer(this);
    ReceiveWait->setSingleShot(true);
    ReceiveWait->setInterval(ReceiveWaitMs);
    connect(ReceiveWait, &QTimer::timeout, this, &TFormSearchDevice::EndReceiveAttempt);
}

TFormSearchDevice::~TFormSearchDevice() = default;

// Resets the buttons and starts the delay before the first search, so the dialog can appear before
// the query goes out.
void TFormSearchDevice::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ButtonStop->setEnabled(false);
    ButtonCopyIP->setEnabled(false);
    TimerSearch->start();
}

// Accepting and rejecting both pass through here, so closing ends a running search at its next
// tick.
void TFormSearchDevice::done(int result)
{
    PollCount = StopPollCount;
    QDialog::done(result);
}

// The timer repeats by itself; stopping it makes this a single automatic search per showing.
void TFormSearchDevice::TimerSearchTimer()
{
    TimerSearch->stop();
    ButtonSearchClick();
}

// Starts a search. Rows found earlier stay in the list, and HandleReply skips devices already
// there.
void TFormSearchDevice::ButtonSearchClick()
{
    // Port 0 lets the system choose a free port. The replies come back to it, so the socket stays
    // bound and is reused by later searches.
    if (UDPClient->state() != QAbstractSocket::BoundState)
        UDPClient->bind(QHostAddress::AnyIPv4, 0);
    // A query that cannot be sent simply finds nothing.
    UDPClient->writeDatagram(QByteArray(QueryText), QueryAddress(), QueryPort());
    ButtonSearch->setEnabled(false);
    ButtonStop->setEnabled(true);
    PollCount = 0;
    TimerSearchTest->start();
}

// Only moves the counter. An attempt that is waiting still runs to its end, and the next tick then
// finds the limit passed and switches the buttons back. For this StopPollCount must not be below
// MaxReceiveAttempts.
void TFormSearchDevice::ButtonStopClick()
{
    PollCount = StopPollCount;
}

void TFormSearchDevice::TimerSearchTestTimer()
{
    // Stopped during the attempt, so two attempts cannot overlap; EndReceiveAttempt starts it
    // again.
    TimerSearchTest->stop();
    ++PollCount;
    if (PollCount > MaxReceiveAttempts) {
        ButtonSearch->setEnabled(true);
        ButtonStop->setEnabled(false);
        return;
    }
    // Set before looking at the queue, so that a datagram arriving during the wait is taken by the
    // readyRead handler.
    Receiving = true;
    if (UDPClient->hasPendingDatagrams())
        ReceiveOne();
    else
        ReceiveWait->start();
}

// Uses up the attempt even if the datagram is invalid or HandleReply ignores it, so a flood of
// replies cannot extend the search beyond its count.
void TFormSearchDevice::ReceiveOne()
{
    const QNetworkDatagram datagram = UDPClient->receiveDatagram();
    if (datagram.isValid())
        HandleReply(datagram.data(), datagram.senderAddress());
    EndReceiveAttempt();
}

void TFormSearchDevice::EndReceiveAttempt()
{
    Receiving = false;
    // A timeout left running would end a later attempt too early.
    ReceiveWait->stop();
    TimerSearchTest->start();
}

// Expects the header, a device part and optional parameters, separated by semicolons. The device
// part holds the device text, IP address and MAC address, separated by commas. Replies that fail a
// check are dropped without a message.
void TFormSearchDevice::HandleReply(const QByteArray& datagram, const QHostAddress& sender)
{
    // Latin-1 maps every byte to one character, so no input fails to decode.
    const QString text = QString::fromLatin1(datagram);
    const qsizetype headerEnd = text.indexOf(';');
    if (headerEnd < 0 || text.left(headerEnd) != QLatin1String(ReplyHeader))
        return;
    const QString rest = text.mid(headerEnd + 1);
    const qsizetype partEnd = rest.indexOf(';');
    const QString devicePart = partEnd < 0 ? rest : rest.left(partEnd);
    const QString parameters = partEnd < 0 ? QString() : rest.mid(partEnd + 1);
    // A field counts only when the comma that ends it is there.
    const QStringList fields = devicePart.split(',');
    auto field = [&fields](int i) { return i < fields.size() - 1 ? fields[i] : QString(); };
    const QString deviceText = field(0);
    const QString macAddress = field(2);

    // Another host must not be able to plant an address that the user then connects to: the
    // address a device names must be the one its reply came from. Devices may pad the parts
    // ("192.168.001.010"), so the addresses are compared as numbers, and the list shows the plain
    // dotted form, which no resolver can read as octal.
    bool isIPv4 = false;
    const quint32 from = sender.toIPv4Address(&isIPv4);
    quint32 named = 0;
    if (!isIPv4 || !ParseDottedDecimal(field(1), named) || named != from)
        return;
    const QString ipAddress = QHostAddress(from).toString();

    if (IsDeviceListed(ipAddress, macAddress))
        return;
    auto* item = new QTreeWidgetItem(ListViewDevice);
    // The constructor has already added the row, so the count includes it and numbering starts at
    // 1.
    item->setText(ColumnNo, QString::number(ListViewDevice->topLevelItemCount()));
    item->setText(ColumnDevice, deviceText);
    item->setText(ColumnIp, ipAddress);
    item->setText(ColumnMac, macAddress);
    // "a|b" is shown as "a, b"; the replacement works on a copy, since parameters is const.
    item->setText(ColumnParameters, QString(parameters).replace('|', ", "));
    // The first device found is selected at once, so its address can be copied without a click.
    // Later ones leave the selection alone.
    if (ListViewDevice->topLevelItemCount() == 1) {
        ListViewDevice->setCurrentItem(item);
        ButtonCopyIP->setEnabled(true);
    }
}

// One match is enough. A device that replies under a new address but with a listed MAC address
// gets no second row, and its first row stays unchanged.
bool TFormSearchDevice::IsDeviceListed(const QString& ipAddress, const QString& macAddress) const
{
    for (int i = 0; i < ListViewDevice->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ListViewDevice->topLevelItem(i);
        if (item->text(ColumnIp) == ipAddress || item->text(ColumnMac) == macAddress)
            return true;
    }
    return false;
}

void TFormSearchDevice::ListViewDeviceClick()
{
    // Looks at the selection itself, so the button also goes off when the selection is cleared.
    ButtonCopyIP->setEnabled(!ListViewDevice->selectedItems().isEmpty());
}

void TFormSearchDevice::ButtonCopyIPClick()
{
    const QList<QTreeWidgetItem*> selected = ListViewDevice->selectedItems();
    if (selected.isEmpty())
        return;
    // Copies the dotted form written by HandleReply, without the zero padding a device may have
    // sent.
    QGuiApplication::clipboard()->setText(selected.first()->text(ColumnIp));
}
