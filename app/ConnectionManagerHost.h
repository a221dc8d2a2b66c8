#pragma once

// What the Connection Manager needs of the connection objects and of the main window. The
// connection scheduler's objects and the main window implement these; the Manager knows nothing
// else of them, and tests implement them over real masters.

#include <QString>

class TSmModbus;
class TSmModbusTcp;

// One connection object (TFormPModbus) as the Connection Manager drives it.
class TConnectionLink {
public:
    virtual ~TConnectionLink() = default;

    virtual TSmModbus& SerialMaster() = 0;
    virtual TSmModbusTcp& TcpMaster() = 0;
    virtual bool IsNetwork() const = 0;
    virtual void SetNetwork(bool network) = 0;
    // Polling runs (or is stopping) on this connection.
    virtual bool Running() const = 0;
    // Sets ConnectionName and rebuilds the captions of the attached devices (RefreshDeviceCaptions).
    virtual void Rename(const QString& name) = 0;
    // After new settings: each attached device window refreshes the enabling of its page on show;
    // an X-series device shows the password controls that fit the connection type.
    virtual void RefreshDevicePages() = 0;
};

class TConnectionManagerHost {
public:
    virtual ~TConnectionManagerHost() = default;

    // Creates a connection object named name and appends it to Connections (AppClosing set while
    // the array grows).
    virtual void AddConnection(const QString& name) = 0;
    // The first connection object whose ConnectionName is name, or nullptr.
    virtual TConnectionLink* FindConnection(const QString& name) = 0;
    // Detaches every device of the connection (their windows stay open, unattached), releases the
    // object and removes it from Connections (AppClosing set meanwhile). Its masters are closed already.
    virtual void RemoveConnection(const QString& name) = 0;

    virtual bool AnyConnectionRunning() const = 0;
    virtual bool LoggingRunning() const = 0;
};
