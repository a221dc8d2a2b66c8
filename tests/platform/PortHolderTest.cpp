// Who else holds a serial device, found among the processes' open files: real pseudo-terminals and a
// real second process (sleep) holding them, as a terminal program without a lock file would.
#include "PortHolder.h"

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace {

struct TPty {
    int Master = -1;
    int Slave = -1;
    QString Path;

    TPty()
    {
        if (::openpty(&Master, &Slave, nullptr, nullptr, nullptr) != 0)
            return;
        ::fcntl(Master, F_SETFD, FD_CLOEXEC);
        ::fcntl(Slave, F_SETFD, FD_CLOEXEC);
        Path = QString::fromLocal8Bit(::ttyname(Slave));
    }
    ~TPty()
    {
        ::close(Master);
        ::close(Slave);
    }
    TPty(const TPty&) = delete;
    TPty& operator=(const TPty&) = delete;
};

// Starts sleep holding the given descriptors of this process (inherited across its exec).
void StartHolding(QProcess& process, std::initializer_list<int> fds)
{
    const std::vector<int> kept(fds);
    process.setChildProcessModifier([kept] {
        for (int fd : kept)
            ::fcntl(fd, F_SETFD, 0);
    });
    process.start(QStringLiteral("sleep"), { QStringLiteral("60") });
}

TEST(PortHolder, AnotherProcessHoldingThePortIsNamedUntilItEnds)
{
    TPty pty;
    ASSERT_FALSE(pty.Path.isEmpty());
    // This process holds both sides: its own holds are not another program's.
    EXPECT_FALSE(FindPortHolder(pty.Path).has_value());

    QProcess sleeper;
    StartHolding(sleeper, { pty.Slave });
    ASSERT_TRUE(sleeper.waitForStarted(10000));
    const auto holder = FindPortHolder(pty.Path);
    ASSERT_TRUE(holder.has_value());
    EXPECT_EQ(holder->Pid, sleeper.processId());
    EXPECT_EQ(holder->Name, "sleep");

    sleeper.kill();
    ASSERT_TRUE(sleeper.waitForFinished(10000));
    EXPECT_FALSE(FindPortHolder(pty.Path).has_value());
}

// A process that holds a pseudo-terminal's master and its slave offers the port (the simulator keeps
// the slave open so that its side never sees a hang-up); holding another terminal's master changes
// nothing.
TEST(PortHolder, APseudoTerminalHeldWithItsOwnMasterIsOfferedNotUsed)
{
    TPty offered;
    TPty other;
    ASSERT_FALSE(offered.Path.isEmpty());
    ASSERT_FALSE(other.Path.isEmpty());

    QProcess simulator;
    StartHolding(simulator, { offered.Master, offered.Slave });
    ASSERT_TRUE(simulator.waitForStarted(10000));
    EXPECT_FALSE(FindPortHolder(offered.Path).has_value());

    QProcess user;
    StartHolding(user, { other.Master, offered.Slave });
    ASSERT_TRUE(user.waitForStarted(10000));
    const auto holder = FindPortHolder(offered.Path);
    ASSERT_TRUE(holder.has_value());
    EXPECT_EQ(holder->Pid, user.processId());

    for (QProcess* p : { &simulator, &user }) {
        p->kill();
        p->waitForFinished(10000);
    }
}

TEST(PortHolder, NoDeviceNoHolder)
{
    EXPECT_FALSE(FindPortHolder(QStringLiteral("/nonexistent/ttyUSB9")).has_value());
}

} // namespace
