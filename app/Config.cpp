/*
 * Turns the configuration file into plain settings and back, through one in-memory copy that
 * readers and writers share. Construction loads the file, notes all damage, settles how many
 * connections and devices to read, and then takes the text that a later save is compared with. The
 * readers replace or limit unusable values rather than fail, so a caller gets usable settings from
 * a damaged file too. Saving puts the settings into the in-memory copy and touches the disk only
 * when the text differs or the file was damaged. In the damaged case the old file must first be
 * kept under another name, or the save stops.
 */
#include "Config.h"

#include "LogFileNames.h"
#include "glbMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

#include <unistd.h>

namespace {

const QString Comm = QStringLiteral("Comm");
const QString Monitoring = QStringLiteral("Monitoring");
const QString PulseInput = QStringLiteral("PulseInput");
const QString AnalogInput = QStringLiteral("AnalogInput");

// Sections are numbered from 0: a ComCount of 2 means [Port_0] and [Port_1].
QString PortSection(int n)
{
    return QStringLiteral("Port_") + QString::number(n);
}
QString MeterSection(int n)
{
    return QStringLiteral("Meter_") + QString::number(n);
}

// Reads a counted list. A missing, zero or negative count gives an empty list, and one above
// MaxConfigListEntries is cut to it. An item whose key is missing still takes its place as an
// empty string, so with a count of 3 and no item 1 the list has three entries and the last keeps
// index 2.
QStringList ReadList(const IniFile& ini, const QString& section, const QString& countKey, const QString& itemKey)
{
    const int count = std::min(ini.ReadInteger(section, countKey, 0), MaxConfigListEntries);
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(ini.ReadString(section, itemKey + QString::number(i), QString()));
    return list;
}

// Writes the items only; the caller writes the count. Keys beyond the end are not removed: when
// five items shrink to three, items 3 and 4 stay in the section, and ReadList passes them by
// because it stops at the count.
void WriteList(IniFile& ini, const QString& section, const QString& itemKey, const QStringList& list)
{
    for (int i = 0; i < list.size(); ++i)
        ini.WriteString(section, itemKey + QString::number(i), list.at(i));
}

// The user's log folder as written, also when it does not exist now, by the one rule of log folders.
QString KeptLogFolder(const QString& folder, const QString& programFolder)
{
    return CleanLogFolder(folder, programFolder);
}

// The whole-number and truth keys of a connection and of a device, with the defaults their readers use.
// A connection's keys of the other type are kept, not read.
QList<TConfigFile::TNumberKey> ConnectionNumbers(bool network)
{
    // These defaults are quoted to the user as the value in use, so they must stay equal to those
    // in ReadConnections. Text keys such as Host are not listed, as the check is for whole
    // numbers.
    if (network)
        return { { QStringLiteral("Type"), 0 }, { QStringLiteral("QueryInterval"), 200 },
            { QStringLiteral("Port"), 502 } };
    return { { QStringLiteral("Type"), 0 }, { QStringLiteral("PortNum"), 4 }, { QStringLiteral("Baudrate"), 19200 },
        { QStringLiteral("QueryInterval"), 200 } };
}
// Must be kept in step with the defaults in ReadDevices. Truth keys stand here as 0 or 1:
// MonEnabled with 1 matches a reader whose default is true.
const QList<TConfigFile::TNumberKey> DeviceNumbers = { { QStringLiteral("DevTypeIndex"), 0 },
    { QStringLiteral("DevAddr"), 0 }, { QStringLiteral("MonEnabled"), 1 }, { QStringLiteral("MonIntervalMin"), 15 },
    { QStringLiteral("MonUnitIsSec"), 0 }, { QStringLiteral("LogFileDurationFlag"), 0 },
    { QStringLiteral("MonDays"), 1 }, { QStringLiteral("LogFileFormat"), 0 }, { QStringLiteral("LogColumnName"), 1 } };

// Puts the lines of a device that cannot be restored into the section of its present place, which
// may differ from the one it was read from when devices before it came or went.
void WriteKeptSection(IniFile& ini, const QString& section, const QStringList& lines)
{
    // When the section already holds just these lines in this order it is left alone, so an
    // unmoved device adds no difference to the text that Save compares.
    if (ini.SectionExists(section) && ini.ReadSectionValues(section) == lines)
        return;
    // Another device's keys must not stay behind in its place.
    ini.EraseSection(section);
    // The line is split at its first "=", so "A=b=c" gives key "A" and value "b=c". A line without
    // "=" or with nothing before it has no key to write under and is skipped.
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0)
            ini.WriteString(section, line.left(equals), line.mid(equals + 1));
    }
}

} // namespace

// ReadOptions puts in these entries when the file gives an empty list; the next Save then writes
// them out like entries of the user's own.
QStringList DefaultPulseCategories()
{
    return { QStringLiteral("Energy"), QStringLiteral("Water"), QStringLiteral("Gas") };
}

QStringList DefaultPulseUnits()
{
    return { QStringLiteral("kWh"), QStringLiteral("US gal"), QStringLiteral("Imp gal"), QStringLiteral("qt"),
        QStringLiteral("pt"), QStringLiteral("L"), QStringLiteral("mL"), QStringLiteral("fl oz"), QStringLiteral("t"),
        QStringLiteral("m3"), QStringLiteral("yd3"), QStringLiteral("ft3"), QStringLiteral("in3") };
}

QStringList DefaultAnalogCategories()
{
    return { QStringLiteral("Electricity"), QStringLiteral("Temperature") };
}

QStringList DefaultAnalogUnits()
{
    return { QString(), QStringLiteral("V"), QStringLiteral("A"), QStringLiteral("W"), DegreeCelsiusSign(),
        DegreeFahrenheitSign() };
}

// The order of steps matters. The unreadable lines are listed before they are dropped, the counts
// are settled before the loops that use them, and StartText is taken last, from the copy as the
// readers will see it. Every entry added to DamageList also makes ReadWhole false, which changes
// what Save does.
TConfigFile::TConfigFile(const QString& fileName)
    : Ini(fileName)
{
    if (!Ini.ReadError().isEmpty())
        DamageList.append(QStringLiteral("the file cannot be read (%1)").arg(Ini.ReadError()));
    for (const IniFile::UnreadLine& line : Ini.UnreadLines())
        DamageList.append(QStringLiteral("line %1: %2").arg(line.Number).arg(line.Reason));
    // The value is a line number; 0 means there is no such line to report.
    if (Ini.UnendedLastLine() > 0)
        DamageList.append(QStringLiteral("line %1: the file ends within this line, which may have been cut off")
                              .arg(Ini.UnendedLastLine()));
    // The next save writes only what was read: the damaged lines stay in the kept copy alone.
    Ini.DropUnreadLines();
    ComCount = ReadCount(Comm, QStringLiteral("ComCount"), QStringLiteral("Port_"), MaxConfigConnections);
    MonCount = ReadCount(Monitoring, QStringLiteral("MonCount"), QStringLiteral("Meter_"), MaxConfigDevices);
    // What the user arranged, a connection or a device, is read with a default in place of a value
    // that cannot be read; the user is told which value that was.
    for (int n = 0; n < ComCount; ++n)
        NoteUnreadValues(
            PortSection(n), ConnectionNumbers(Ini.ReadInteger(PortSection(n), QStringLiteral("Type"), 0) != 0));
    // A number whose section is missing reports nothing here, since none of its keys exist;
    // ReadDevices skips it as well.
    for (int n = 0; n < MonCount; ++n)
        NoteUnreadValues(MeterSection(n), DeviceNumbers);
    StartText = Ini.ToText();
}

// "7" gives 7 both times and "-1" gives -1 both times, so both are numbers; "abc" gives -1 and
// then -2. A missing key also yields the two defaults and so reads as false, which is why callers
// check separately whether the key exists.
bool TConfigFile::ReadsAsWholeNumber(const QString& section, const QString& key) const
{
    // Two defaults tell a value that does not read as a whole number from one that does.
    return Ini.ReadInteger(section, key, -1) == Ini.ReadInteger(section, key, -2);
}

// A missing key is no damage: its default is the normal case. A key with an unusable value is, and
// a single one is enough to have the whole file kept before the next save. "Baudrate=fast" is
// reported with its line number and with 19200 as the value used.
void TConfigFile::NoteUnreadValues(const QString& section, const QList<TNumberKey>& keys)
{
    for (const TNumberKey& key : keys) {
        if (!Ini.ValueExists(section, key.Name) || ReadsAsWholeNumber(section, key.Name))
            continue;
        // All places are filled in one call, with the numbers turned into strings for it. Filled
        // one after another, a "%1" inside the user's own value would be taken for a place still
        // to fill.
        DamageList.append(QStringLiteral("line %1: \"%2=%3\" in [%4] is not a whole number; %5 is used")
                              .arg(QString::number(Ini.LineNumber(section, key.Name)), key.Name,
                                  Ini.ReadString(section, key.Name, QString()), section, QString::number(key.Default)));
    }
}

// A count the program cannot have written (not a whole number, below 0, above the limit), or one lost
// with damaged lines, is taken from the sections themselves: they hold what the user arranged, the
// count is only bookkeeping, and a user whose file was damaged expects the connections and devices in
// it back rather than an empty program (and a save that then writes 0 over them). Sections that
// connections or devices deleted long ago left behind come back with them; the message says so.
int TConfigFile::ReadCount(const QString& section, const QString& key, const QString& prefix, int limit)
{
    const bool present = Ini.ValueExists(section, key);
    const int value = Ini.ReadInteger(section, key, -1);
    const bool number = ReadsAsWholeNumber(section, key);
    // A number from 0 up to and including the limit is believed as it stands, even if fewer
    // sections exist; the readers skip the missing ones.
    if (present && number && value >= 0 && value <= limit)
        return value;
    // A missing count means an empty configuration in a file that was read completely. Only when
    // lines were lost may the count have been among them, and only then are the sections searched.
    const bool linesLost = !Ini.UnreadLines().isEmpty() || !Ini.ReadError().isEmpty();
    if (!present && !linesLost)
        return 0;
    int found = 0;
    int count = 0;
    // The result is the highest number found plus one, not how many were found, so that gaps do
    // not cut off what follows. With [Port_0] and [Port_2] present, found is 2 and count is 3, and
    // ReadConnections skips the missing [Port_1]. Numbers at or above the limit are not looked at.
    for (int n = 0; n < limit; ++n) {
        if (Ini.SectionExists(prefix + QString::number(n))) {
            ++found;
            count = n + 1;
        }
    }
    // Neither the count nor a section exists, so nothing suggests that one was lost and no further
    // damage is reported.
    if (!present && found == 0)
        return 0;
    QString sections = QStringLiteral("the %1 [%2n] sections found are read").arg(QString::number(found), prefix);
    if (found == 0)
        sections = QStringLiteral("no [%1n] section is found").arg(prefix);
    else if (found == 1)
        sections = QStringLiteral("the one [%1n] section found is read").arg(prefix);
    // A count that is present but unusable is reported even when no section was found and 0 is
    // returned, because the user's line is being overruled.
    if (present)
        DamageList.append(QStringLiteral("line %1: \"%2=%3\" is not a count of 0~%4; %5")
                              .arg(QString::number(Ini.LineNumber(section, key)), key,
                                  Ini.ReadString(section, key, QString()), QString::number(limit), sections));
    else
        DamageList.append(QStringLiteral("\"%1\" in [%2] was lost; %3").arg(key, section, sections));
    return count;
}

// Builds the text for the user from DamageList. It names the copy that a save would make now, and
// finding that name reads the disk, so the text can change between calls.
QString TConfigFile::DamageMessage() const
{
    if (ReadWhole())
        return {};
    // Longer lists are cut to keep the message readable: with nine entries, six are shown,
    // followed by "and 3 more".
    constexpr int Listed = 6;
    QStringList lines = DamageList.mid(0, Listed);
    if (DamageList.size() > Listed)
        lines.append(QStringLiteral("and %1 more").arg(DamageList.size() - Listed));
    // One item a line in a box; on the status line the lines run together, so each ends in a mark.
    return QStringLiteral("The configuration file \"%1\" is damaged and was not read whole:\n%2.\n\n"
                          "What could be read is used. The file will be kept as \"%3\" before the "
                          "configuration is saved.")
        .arg(QDir::toNativeSeparators(FileName()), lines.join(QStringLiteral(";\n")),
            QDir::toNativeSeparators(DamagedCopyName()));
}

namespace {

// The file a link names is the one that is replaced on save, and so the one to keep.
QString LinkTarget(const QString& fileName)
{
    const QFileInfo link(fileName);
    return link.isSymLink() ? link.symLinkTarget() : link.absoluteFilePath();
}

// Compares sizes first, so files of different length are told apart without being read. A file
// that cannot be opened counts as different, which leads to one more copy rather than to a lost
// one. Two empty files are equal.
bool SameBytes(const QString& a, const QString& b)
{
    QFile first(a);
    QFile second(b);
    if (first.size() != second.size() || !first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly))
        return false;
    while (!first.atEnd()) {
        const QByteArray chunk = first.read(64 * 1024);
        // An empty chunk before the end means that reading failed. Without this test the loop
        // could go on without getting any further.
        if (chunk.isEmpty() || chunk != second.read(chunk.size()))
            return false;
    }
    return true;
}

} // namespace

// Finds the first name that is free or already holds the same bytes, trying ".damaged",
// ".damaged.2" and so on up to ".damaged.999". The name is built on the configured file name,
// while the bytes compared are those of the link's target. Saving the same damaged file again
// therefore finds its earlier copy. An empty result means that all the names are taken.
QString TConfigFile::DamagedCopyName() const
{
    const QString source = LinkTarget(FileName());
    const QString base = FileName() + QStringLiteral(".damaged");
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? base : base + QLatin1Char('.') + QString::number(n);
        const QFileInfo info(name);
        // exists() follows links and is false for a link whose target is gone, so the link itself
        // is tested too; such a name is taken.
        if (!info.exists() && !info.isSymLink())
            return name;
        // A folder or a link under this name is never used as the copy, even if the link leads to
        // equal bytes: only a file of its own counts.
        if (info.isFile() && !info.isSymLink() && SameBytes(source, name))
            return name;
    }
    return {};
}

// Returns true when Save may go on: the old bytes are kept, or there is no file to keep. On false
// LastSaveError holds the reason and Save must not write.
bool TConfigFile::KeepDamagedFile()
{
    const QString source = LinkTarget(FileName());
    if (!QFileInfo::exists(source))
        return true; // gone meanwhile: nothing left to keep
    const QString name = DamagedCopyName();
    if (name.isEmpty()) {
        LastSaveError = QStringLiteral("No free name is left to keep the damaged file \"%1\" under.")
                            .arg(QDir::toNativeSeparators(FileName()));
        return false;
    }
    // DamagedCopyName returns a name that exists only after comparing its bytes, so existence
    // alone is proof enough here.
    if (QFileInfo::exists(name))
        return true; // kept before, byte for byte
    // A second name for the same bytes: exact, and possible also when the file cannot be read; a copy
    // where the file system has no such names. Neither replaces a file that exists.
    if (::link(QFile::encodeName(source).constData(), QFile::encodeName(name).constData()) == 0
        || QFile::copy(source, name))
        return true;
    LastSaveError = QStringLiteral("The damaged file could not be kept as \"%1\", so it is not written over.")
                        .arg(QDir::toNativeSeparators(name));
    return false;
}

// Reads each option with the default that TProgramOptions also carries, so the two places must be
// changed together. Numbers out of range are moved to the nearest limit: a MaxMDIChildCount of 50
// becomes 20 and 0 becomes 1.
TProgramOptions TConfigFile::ReadOptions() const
{
    TProgramOptions o;
    o.DeviceAllSaved = Ini.ReadBool(Comm, QStringLiteral("DeviceAllSaved"), false);
    o.NoWindowRefresh = Ini.ReadBool(Comm, QStringLiteral("NoWindowRefresh"), false);
    o.MultiwindowRefresh = Ini.ReadBool(Comm, QStringLiteral("MultiwindowRefresh"), true);
    o.MaxMDIChildCount = std::clamp(Ini.ReadInteger(Comm, QStringLiteral("MaxMDIChildCount"), 12), 1, 20);
    o.PasswordAlways = Ini.ReadBool(Comm, QStringLiteral("PasswordAlways"), true);
    o.OnlyIdlePort = Ini.ReadBool(Comm, QStringLiteral("OnlyIdlePort"), false);

    o.MonDataStartRow = std::max(Ini.ReadInteger(Monitoring, QStringLiteral("MonDataStartRow"), 2), 2);
    o.MonSumEnabled = Ini.ReadBool(Monitoring, QStringLiteral("MonSumEnabled"), false);
    o.InsertEmptyRow = Ini.ReadBool(Monitoring, QStringLiteral("InsertEmptyRow"), true);
    o.AppendEOFLine = Ini.ReadBool(Monitoring, QStringLiteral("AppendEOFLine"), true);
    o.OnlyLogTHD = Ini.ReadBool(Monitoring, QStringLiteral("OnlyLogTHD"), false);
    o.AutoTime = Ini.ReadBool(Monitoring, QStringLiteral("AutoTime"), true);

    const QString categoryCount = QStringLiteral("CategoryCount");
    const QString unitCount = QStringLiteral("UnitCount");
    const QString category = QStringLiteral("Category");
    const QString unit = QStringLiteral("Unit");
    o.PulseCategories = ReadList(Ini, PulseInput, categoryCount, category);
    o.PulseUnits = ReadList(Ini, PulseInput, unitCount, unit);
    o.AnalogCategories = ReadList(Ini, AnalogInput, categoryCount, category);
    o.AnalogUnits = ReadList(Ini, AnalogInput, unitCount, unit);
    // A list cannot be stored as deliberately empty: a count of 0 reads the same as a missing one,
    // and both bring the defaults back.
    if (o.PulseCategories.isEmpty())
        o.PulseCategories = DefaultPulseCategories();
    if (o.PulseUnits.isEmpty())
        o.PulseUnits = DefaultPulseUnits();
    if (o.AnalogCategories.isEmpty())
        o.AnalogCategories = DefaultAnalogCategories();
    if (o.AnalogUnits.isEmpty())
        o.AnalogUnits = DefaultAnalogUnits();
    return o;
}

int TConfigFile::ReadExcelSheetMaxRow() const
{
    return Ini.ReadInteger(Monitoring, QStringLiteral("ExcelSheetMaxRow"), 64800);
}

// A missing section is skipped, so the list can be shorter than ComCount and an index in it need
// not be the section's number. Save numbers by index, which closes such gaps: what came from
// [Port_2] may go to [Port_1].
QList<TConnectionSettings> TConfigFile::ReadConnections() const
{
    QList<TConnectionSettings> list;
    for (int n = 0; n < ComCount; ++n) {
        const QString s = PortSection(n);
        if (!Ini.SectionExists(s))
            continue;
        TConnectionSettings c;
        c.Name = CleanConnectionName(Ini.ReadString(s, QStringLiteral("Name"), QString()));
        c.Network = Ini.ReadInteger(s, QStringLiteral("Type"), 0) != 0;
        c.QueryInterval = std::clamp(Ini.ReadInteger(s, QStringLiteral("QueryInterval"), 200), 0, 60000);
        if (c.Network) {
            c.Host = CleanHostText(Ini.ReadString(s, QStringLiteral("Host"), QStringLiteral("127.0.0.1")));
            c.Port = Ini.ReadInteger(s, QStringLiteral("Port"), 502);
            // A negative port or, below, a baud rate of 0 or less is replaced by the default, not
            // moved to the nearest limit, since the limit would be no useful setting.
            if (c.Port < 0)
                c.Port = 502;
            // A new TConnectionSettings starts with a serial parity text; a network connection
            // must not carry it, as comparing two connections takes in every field.
            c.Parity.clear();
        } else {
            c.PortNum = std::clamp(Ini.ReadInteger(s, QStringLiteral("PortNum"), 4), 1, 128);
            c.Baudrate = Ini.ReadInteger(s, QStringLiteral("Baudrate"), 19200);
            if (c.Baudrate <= 0)
                c.Baudrate = 19200;
            c.Parity = Ini.ReadString(s, QStringLiteral("Parity"), QStringLiteral("None 1"));
        }
        list.append(c);
    }
    return list;
}

// Takes keys made of "COM" in any letter case and a number. Keys with other endings, numbers
// outside 1 to 128 and empty paths are passed over without a report.
TPortPathMap TConfigFile::ReadSerialPortPaths() const
{
    const QString section = QStringLiteral("SerialPorts");
    TPortPathMap paths;
    for (const QString& key : Ini.ReadSection(section)) {
        if (!key.startsWith(QStringLiteral("COM"), Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const int n = key.mid(3).toInt(&ok);
        const QString path = Ini.ReadString(section, key, QString()).trimmed();
        // The first usable key for a port wins: with both "COM3" and "com03" naming paths, both
        // give 3 and the later one is ignored.
        if (ok && n >= 1 && n <= 128 && !path.isEmpty() && !paths.contains(n))
            paths.insert(n, path);
    }
    return paths;
}

void TConfigFile::AddSerialPortPaths(const TPortPathMap& paths)
{
    const QString section = QStringLiteral("SerialPorts");
    // Numbers are gathered from the keys alone, whatever their values. A "COM5" key with an empty
    // path thus still counts as named and is not filled in, although ReadSerialPortPaths gives no
    // path for it.
    QSet<int> named;
    for (const QString& key : Ini.ReadSection(section)) {
        bool ok = false;
        const int n = key.mid(3).toInt(&ok);
        if (ok && key.startsWith(QStringLiteral("COM"), Qt::CaseInsensitive))
            named.insert(n);
    }
    // Changes the in-memory copy only; the file gets the new keys with the next Save.
    for (auto it = paths.cbegin(); it != paths.cend(); ++it)
        if (it.key() >= 1 && it.key() <= 128 && !it.value().isEmpty() && !named.contains(it.key()))
            Ini.WriteString(section, QStringLiteral("COM%1").arg(it.key()), it.value());
}

int TConfigFile::ReadMonCount() const
{
    return MonCount;
}

// Save numbers sections by position in its list, while this list starts with the highest number.
// Handing it back unchanged would turn the devices' order round, so whoever passes devices to Save
// has to put them in section order.
QList<TDeviceSettings> TConfigFile::ReadDevices(const QString& programFolder) const
{
    QList<TDeviceSettings> list;
    for (int n = ReadMonCount() - 1; n >= 0; --n) {
        const QString s = MeterSection(n);
        if (!Ini.SectionExists(s))
            continue;
        TDeviceSettings d;
        d.Section = n;
        // The raw lines are taken for every device, not only for those with a bad address, so that
        // one found impossible to restore later can still be written back as it was.
        d.KeptSection = Ini.ReadSectionValues(s);
        d.DevAddr = Ini.ReadInteger(s, QStringLiteral("DevAddr"), 0);
        d.Kept = d.DevAddr < 1 || d.DevAddr > 247;
        d.PortID = CleanConnectionName(Ini.ReadString(s, QStringLiteral("PortID"), QString()));
        d.DevTypeIndex = Ini.ReadInteger(s, QStringLiteral("DevTypeIndex"), 0);
        d.DevTypeName = Ini.ReadString(s, QStringLiteral("DevTypeName"), QString());
        d.DevMemo = CleanDeviceMemo(Ini.ReadString(s, QStringLiteral("DevMemo"), QString()));
        d.MonEnabled = Ini.ReadBool(s, QStringLiteral("MonEnabled"), true);
        d.MonItems = Ini.ReadString(s, QStringLiteral("MonItems"), QString());
        // Values out of range go to the nearest limit: 0 becomes 1 and 2000 becomes 1440. MonDays,
        // below, allows 0 as its lowest value.
        d.MonIntervalMin = std::clamp(Ini.ReadInteger(s, QStringLiteral("MonIntervalMin"), 15), 1, 1440);
        d.MonUnitIsSec = Ini.ReadBool(s, QStringLiteral("MonUnitIsSec"), false);
        d.LogFileDurationFlag = Ini.ReadBool(s, QStringLiteral("LogFileDurationFlag"), false);
        d.MonDays = std::clamp(Ini.ReadInteger(s, QStringLiteral("MonDays"), 1), 0, 46);
        d.LogFileFormat = Ini.ReadInteger(s, QStringLiteral("LogFileFormat"), 0);
        d.LogColumnName = Ini.ReadInteger(s, QStringLiteral("LogColumnName"), 1);
        // A device is restored only onto the connection it names, so that name is its connection's.
        d.DefaultLogFileName = BuildDefaultLogFileName(d.DevMemo, d.DevTypeName, d.PortID, d.DevAddr);
        d.LogFileName
            = CleanLogFileName(Ini.ReadString(s, QStringLiteral("LogFileName"), QString()), d.DefaultLogFileName);
        d.LogFilePath = KeptLogFolder(Ini.ReadString(s, QStringLiteral("LogFilePath"), QString()), programFolder);
        list.append(d);
    }
    return list;
}

// Fills the in-memory copy completely before looking at the disk, so even a save that fails or
// finds nothing to do leaves the new settings in the copy. Sections are numbered by list position,
// and the counts are written from the list sizes.
TConfigSaveResult TConfigFile::Save(const TProgramOptions& o, const QList<TConnectionSettings>& connections,
    const QList<TDeviceSettings>& devices, const std::function<void(int)>& deviceSectionWritten)
{
    // MonDataStartRow and ExcelSheetMaxRow are not written here: they are only read, and what the
    // file says about them stays.
    Ini.WriteBool(Monitoring, QStringLiteral("MonSumEnabled"), o.MonSumEnabled);
    Ini.WriteBool(Monitoring, QStringLiteral("AutoTime"), o.AutoTime);
    Ini.WriteBool(Monitoring, QStringLiteral("InsertEmptyRow"), o.InsertEmptyRow);
    Ini.WriteBool(Monitoring, QStringLiteral("AppendEOFLine"), o.AppendEOFLine);
    Ini.WriteBool(Monitoring, QStringLiteral("OnlyLogTHD"), o.OnlyLogTHD);

    for (int n = 0; n < connections.size(); ++n) {
        const TConnectionSettings& c = connections.at(n);
        const QString s = PortSection(n);
        Ini.WriteString(s, QStringLiteral("Name"), c.Name);
        Ini.WriteInteger(s, QStringLiteral("Type"), c.Network ? 1 : 0);
        // Only the keys of the present type are written. A connection changed from serial to
        // network keeps its old PortNum, Baudrate and Parity lines in the section.
        if (c.Network) {
            Ini.WriteString(s, QStringLiteral("Host"), c.Host);
            Ini.WriteInteger(s, QStringLiteral("Port"), c.Port);
            Ini.WriteInteger(s, QStringLiteral("QueryInterval"), c.QueryInterval);
        } else {
            Ini.WriteInteger(s, QStringLiteral("PortNum"), c.PortNum);
            Ini.WriteInteger(s, QStringLiteral("Baudrate"), c.Baudrate);
            Ini.WriteInteger(s, QStringLiteral("QueryInterval"), c.QueryInterval);
            Ini.WriteString(s, QStringLiteral("Parity"), c.Parity);
        }
    }

    // Sections of removed connections are not erased. The smaller count is what keeps them from
    // being read again, so it has to be written together with the list.
    Ini.WriteInteger(Comm, QStringLiteral("ComCount"), static_cast<int>(connections.size()));
    Ini.WriteBool(Comm, QStringLiteral("OnlyIdlePort"), o.OnlyIdlePort);
    Ini.WriteBool(Comm, QStringLiteral("PasswordAlways"), o.PasswordAlways);
    Ini.WriteInteger(Comm, QStringLiteral("MaxMDIChildCount"), o.MaxMDIChildCount);
    Ini.WriteBool(Comm, QStringLiteral("DeviceAllSaved"), o.DeviceAllSaved);
    Ini.WriteBool(Comm, QStringLiteral("NoWindowRefresh"), o.NoWindowRefresh);
    Ini.WriteBool(Comm, QStringLiteral("MultiwindowRefresh"), o.MultiwindowRefresh);

    for (int k = 0; k < devices.size(); ++k) {
        const TDeviceSettings& d = devices.at(k);
        const QString s = MeterSection(k);
        // A kept device still takes up place k, so the devices after it keep their numbers and
        // MonCount includes it.
        if (d.Kept) {
            WriteKeptSection(Ini, s, d.KeptSection);
            continue;
        }
        Ini.WriteString(s, QStringLiteral("PortID"), d.PortID);
        Ini.WriteInteger(s, QStringLiteral("DevTypeIndex"), d.DevTypeIndex);
        Ini.WriteString(s, QStringLiteral("DevTypeName"), d.DevTypeName);
        Ini.WriteInteger(s, QStringLiteral("DevAddr"), d.DevAddr);
        Ini.WriteString(s, QStringLiteral("DevMemo"), d.DevMemo);
        Ini.WriteBool(s, QStringLiteral("MonEnabled"), d.MonEnabled);
        // MonItems is written at one of two places, here for the X-series and after the callback
        // for the others. Exactly one of the two conditions holds, so each restored device gets
        // the key once.
        if (d.XSeries)
            Ini.WriteString(s, QStringLiteral("MonItems"), d.MonItems);
        Ini.WriteInteger(s, QStringLiteral("MonIntervalMin"), d.MonIntervalMin);
        Ini.WriteBool(s, QStringLiteral("MonUnitIsSec"), d.MonUnitIsSec);
        Ini.WriteBool(s, QStringLiteral("LogFileDurationFlag"), d.LogFileDurationFlag);
        Ini.WriteInteger(s, QStringLiteral("MonDays"), d.MonDays);
        Ini.WriteInteger(s, QStringLiteral("LogFileFormat"), d.LogFileFormat);
        Ini.WriteInteger(s, QStringLiteral("LogColumnName"), d.LogColumnName);
        // Saved empty while it is the default, so the default follows later renames.
        Ini.WriteString(
            s, QStringLiteral("LogFileName"), d.LogFileName == d.DefaultLogFileName ? QString() : d.LogFileName);
        Ini.WriteString(s, QStringLiteral("LogFilePath"), d.LogFilePath);
        // The callback is optional, and calling an empty std::function throws, hence the test. For
        // a device outside the X-series it runs before MonItems is updated, so it must not rely on
        // that key in the in-memory copy.
        if (deviceSectionWritten)
            deviceSectionWritten(k);
        if (!d.XSeries)
            Ini.WriteString(s, QStringLiteral("MonItems"), d.MonItems);
    }
    Ini.WriteInteger(Monitoring, QStringLiteral("MonCount"), static_cast<int>(devices.size()));

    const QString categoryCount = QStringLiteral("CategoryCount");
    const QString unitCount = QStringLiteral("UnitCount");
    // Each count goes with its list below: the count decides how many items the next start reads,
    // whatever older item keys are still in the section.
    Ini.WriteInteger(PulseInput, categoryCount, static_cast<int>(o.PulseCategories.size()));
    Ini.WriteInteger(PulseInput, unitCount, static_cast<int>(o.PulseUnits.size()));
    Ini.WriteInteger(AnalogInput, categoryCount, static_cast<int>(o.AnalogCategories.size()));
    Ini.WriteInteger(AnalogInput, unitCount, static_cast<int>(o.AnalogUnits.size()));
    WriteList(Ini, PulseInput, QStringLiteral("Category"), o.PulseCategories);
    WriteList(Ini, PulseInput, QStringLiteral("Unit"), o.PulseUnits);
    WriteList(Ini, AnalogInput, QStringLiteral("Category"), o.AnalogCategories);
    WriteList(Ini, AnalogInput, QStringLiteral("Unit"), o.AnalogUnits);

    // Cleared before the first return, so that the reason for an earlier failure is not shown for
    // this save.
    LastSaveError.clear();
    // Equal text proves that nothing needs writing only if the file was read whole. After damage
    // the in-memory copy lacks the dropped lines, so the file on disk differs from it even when no
    // setting changed.
    if (ReadWhole() && Ini.ToText() == StartText)
        return TConfigSaveResult::Unchanged;
    // Must come before UpdateFile, as afterwards the damaged bytes would be gone. If keeping them
    // fails, the file stays as it is.
    if (!ReadWhole() && !KeepDamagedFile())
        return TConfigSaveResult::Failed;
    // LastSaveError stays empty when the writing fails, which tells the caller this case from a
    // failure to keep the damaged file. DamageList is still filled then, so the next attempt
    // checks for the kept copy again.
    if (!Ini.UpdateFile())
        return TConfigSaveResult::Failed;
    // The file holds what was read now: a later save has nothing to keep.
    DamageList.clear();
    return TConfigSaveResult::Written;
}
