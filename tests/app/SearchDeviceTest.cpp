/*
 * Tests the device search dialog against a scripted meter on loopback UDP. Two tests run a whole
 * search: the dialog sends its query to the responder's port, the replies come back as datagrams,
 * and the list rows and buttons show the outcome. Both sides live in one thread, so nothing moves
 * until a test waits in the event loop. The third test hands reply texts straight to the reply
 * handler together with a sender address, which lets it use hosts other than loopback.
 */
#include "TestUtil.h"
#include "frmSearchDevice.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QUdpSocket>
#include <gtest/gtest.h>

namespace {

// A meter on loopback: answers every query with the scripted datagrams, in order.
class Responder {
public:
    Responder()
    {
        // Port 0 lets the system choose a free port, so Port() is the only way to learn the
        // number.
        Socket.bind(QHostAddress::LocalHost, 0);
        QObject::connect(&Socket, &QUdpSocket::readyRead, [this] {
            // One readyRead can stand for several datagrams, and it is not emitted again while
            // some are left unread, so the socket is drained here.
            while (Socket.hasPendingDatagrams()) {
                const QNetworkDatagram query = Socket.receiveDatagram();
                Queries << query.data();
                for (const QByteArray& reply : Replies)
                    Socket.writeDatagram(reply, query.senderAddress(), query.senderPort());
            }
        });
    }
    quint16 Port() const { return Socket.localPort(); }
    // Read anew at every query: fill it before the form is shown. A second query gets the whole
    // list again.
    QList<QByteArray> Replies;
    QList<QByteArray> Queries;

private:
    QUdpSocket Socket;
};

class SearchDevice : public ::testing::Test {
protected:
    // The query target is static and outlives the form; without the reset in TearDown, later tests
    // would still send to a port that is closed by then.
    void SetUp() override { TFormSearchDevice::SetQueryTarget(QHostAddress::LocalHost, Meter.Port()); }
    void TearDown() override { TFormSearchDevice::ResetQueryTarget(); }

    // The five columns are number, name, IP address, MAC address and the remaining details. The
    // index must be below Rows(), as a missing item would be a null pointer.
    QStringList Row(int i) const
    {
        QStringList texts;
        const QTreeWidgetItem* item = Form.ListViewDevice->topLevelItem(i);
        for (int c = 0; c < 5; ++c)
            texts << item->text(c);
        return texts;
    }
    int Rows() const { return Form.ListViewDevice->topLevelItemCount(); }
    bool SearchEnded() const { return Form.ButtonSearch->isEnabled() && !Form.ButtonStop->isEnabled(); }

    // Declared before Form, so the responder is destroyed after the dialog that talks to it.
    Responder Meter;
    TFormSearchDevice Form;
};

const QByteArray GoodReply = "Strandmere,Resp,1;Quorva K,127.0.0.1,00-1A-2B-3C-4D-5E,;COM 9600|Addr 1|DHCP Off";

} // namespace

TEST_F(SearchDevice, ListsOnlyProperRepliesFromTheAddressTheyName)
{
    // The order matters: the last reply repeats the MAC and IP address of the good one with other
    // details, so the row must still show the details that came first.
    Meter.Replies = {
        "Strandmere,Resp,2;Newer,127.0.0.1,11-11-11-11-11-11,;", // another version
        "Strandmere,Resp,1", // no device part
        "Strandmere,Quer,1;Echo,127.0.0.1,22-22-22-22-22-22,;", // not a reply
        "Strandmere,Resp,1;Elsewhere,192.168.1.50,33-33-33-33-33-33,;", // names a host it is not
        GoodReply,
        "Strandmere,Resp,1;Quorva K,127.0.0.1,00-1A-2B-3C-4D-5E,;changed", // the same device again
    };
    Form.show(); // the first search starts by itself
    // Waiting for the first row would stop at the fifth reply, before the duplicate had its turn.
    // With six replies the wait lasts until PollCount is at least 7.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form.PollCount > Meter.Replies.size(); }, 5000));
    // Several polls have passed, yet only one query went out: polling does not send it again.
    EXPECT_EQ(Meter.Queries, QList<QByteArray> { "Strandmere,Quer,1" });
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(
        Row(0), (QStringList { "1", "Quorva K", "127.0.0.1", "00-1A-2B-3C-4D-5E", "COM 9600, Addr 1, DHCP Off" }));
    EXPECT_EQ(Form.ListViewDevice->currentItem(), Form.ListViewDevice->topLevelItem(0));
    EXPECT_FALSE(Form.ButtonSearch->isEnabled());

    ASSERT_TRUE(Form.ButtonCopyIP->isEnabled());
    // Emptied first, so that text left from earlier cannot satisfy the check.
    QGuiApplication::clipboard()->clear();
    Form.ButtonCopyIP->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "127.0.0.1");

    Form.ButtonStop->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return SearchEnded(); }, 5000));
    // Another search keeps what was found.
    Form.ButtonSearch->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Meter.Queries.size() == 2 && Form.PollCount > 6; }, 5000));
    EXPECT_EQ(Rows(), 1);
}

TEST_F(SearchDevice, ClosingEndsTheSearchAtTheNextTick)
{
    Form.show();
    // The query has arrived, so the search is certainly running when the dialog is rejected.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Meter.Queries.size() == 1; }, 5000));
    EXPECT_TRUE(Form.ButtonStop->isEnabled());
    Form.reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return SearchEnded(); }, 5000));
    // No replies were scripted in this test, so the list stays empty.
    EXPECT_EQ(Rows(), 0);
}

TEST_F(SearchDevice, ReplyFieldsNumberingAndDuplicates)
{
    // Replies handed over as received; nothing is sent here.
    const struct {
        // A field counts only when a comma closes it. "CC-03" at the end of a reply is listed with
        // an empty MAC address, and an IP address without its comma gets the whole reply refused.
        const char* Reply;
        const char* From;
        QStringList Listed; // empty: not listed
    } cases[] = {
        { "Strandmere,Resp,1;Meter A,10.0.0.5,AA-01,;p1|p2|p3", "10.0.0.5",
            { "1", "Meter A", "10.0.0.5", "AA-01", "p1, p2, p3" } },
        { "Strandmere,Resp,1;Meter B,10.0.0.6,AA-01,;", "10.0.0.6", {} }, // same MAC address
        { "Strandmere,Resp,1;Meter C,10.0.0.5,BB-02,", "10.0.0.5", {} }, // same IP address
        { "Strandmere,Resp,1;Meter D,10.0.0.7,CC-03", "10.0.0.7", { "2", "Meter D", "10.0.0.7", "", "" } },
        { "Strandmere,Resp,1;Meter E,10.0.0.8,DD-04,more,fields;x", "10.0.0.8",
            { "3", "Meter E", "10.0.0.8", "DD-04", "x" } },
        { "Strandmere,Resp,1;Meter F,10.0.0.9,EE-05,;", "10.0.0.10", {} }, // from another host
        // Padded parts name the sender's address (decimal, never octal); listed in the plain form.
        { "Strandmere,Resp,1;Meter G,192.168.001.010,FF-06,;", "192.168.1.10",
            { "4", "Meter G", "192.168.1.10", "FF-06", "" } },
        { "Strandmere,Resp,1;Meter I,010.000.000.011,FF-07,;", "10.0.0.11",
            { "5", "Meter I", "10.0.0.11", "FF-07", "" } },
        { "Strandmere,Resp,1;Meter J,192.168.001.010,FF-08,;", "192.168.1.8", {} }, // 010 is not 8
        { "Strandmere,Resp,1;Meter K,10.0.0.256,FF-09,;", "10.0.1.0", {} },
        { "Strandmere,Resp,1;Meter L,10.0.0.0013,FF-0A,;", "10.0.0.13", {} },
        { "Strandmere,Resp,1;Meter M, 10.0.0.14,FF-0B,;", "10.0.0.14", {} },
        { "Strandmere,Resp,1;Meter H,10.0.0.12", "10.0.0.12", {} }, // no IP address field
    };
    // Rows build up from case to case, so the order counts: Meter B is refused only because Meter
    // A already holds AA-01. The numbers count listed rows, not replies, so Meter D gets 2.
    for (const auto& c : cases) {
        const int before = Rows();
        Form.HandleReply(c.Reply, QHostAddress(c.From));
        SCOPED_TRACE(c.Reply);
        if (c.Listed.isEmpty()) {
            EXPECT_EQ(Rows(), before);
        } else {
            // Stops here if no row was added, because Row(before) would then read an item that
            // does not exist.
            ASSERT_EQ(Rows(), before + 1);
            EXPECT_EQ(Row(before), c.Listed);
        }
    }
    // One match is enough: the IP address is new, but Meter E already has this MAC address. The
    // next check shows that letter case counts.
    EXPECT_TRUE(Form.IsDeviceListed("10.0.0.99", "DD-04"));
    EXPECT_FALSE(Form.IsDeviceListed("10.0.0.99", "dd-04"));
}
