#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

// Bytes as spaced upper-case hex ("01 03 10 00"), for readable test expectations.
QString HexBytes(const QByteArray& bytes);
// The reverse: "01 03 10" or "01,03,10" to bytes.
QByteArray BytesFromHex(const QString& text);
// CPU time the whole process has used so far, in seconds: a spinning thread shows here, where a
// wall-clock measure would not tell busy from waiting.
double ProcessCpuSeconds();
// The program's log templates as shipped (the source tree's resources/TMPL), without a trailing "/".
QString ShippedTemplateFolder();
// Copies the shipped templates whose names match `patterns` (every one when empty) into `folder`; false
// when none matched or a copy failed.
bool CopyShippedTemplates(const QString& folder, const QStringList& patterns = {});
// Writes the program's settings file "Logrift.ini" into `home` (ending in "/"): one network connection
// "Net" to 127.0.0.1:`port` polling every 20 ms, and one device whose "[Meter_0]" keys `meterKeys` follow
// its "PortID=Net". False when the file could not be written.
bool WriteOneMeterIni(const QString& home, int port, const QByteArray& meterKeys);
// One meter of a "Logrift.ini": its connection's name and its "Meter_" keys after "PortID".
struct TIniMeter {
    QByteArray Connection;
    QByteArray Keys;
    QByteArray SerialPath; // a serial connection on this device (a pseudo-terminal) instead
};
// Writes "Logrift.ini" in `home` with one network connection to 127.0.0.1:`port` (polled every 20 ms)
// per meter, named as the meter's, and the meters in order. A meter with a serial path gets a serial
// connection on it ("None 1"), its port numbered from 100 in [SerialPorts].
bool WriteMetersIni(const QString& home, int port, const QList<TIniMeter>& meters);
// Writes "Logrift.ini" in `home` with one network connection "Net" to 127.0.0.1:`port` that every meter
// shares, each meter's "Meter_" keys after its "PortID=Net" one item of `meterKeys`.
bool WriteSharedLineIni(const QString& home, int port, const QList<QByteArray>& meterKeys);
// The whole of a file's bytes; empty when it cannot be read.
QByteArray ReadFileBytes(const QString& path);

// An X display of its own (Xvfb) under a window manager (openbox), for the life of the object: there
// activation and focus come from the window manager as on a user's desktop, not from the offscreen
// platform's shortcuts. Failure says why it could not be had (empty when it runs).
class TDesktop {
public:
    TDesktop();
    ~TDesktop();
    TDesktop(const TDesktop&) = delete;
    TDesktop& operator=(const TDesktop&) = delete;

    // Runs xdotool on the display with these arguments; what it printed, trimmed.
    QByteArray Run(const QStringList& xdotool) const;
    // The title of the window the window manager holds active.
    QString ActiveTitle() const;

    std::string Failure;
    // The environment of a program on the display: DISPLAY, QT_QPA_PLATFORM=xcb, own XDG folders.
    QProcessEnvironment Env;

private:
    QTemporaryDir Dir;
    QProcess Server;
    QProcess Manager;
};
// Whether this process draws on a real X display: a test that RunOnDesktop started again there.
bool OnDesktop();
// Runs the current test again in a child process of this executable on a TDesktop; the current test
// fails when the child does, or could not be started. Use: `if (!OnDesktop()) return RunOnDesktop();`
void RunOnDesktop();

#include <ostream>
// Readable QString and QByteArray values in GoogleTest failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray& b, std::ostream* os)
{
    *os << b.toHex(' ').toStdString();
}
