#include "TextLogWriter.h"

#include "FormatSettings.h"
#include "ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

namespace {

const QByteArray Crlf = "\r\n";
const QByteArray EofLine = "EOF\r\n";
constexpr qint64 ChunkSize = 64 * 1024;

// Files the program writes are UTF-8; one that is not is read as Latin-1.
QString DecodeText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

// The last line of a file from its last few bytes: whether it is "EOF" and where it starts.
struct TTail {
    bool EndsWithBreak = false;
    bool LastLineIsEof = false;
    qint64 LastLineStart = 0;
};

TTail ReadTail(QFile& file, qint64 size)
{
    TTail tail;
    const qint64 from = std::max<qint64>(0, size - 8);
    if (!file.seek(from))
        return tail;
    QByteArray bytes = file.read(size - from);
    tail.EndsWithBreak = bytes.endsWith('\n');
    qint64 stripped = bytes.endsWith(Crlf) ? 2 : (tail.EndsWithBreak ? 1 : 0);
    bytes.chop(stripped);
    if (bytes.endsWith("EOF")) {
        const qint64 start = size - stripped - 3;
        const qint64 before = bytes.size() - 4; // index of the byte before "EOF" in bytes
        if (start == 0 || (before >= 0 && bytes[before] == '\n')) {
            tail.LastLineIsEof = true;
            tail.LastLineStart = start;
        }
    }
    return tail;
}

// A write that the system cut short without an error of its own.
QString ShortWriteText(qint64 written, qint64 wanted)
{
    return QStringLiteral("the disk is full or the file may not grow: %1 of %2 bytes were written")
        .arg(written)
        .arg(wanted);
}

QByteArray LinesBytes(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + Crlf;
    return bytes;
}

} // namespace

bool TTextLogWriter::Open(const TDeviceLogSettings& settings, const TLogOptions& options, const QString& dateText,
    bool continueToday, int& rows, QString& error)
{
    Settings = settings;
    Options = options;
    DateText = dateText;
    Separator = settings.FileFormat == lfCsv ? QChar(',') : QChar('\t');
    Ext = settings.FileFormat == lfCsv ? QStringLiteral(".csv") : QStringLiteral(".txt");
    Files.clear();
    LeftOutGroups.clear();
    rows = 0;

    if (Settings.FilePath.isEmpty()) {
        error = QStringLiteral("No folder is set for the log files.");
        return false;
    }
    // A name starting with "." would make hidden files.
    bool namesSafe = SafeLogNamePart(Settings.FileName) && !Settings.FileName.startsWith('.')
        && SafeLogNamePart(Settings.TemplateName);
    for (const QString& user : Settings.UserParts)
        namesSafe = namesSafe && SafeLogNamePart(user);
    if (!namesSafe) {
        error = QStringLiteral("The log file name \"%1\" cannot be used.").arg(Settings.FileName);
        return false;
    }

    int lastSet = 0;
    while (lastSet < 9999 && SetInUse(lastSet + 1))
        ++lastSet;
    if (continueToday && lastSet > 0) {
        ListFiles(lastSet);
        const TTakeUp result = TakeUp(rows, error);
        if (result == tuDone)
            return !NothingLeft(!Files.isEmpty(), error);
        if (result == tuFailed)
            return false;
    }
    // A new set, under names that no file holds yet; a group without a usable template is left out.
    ListFiles(lastSet + 1);
    rows = 0;
    for (qsizetype i = 0; i < Files.size();) {
        QString reason;
        if (LoadHeader(Files[i], reason)) {
            ++i;
            continue;
        }
        LeaveOut(Files[i].Group, reason, TemplateLacks(Files[i].Group));
        Files.removeAt(i);
    }
    return !NothingLeft(!Files.isEmpty(), error);
}

QString TTextLogWriter::SetPrefix(int sequence) const
{
    QString prefix = Settings.FilePath + '/' + Settings.FileName + '.' + DateText + '.';
    if (sequence > 1)
        prefix += QString::number(sequence) + '.';
    return prefix;
}

QString TTextLogWriter::FilePath(int sequence, int user, int group) const
{
    const QString userPart = user >= 0 ? Settings.UserParts[user] + '.' : QString();
    return SetPrefix(sequence) + userPart + ItemGroupName(group) + Ext;
}

bool TTextLogWriter::SetInUse(int sequence) const
{
    for (int user = -1; user < Settings.UserParts.size(); ++user) {
        for (int group = 0; group < ItemGroupCount; ++group) {
            if (QFileInfo::exists(FilePath(sequence, user, group)))
                return true;
        }
    }
    return false;
}

void TTextLogWriter::ListFiles(int sequence)
{
    Sequence = sequence;
    Files.clear();
    for (int user = -1; user < Settings.UserParts.size(); ++user) {
        const TItemGroupFlags& groups = user < 0 ? Settings.Groups : Settings.UserGroups;
        for (int group = 0; group < ItemGroupCount; ++group) {
            if (!groups[group])
                continue;
            TLogFile file;
            file.User = user;
            file.Group = group;
            file.Path = FilePath(sequence, user, group);
            Files.append(file);
        }
    }
}

QString TTextLogWriter::GroupTemplatePath(int group) const
{
    const QString folder = Options.TemplateFolder.isEmpty() ? ProgramFolder() + "TMPL/" : Options.TemplateFolder;
    return QDir(folder).filePath(
        Settings.TemplateName + '.' + ItemGroupName(group) + (Settings.FileFormat == lfCsv ? ".csvt" : ".txtt"));
}

bool TTextLogWriter::TemplateLacks(int group) const
{
    return !QFileInfo::exists(GroupTemplatePath(group)) && ShippedSetLacksGroup(Options, Settings.TemplateName, group);
}

bool TTextLogWriter::LoadHeader(TLogFile& file, QString& error) const
{
    const QString path = GroupTemplatePath(file.Group);
    if (!ReadLogTemplate(path, file.Header, error))
        return false;
    if (file.Group == igPulseInput || file.Group == igAnalogInput) {
        if (file.Header.isEmpty())
            file.Header.append(InputHeaderLine(file.Group));
        else
            file.Header[0] = InputHeaderLine(file.Group);
    }
    return true;
}

QString TTextLogWriter::InputHeaderLine(int group) const
{
    QString line = QStringLiteral("Time");
    if (Settings.ColumnName != 0 && Settings.ColumnName != 1)
        return line;
    const QList<TLogInputColumn>& columns
        = group == igPulseInput ? Settings.PulseInputColumns : Settings.AnalogInputColumns;
    for (const TLogInputColumn& column : columns) {
        QString title = InputColumnTitle(column, Settings.ColumnName);
        // A name cannot break the line, nor shift a column of a tab-separated file.
        for (QChar& c : title) {
            if (c == '\r' || c == '\n' || (c == '\t' && Separator == '\t'))
                c = ' ';
        }
        line += Separator + QuoteCsvField(title, Separator);
    }
    return line;
}

TTextLogWriter::TTakeUp TTextLogWriter::TakeUp(int& rows, QString& error)
{
    rows = 0;
    for (qsizetype i = 0; i < Files.size();) {
        QString reason;
        const TTakeUp result = TakeUpFile(Files[i], rows, reason);
        if (result == tuFailed) {
            // A group missing from the day's set whose template cannot be used: left out.
            LeaveOut(Files[i].Group, reason, TemplateLacks(Files[i].Group));
            Files.removeAt(i);
            continue;
        }
        if (result != tuDone) {
            error = reason;
            return result;
        }
        ++i;
    }
    return tuDone;
}

bool CountLogTextFile(const QString& path, int& lines, QString& firstLine, bool* unreadable)
{
    if (unreadable)
        *unreadable = false;
    QFile existing(path);
    if (!existing.exists() || existing.size() == 0)
        return false;
    if (!existing.open(QIODevice::ReadOnly)) {
        if (unreadable)
            *unreadable = true;
        return false;
    }
    // Count the lines without holding the file, and keep its first line.
    qint64 count = 0;
    QByteArray first;
    bool firstLineDone = false;
    char last = '\n';
    while (!existing.atEnd()) {
        const QByteArray chunk = existing.read(ChunkSize);
        if (chunk.isEmpty()) {
            if (unreadable)
                *unreadable = true;
            return false;
        }
        count += chunk.count('\n');
        if (!firstLineDone) {
            const qsizetype end = chunk.indexOf('\n');
            first += end < 0 ? chunk : chunk.left(end);
            firstLineDone = end >= 0 || first.size() > 1024 * 1024;
        }
        last = chunk.back();
    }
    if (last != '\n')
        ++count;
    const TTail tail = ReadTail(existing, existing.size());
    if (first.endsWith('\r'))
        first.chop(1);
    firstLine = DecodeText(first);
    lines = static_cast<int>(std::min<qint64>(count - (tail.LastLineIsEof ? 1 : 0), 1 << 30));
    return true;
}

TTextLogWriter::TTakeUp TTextLogWriter::TakeUpFile(TLogFile& file, int& rows, QString& error) const
{
    int lines = 0;
    QString first;
    bool unreadable = false;
    if (!CountLogTextFile(file.Path, lines, first, &unreadable)) {
        if (unreadable)
            return tuUnreadable;
        // Missing (a group switched on since) or empty: started from its template.
        if (!LoadHeader(file, error))
            return tuFailed;
        rows = std::max(rows, static_cast<int>(file.Header.size()));
        return tuDone;
    }
    file.Header = { first };
    file.OnDisk = true;
    if (file.Group == igPulseInput || file.Group == igAnalogInput) {
        const QString header = InputHeaderLine(file.Group);
        if (header != first) {
            file.Header = { header };
            file.FirstLineDue = true;
        }
    }
    rows = std::max(rows, lines);
    return tuDone;
}

bool TTextLogWriter::AddGroups(const TItemGroupFlags& groups, QString& /*error*/)
{
    for (int group = 0; group < ItemGroupCount; ++group) {
        if (!groups[group] || Settings.Groups[group])
            continue;
        TLogFile file;
        file.Group = group;
        file.Path = FilePath(Sequence, -1, group);
        // The set's own file of that group may exist already (an earlier run of the day that knew more).
        int rows = 0;
        QString reason;
        const TTakeUp result = TakeUpFile(file, rows, reason);
        if (result == tuUnreadable)
            reason = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file.Path), QFile(file.Path).errorString());
        Settings.Groups[group] = true;
        if (result != tuDone) {
            // Costs this group only: the set goes on with the others.
            LeaveOut(group, reason, result != tuUnreadable && TemplateLacks(group));
            continue;
        }
        // The device's own files stay first and in group order.
        const auto before = std::find_if(Files.begin(), Files.end(),
            [group](const TLogFile& other) { return other.User >= 0 || other.Group > group; });
        Files.insert(before, file);
    }
    return true;
}

void TTextLogWriter::QueueRecord(const TLogRecord& record, int /*recordIndex*/)
{
    static const TLogGroupValues NotReceived;
    const QString time = QuoteCsvField(DateTimeToStr(record.Time), Separator);
    const bool wordStates = Options.InsertEmptyRow || Options.AppendEOFLine;
    for (TLogFile& file : Files) {
        const TLogGroupValues* values = &NotReceived;
        if (file.User < 0)
            values = &record.Groups[file.Group];
        else if (file.User < record.Users.size())
            values = &record.Users[file.User][file.Group];
        if (!values->Received && !Options.InsertEmptyRow)
            continue;
        const bool counter = file.Group == igCounter;
        const qsizetype width
            = counter && !values->CounterFlags.isEmpty() ? values->CounterFlags.size() : values->Values.size();
        QString line = time;
        for (qsizetype i = 0; i < width; ++i) {
            line += Separator;
            if (!values->Received)
                continue;
            const double value = values->Values.value(i, std::nan(""));
            if (counter && !values->CounterFlags.value(i, true)) {
                const bool on = values->States.value(i, false);
                line += wordStates ? (on ? "ON" : "OFF") : (on ? "-1" : "0");
            } else {
                line += QuoteCsvField(LogValueText(value), Separator);
            }
        }
        file.Pending += line.toUtf8() + Crlf;
    }
}

bool TTextLogWriter::Flush(QString& error)
{
    // Every file that fails is named, so that a stop on a full disk tells which files lack rows.
    QStringList errors;
    for (TLogFile& file : Files) {
        QString fileError;
        if (!FlushLogTextFile(file, Settings.FilePath, Options.AppendEOFLine, fileError))
            errors.append(fileError);
    }
    if (!errors.isEmpty())
        error = errors.join('\n');
    return errors.isEmpty();
}

bool TTextLogWriter::HasUnwritten() const
{
    return std::any_of(Files.begin(), Files.end(), [](const TLogFile& f) { return !f.Pending.isEmpty(); });
}

QByteArray TTextLogWriter::Lines(const QStringList& lines) const
{
    return LinesBytes(lines);
}

bool FlushLogTextFile(TLogTextFile& file, const QString& folder, bool appendEof, QString& error)
{
    const auto Lines = LinesBytes;
    const auto fail = [&](const QString& reason) {
        error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file.Path), reason);
        return false;
    };
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("the folder cannot be created"));

    if (file.OnDisk && file.FirstLineDue && QFile::exists(file.Path)) {
        // New input titles: the file is copied once with its first line replaced.
        QFile source(file.Path);
        QSaveFile target(file.Path);
        // Unbuffered and every write checked: the copy replaces the file only when it is whole.
        if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return fail(source.isOpen() ? target.errorString() : source.errorString());
        const auto put = [&](const QByteArray& bytes) {
            const qint64 written = target.write(bytes);
            if (written == bytes.size())
                return true;
            const QString reason = written < 0 ? target.errorString() : ShortWriteText(written, bytes.size());
            target.cancelWriting();
            return fail(reason);
        };
        if (!put(Lines(file.Header)))
            return false;
        bool skipping = true;
        while (!source.atEnd()) {
            QByteArray chunk = source.read(ChunkSize);
            if (chunk.isEmpty()) {
                target.cancelWriting();
                return fail(source.errorString());
            }
            if (skipping) {
                const qsizetype end = chunk.indexOf('\n');
                if (end < 0)
                    continue;
                chunk.remove(0, end + 1);
                skipping = false;
            }
            if (!put(chunk))
                return false;
        }
        if (!target.commit())
            return fail(target.errorString());
        file.FirstLineDue = false;
    }

    QFile out(file.Path);
    if (!out.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return fail(out.errorString());
    const qint64 size = out.size();
    QByteArray data;
    qint64 at = size;
    if (size == 0) {
        // A new file (or one that went missing): its header first.
        data = Lines(file.Header) + file.Pending;
        if (appendEof && !file.Pending.isEmpty())
            data += EofLine;
    } else {
        if (!file.OnDisk)
            return fail(QStringLiteral("the file already holds data and is not overwritten"));
        const TTail tail = ReadTail(out, size);
        if (file.Pending.isEmpty() && tail.LastLineIsEof == appendEof)
            return true;
        if (tail.LastLineIsEof)
            at = tail.LastLineStart; // the next record takes the "EOF" line's place
        else if (!tail.EndsWithBreak)
            data = Crlf;
        data += file.Pending;
        if (appendEof)
            data += EofLine;
    }
    // Written over the old "EOF" line first and cut to length after: the file is never without its rows or
    // its "EOF" line, also when the program is killed between the two steps.
    if (!out.seek(at))
        return fail(out.errorString());
    const qint64 written = out.write(data);
    if (written == data.size() && at + written < size && !out.resize(at + written))
        return fail(out.errorString());
    if (written != data.size()) {
        // A full disk: Qt reports a write cut short without a reason of its own.
        const QString reason = written < 0 ? out.errorString() : ShortWriteText(written, data.size());
        // No half row stays behind (the rows are written again next time), and the file ends with its
        // "EOF" line again where there is room for it, as a log file does.
        const bool cut = out.resize(at);
        if (cut && size == 0) {
            out.remove(); // nothing of a new file was kept: no empty file stays behind
            return fail(reason);
        }
        bool endsInEof = !appendEof;
        if (cut && appendEof) {
            endsInEof = out.seek(at) && out.write(EofLine) == EofLine.size();
            if (!endsInEof)
                out.resize(at);
        }
        if (!endsInEof)
            return fail(reason + QStringLiteral("; the file has no \"EOF\" line until its rows are saved"));
        return fail(reason);
    }
    file.OnDisk = true;
    file.Pending.clear();
    return true;
}
