#pragma once

#include <QString>

// What a device needs of the connection it is attached to. The connection object implements it;
// a device holds it as a plain reference (the connection never owns its devices, nor they it).
//
//   Name()                the connection's name, part of every device caption
//   IsNetworkConnection() Modbus TCP, else a serial line
//   IsRunning()           continuous polling was started and no stop was asked
//   QueryIntervalMs()     the connection master's pause from one request to the next (0: unknown)
//   ResetNetworkLink()    before a failed request is repeated: drop the TCP connection so that the
//                         next request connects again; nothing on a serial line
//
// Main thread only.
class TDeviceConnection {
public:
    virtual ~TDeviceConnection() = default;

    virtual QString Name() const = 0;
    virtual bool IsNetworkConnection() const = 0;
    virtual bool IsRunning() const = 0;
    virtual void ResetNetworkLink() = 0;
    virtual int QueryIntervalMs() const { return 0; }
};
