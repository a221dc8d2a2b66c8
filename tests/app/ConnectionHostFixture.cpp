/*
 * Keeps the test host's connections in a list that owns them, with adding at the end and removal
 * and lookup by exact name. Pointers from Find stay valid as the list grows, until that connection
 * is removed.
 */
#include "ConnectionHostFixture.h"

void TestConnectionHost::AddConnection(const QString& name)
{
    auto connection = std::make_unique<TestConnection>(name);
    // Short waits keep a test of a silent peer quick.
    connection->Serial.QueryTimeout = 300;
    connection->Tcp.QueryTimeout = 300;
    connection->Tcp.SetConnectTimeout(3000);
    Connections.push_back(std::move(connection));
}

void TestConnectionHost::RemoveConnection(const QString& name)
{
    for (auto it = Connections.begin(); it != Connections.end(); ++it)
        if ((*it)->Name == name) {
            // Copied first, because name may refer to the Name of the connection about to be
            // destroyed.
            Removed << name;
            Connections.erase(it);
            // The erase makes the iterator invalid, so the loop must end here.
            return;
        }
}

bool TestConnectionHost::AnyConnectionRunning() const
{
    for (const auto& connection : Connections)
        if (connection->IsRunning)
            return true;
    return false;
}

TestConnection* TestConnectionHost::Find(const QString& name)
{
    for (const auto& connection : Connections)
        if (connection->Name == name)
            return connection.get();
    return nullptr;
}

QStringList TestConnectionHost::Names() const
{
    QStringList names;
    for (const auto& connection : Connections)
        names << connection->Name;
    return names;
}
