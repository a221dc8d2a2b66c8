#pragma once

#include "IniFile.h"
#include "SmSerialPort.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The configuration file "Logrift.ini" next to the program: read at start, written back whole on a
// close request only when its text changed. This class reads and writes plain settings; the main
// window hands them to the connection manager and the device factory and collects them back.

constexpr int MaxConfigConnections = 128; // "ComCount" cap, also the Connection Manager's limit
constexpr int MaxConfigDevices = 128; // "MonCount" cap
constexpr int MaxConfigListEntries = 1000; // a category or unit count beyond this is not believed

// Program options of [Comm] and [Monitoring], and the category and unit lists of the pulse-input and
// analog-input pages ([PulseInput], [AnalogInput]). Fields are named after their keys, the lists after the main
// window's lists.
struct TProgramOptions {
    bool DeviceAllSaved = false;
    bool NoWindowRefresh = false;
    bool MultiwindowRefresh = true;
    int MaxMDIChildCount = 12; // 1..20
    bool PasswordAlways = true;
    bool OnlyIdlePort = false;

    int MonDataStartRow = 2; // read only, 2 or more
    bool MonSumEnabled = false;
    bool InsertEmptyRow = true;
    bool AppendEOFLine = true;
    bool OnlyLogTHD = false;
    bool AutoTime = true;

    QStringList PulseCategories;
    QStringList PulseUnits;
    QStringList AnalogCategories;
    QStringList AnalogUnits;
};

// One connection of the Connection Manager list ("Port_" + n).
struct TConnectionSettings {
    QString Name;
    bool Network = false; // "Type": 0 serial, other network
    int PortNum = 4; // serial: COM port number 1..128
    int Baudrate = 19200; // serial
    QString Parity = QStringLiteral("None 1"); // serial; empty for a network connection
    QString Host = QStringLiteral("127.0.0.1"); // network
    int Port = 502; // network: Modbus TCP port
    int QueryInterval = 200; // ms, 0..60000

    bool operator==(const TConnectionSettings&) const = default;
};

// One remembered device ("Meter_" + n), as the device factory takes it and as a device gives it back.
struct TDeviceSettings {
    QString PortID; // name of the connection the device is attached to
    int DevTypeIndex = 0;
    QString DevTypeName;
    int DevAddr = 0;
    QString DevMemo;
    bool MonEnabled = true;
    QString MonItems; // "1,0,1,..." in the family's order
    int MonIntervalMin = 15; // 1..1440
    bool MonUnitIsSec = false;
    bool LogFileDurationFlag = false;
    int MonDays = 1; // 0..46
    int LogFileFormat = 0; // 0 text, 1 CSV, 2 workbook
    int LogColumnName = 1;
    QString LogFileName;
    QString LogFilePath; // without trailing "/"
    QString DefaultLogFileName; // not stored; a LogFileName equal to it is saved empty
    bool XSeries = false; // the X-series form writes "MonItems" right after "MonEnabled"
    // Where it was read from: "Meter_" + Section (-1 for a device added during the run).
    int Section = -1;
    // A section this program cannot restore (an address outside 1..247, a family not built in):
    // its lines as read ("key=value"), written back as they are, in its place.
    bool Kept = false;
    QStringList KeptSection;

    bool operator==(const TDeviceSettings&) const = default;
};

enum class TConfigSaveResult { Unchanged, Written, Failed };

class TConfigFile {
public:
    // Loads the file; a missing or unreadable file gives an empty configuration. Of a damaged file,
    // what can be read is used: the lines that cannot be read are left out (Damage lists them) and a
    // count that cannot be right is taken from the sections the file holds.
    explicit TConfigFile(const QString& fileName);

    // Why the file was not read whole, one text per line ("line 3: ..."); empty when it was read
    // whole or is missing. Such a file is kept under DamagedCopyName before a save writes over it.
    const QStringList& Damage() const { return DamageList; }
    bool ReadWhole() const { return DamageList.isEmpty(); }
    // For the user: which file, which lines, and where the file will be kept; empty when read whole.
    QString DamageMessage() const;
    // "Logrift.ini.damaged", or ".damaged.2" and on when an earlier damaged file holds other bytes
    // (that one is the user's too); an earlier copy with the same bytes is used again.
    QString DamagedCopyName() const;
    // Why the last Save failed, when it was not the writing itself.
    const QString& SaveError() const { return LastSaveError; }

    IniFile& ConfigIni() { return Ini; }
    const IniFile& ConfigIni() const { return Ini; }
    // The text right after loading, to which a save compares.
    const QString& ConfigIniText() const { return StartText; }
    QString FileName() const { return Ini.FileName(); }

    // Every option with its default and limits; empty category and unit lists get their defaults.
    TProgramOptions ReadOptions() const;
    // "ComCount" sections "Port_" + n that exist, in order; names and hosts cleaned.
    QList<TConnectionSettings> ReadConnections() const;
    int ReadMonCount() const;
    // The remembered devices from "Meter_" + (MonCount - 1) down to 0, highest first; a missing
    // section is skipped. Every device carries its section's lines (KeptSection). One whose
    // "DevAddr" is missing or outside 1..247 comes back Kept, never to be restored (address 0 is a
    // broadcast every meter on the line obeys). Names are cleaned as the logging settings dialog
    // cleans them; a log folder is kept as written (a share may be mounted later: logging checks
    // it when it starts) unless it is empty or relative, which gives programFolder + "MonData".
    QList<TDeviceSettings> ReadDevices(const QString& programFolder) const;
    // [SerialPorts]: port n -> the device path of key "COM" n (n 1..128, path not empty).
    TPortPathMap ReadSerialPortPaths() const;
    // Adds a key "COM" n for every port of `paths` that the section does not name yet (devices picked
    // in the connection settings). A key that exists, the user's own or not, is never changed.
    void AddSerialPortPaths(const TPortPathMap& paths);
    // [Monitoring] "ExcelSheetMaxRow", read anew each time (log row limits use it).
    int ReadExcelSheetMaxRow() const;

    // Writes everything into the in-memory copy in the order the file keeps it, then saves the file
    // when its text differs from the text at loading, or when the file was not read whole (kept
    // first under DamagedCopyName; when it cannot be kept, nothing is written over it). deviceSectionWritten(k) runs
    // after section "Meter_" + k got its keys but "MonItems" (the device-settings file is saved there); a Kept device's
    // lines are written back as read, and no callback runs for it.
    TConfigSaveResult Save(const TProgramOptions& options, const QList<TConnectionSettings>& connections,
        const QList<TDeviceSettings>& devices, const std::function<void(int)>& deviceSectionWritten = {});

    // A whole-number or truth key and the default its reader takes.
    struct TNumberKey {
        QString Name;
        int Default = 0;
    };

private:
    bool ReadsAsWholeNumber(const QString& section, const QString& key) const;
    // Lists each key of `keys` present in `section` whose value does not read as a whole number.
    void NoteUnreadValues(const QString& section, const QList<TNumberKey>& keys);
    int ReadCount(const QString& section, const QString& key, const QString& prefix, int limit);
    bool KeepDamagedFile();

    IniFile Ini;
    QString StartText;
    QStringList DamageList;
    int ComCount = 0;
    int MonCount = 0;
    QString LastSaveError;
};

// The default entries of a list left empty.
QStringList DefaultPulseCategories();
QStringList DefaultPulseUnits();
QStringList DefaultAnalogCategories();
QStringList DefaultAnalogUnits();
