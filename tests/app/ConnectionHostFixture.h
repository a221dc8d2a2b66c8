#pragma once

// The connection side of the Connection Manager for tests: real serial and TCP masters per
// connection, in a list kept in the Manager's order, as the scheduler's Connections will be.

#include "ConnectionManagerHost.h"
#include "SmModbus.h"
#include "SmModbusTcp.h"

#include <QStringList>

#include <memory>
#include <vector>

class TestConnection : public TConnectionLink {
public:
    explicit TestConnection(const QString& name)
        : Name(name)
    {
    }

    TSmModbus& SerialMaster() override { return Serial; }
    TSmModbusTcp& TcpMaster() override { return Tcp; }
    bool IsNetwork() const override { return Network; }
    void SetNetwork(bool network) override { Network = network; }
    bool Running() const override { return IsRunning; }
    void Rename(const QString& name) override { Name = name; }
    void RefreshDevicePages() override { ++PagesRefreshed; }

    QString Name;
    bool Network = false;
    bool IsRunning = false;
    int PagesRefreshed = 0;
    TSmModbus Serial;
    TSmModbusTcp Tcp;
};

class TestConnectionHost : public TConnectionManagerHost {
public:
    void AddConnection(const QString& name) override;
    TConnectionLink* FindConnection(const QString& name) override { return Find(name); }
    void RemoveConnection(const QString& name) override;
    bool AnyConnectionRunning() const override;
    bool LoggingRunning() const override { return Logging; }

    TestConnection* Find(const QString& name);
    QStringList Names() const;

    std::vector<std::unique_ptr<TestConnection>> Connections;
    QStringList Removed;
    bool Logging = false;
};
