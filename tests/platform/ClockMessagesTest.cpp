/*
 * Checks that posted messages wait for the receiver's event loop, and that a manual clock stands
 * in for the current one within a scope. Receiver copies what it is handed into a list, which the
 * tests read after processEvents.
 */
#include "Clock.h"
#include "Messages.h"

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

class Receiver : public QObject {
public:
    std::vector<TMessage> Received;

protected:
    void customEvent(QEvent* event) override
    {
        if (const TMessage* m = Messages::FromEvent(event))
            Received.push_back(*m);
    }
};

TEST(Messages, HandledLaterInPostingOrderFromAnyThread)
{
    Receiver r;
    Messages::Post(&r, WM_USER + 111, 7, 42);
    EXPECT_TRUE(r.Received.empty()); // posted, not sent
    std::thread worker([&r] { Messages::Post(&r, WM_USER + 100, 1, -1); });
    // Joining before events are processed fixes the posting order, so the worker's message must
    // come second.
    worker.join();
    QCoreApplication::processEvents();
    ASSERT_EQ(r.Received.size(), 2u);
    EXPECT_EQ(r.Received[0].Id, WM_USER + 111);
    EXPECT_EQ(r.Received[0].WParam, 7u);
    EXPECT_EQ(r.Received[0].LParam, 42);
    EXPECT_EQ(r.Received[1].Id, WM_USER + 100);
    EXPECT_EQ(r.Received[1].LParam, -1);
}

TEST(Messages, MessageForDestroyedReceiverIsDropped)
{
    auto r = std::make_unique<Receiver>();
    Messages::Post(r.get(), WM_USER + 1);
    r.reset();
    QCoreApplication::processEvents(); // must not touch the freed receiver
    Messages::Post(nullptr, WM_USER + 1);
    SUCCEED();
}

TEST(Clock, ManualClockMovesOnlyWhenTold)
{
    // One second before a month's end, so sleeping 1500 ms must carry into 1 April, 00:00:00.500.
    ManualClock manual(QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59)));
    {
        ClockScope scope(manual);
        Clock& c = Clock::Current();
        const auto t0 = c.TickCount();
        c.Sleep(1500); // advances instead of waiting
        EXPECT_EQ(c.TickCount() - t0, 1500u);
        EXPECT_EQ(c.Now(), QDateTime(QDate(2024, 4, 1), QTime(0, 0, 0, 500)));
        // 16 ticks short of 2^32, so advancing by 32 passes zero and leaves 16.
        manual.SetTickCount(0xFFFFFFF0u);
        manual.Advance(0x20);
        EXPECT_EQ(c.TickCount(), 0x10u); // wraps like a 32-bit tick counter
    }
    // The scope has ended, so the manual clock must no longer be current.
    EXPECT_NE(&Clock::Current(), &manual);
    const auto a = Clock::Current().TickCount();
    Clock::Current().Sleep(20);
    EXPECT_GE(Clock::Current().TickCount() - a, 15u);
}

} // namespace
