#include "IniFile.h"

#include "FormatSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <algorithm>
#include <optional>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString DecodeUtf8(const QByteArray& bytes, bool& valid)
{
    // Stateless: a lead byte at the very end (a Latin-1 letter ending a line) is an error, not the
    // start of a character the next call would finish, and is never dropped.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    valid = !utf8.hasError();
    return text;
}

// UTF-8, or Latin-1 (the 8-bit code page the file had before) for a line that is not UTF-8: a few
// damaged bytes spoil only their own lines, not every other name in the file.
QString DecodeText(const QByteArray& bytes)
{
    bool valid = false;
    QString text = DecodeUtf8(bytes, valid);
    if (!valid) {
        text.clear();
        qsizetype start = 0;
        while (start <= bytes.size()) {
            qsizetype end = start;
            while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
                ++end;
            const QByteArray line = bytes.mid(start, end - start);
            const QString decoded = DecodeUtf8(line, valid);
            text += valid ? decoded : QString::fromLatin1(line);
            if (end >= bytes.size())
                break;
            // The line's own break, kept as it was, so that lines keep their numbers.
            const qsizetype breakSize = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1;
            text += QString::fromLatin1(bytes.mid(end, breakSize));
            start = end + breakSize;
        }
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// Control characters (but the tab) are not text a person or this program writes into the file.
bool HoldsControlCharacters(const QString& line)
{
    return std::any_of(line.cbegin(), line.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u < 0x20 && u != '\t') || u == 0x7F;
    });
}

QStringList SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines << text.mid(start, i - start);
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

// A name or value must stay on its one line, and be read back: no line breaks, nor other control
// characters, which make a line unreadable.
QString OneLine(QString text)
{
    for (QChar& c : text)
        if ((c.unicode() < 0x20 && c != '\t') || c.unicode() == 0x7F)
            c = ' ';
    return text;
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A whole number with an optional sign, decimal or hexadecimal ("$" or "0x"), within 32 bits.
std::optional<int> ParseInteger(const QString& text)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < t.size() && t[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= t.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].toLower().unicode();
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0 || digit >= base)
            return std::nullopt;
        value = value * base + digit;
        if (value > (base == 16 ? 0xFFFFFFFFLL : 0x80000000LL))
            return std::nullopt;
    }
    if (base == 16)
        value = static_cast<qint32>(static_cast<quint32>(value)); // a 32-bit pattern: "$FFFFFFFF" is -1
    if (negative)
        value = -value;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace

IniFile::IniFile(const QString& fileName)
    : Path(fileName)
{
    QFile file(fileName);
    if (!file.exists() || QFileInfo(fileName).isDir())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        LoadError = file.errorString();
        return;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        LoadError = file.errorString();
        return;
    }
    SetText(DecodeText(bytes));
}

void IniFile::SetText(const QString& text)
{
    Clear();
    Section* current = nullptr;
    // Under a section header that could not be read: nothing is read up to the next good header.
    bool lostSection = false;
    int number = 0;
    for (const QString& raw : SplitLines(text)) {
        ++number;
        const QString line = raw.trimmed();
        const qsizetype eq = line.indexOf('=');
        const bool comment = line.isEmpty() || line.startsWith(';');
        // A key whose name is text but whose value is not is still read with its value as it stands:
        // the value is what the file says, and a check of that key must be able to refuse it by name
        // and value rather than take a default in its place. It is listed all the same.
        const bool notText = HoldsControlCharacters(line);
        const bool keyWithValueNotText
            = notText && eq > 0 && !comment && !line.startsWith('[') && !HoldsControlCharacters(line.left(eq));
        QString unread;
        // A header whose one fault is its missing "]" still names its section plainly: read as that
        // header (and listed), so that the keys under it are not lost with it.
        const bool headerWithoutEnd
            = !notText && line.startsWith('[') && !line.contains(']') && eq < 0 && !line.mid(1).trimmed().isEmpty();
        // So does a header with text after its "]" (a comment, a stray letter): the name is the text
        // up to the first "]".
        const bool wholeHeader = line.size() >= 2 && line.startsWith('[') && line.endsWith(']');
        const qsizetype close = line.indexOf(']');
        const bool headerWithTail = !notText && !wholeHeader && line.startsWith('[') && close > 0
            && !line.mid(1, close - 1).trimmed().isEmpty();
        if (notText && !keyWithValueNotText) {
            unread = QStringLiteral("characters that are not text");
        } else if (!notText && (wholeHeader || headerWithoutEnd || headerWithTail)) {
            const QString name = headerWithoutEnd ? line.mid(1).trimmed()
                : headerWithTail                  ? line.mid(1, close - 1).trimmed()
                                                  : line.mid(1, line.size() - 2).trimmed();
            Sections.append(Section { name, {}, {}, false, false });
            SectionIndexValid = false;
            current = &Sections.last();
            lostSection = false;
            if (headerWithoutEnd)
                Unread.append(UnreadLine {
                    number, QStringLiteral("a section header that does not end in \"]\", read as [%1]").arg(name) });
            else if (headerWithTail)
                Unread.append(UnreadLine {
                    number, QStringLiteral("a section header with text after \"]\", read as [%1]").arg(name) });
            continue;
        } else if (line.startsWith('[')) {
            unread = QStringLiteral("a section header that does not end in \"]\"");
        }
        if (unread.isEmpty() && !comment) {
            if (eq <= 0)
                unread = QStringLiteral("neither a section header nor a key (name=value)");
            else if (lostSection)
                unread = QStringLiteral("a key under a section header that cannot be read");
            else if (!current)
                unread = QStringLiteral("a key before the first section header");
        }
        // Damage that may have been a section header hides where the keys after it belong.
        if (!unread.isEmpty() && line.startsWith('['))
            lostSection = true;
        Line entry;
        entry.Number = number;
        if (unread.isEmpty() && !comment && current) {
            entry.IsKey = true;
            entry.Name = line.left(eq).trimmed();
            entry.Value = line.mid(eq + 1).trimmed();
            entry.Unread = keyWithValueNotText;
            if (entry.Unread)
                Unread.append(UnreadLine {
                    number, QStringLiteral("characters that are not text in the value of %1").arg(entry.Name) });
        } else {
            entry.Name = line;
            entry.Unread = !unread.isEmpty();
            if (entry.Unread)
                Unread.append(UnreadLine { number, unread });
        }
        if (current)
            current->Lines.append(entry);
        else
            Preamble.append(entry);
    }
    // This program ends every line it writes: a last line without its break was cut off.
    if (number > 0 && !text.endsWith('\r') && !text.endsWith('\n') && !SplitLines(text).constLast().trimmed().isEmpty())
        UnendedLine = number;
}

void IniFile::DropUnreadLines()
{
    const auto unread = [](const Line& line) { return line.Unread; };
    Preamble.removeIf(unread);
    for (Section& section : Sections) {
        section.Lines.removeIf(unread);
        section.KeyIndexValid = false;
    }
}

int IniFile::LineNumber(const QString& section, const QString& ident) const
{
    const Line* line = FindValue(section, ident);
    return line ? line->Number : 0;
}

void IniFile::Clear()
{
    Preamble.clear();
    Unread.clear();
    UnendedLine = 0;
    Sections.clear();
    SectionIndexValid = false;
}

const IniFile::Section* IniFile::FindSection(const QString& section) const
{
    if (!SectionIndexValid) {
        SectionIndex.clear();
        for (qsizetype i = 0; i < Sections.size(); ++i) {
            const QString key = Sections[i].Name.toCaseFolded();
            if (!SectionIndex.contains(key))
                SectionIndex.insert(key, i);
        }
        SectionIndexValid = true;
    }
    const auto found = SectionIndex.constFind(section.toCaseFolded());
    if (found != SectionIndex.cend() && SameName(Sections[found.value()].Name, section))
        return &Sections[found.value()];
    // Names that fold apart but still compare equal ignoring case.
    for (const Section& s : Sections)
        if (SameName(s.Name, section))
            return &s;
    return nullptr;
}

IniFile::Section* IniFile::FindSection(const QString& section)
{
    return const_cast<Section*>(std::as_const(*this).FindSection(section));
}

namespace {

bool IsAscii(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

void IniFile::IndexKey(const Section& section, qsizetype line)
{
    const QString& name = section.Lines[line].Name;
    section.KeyIndex.insert(name.toCaseFolded(), line);
    section.NonAsciiKeys = section.NonAsciiKeys || !IsAscii(name);
}

qsizetype IniFile::FindKey(const Section& section, const QString& ident)
{
    if (!section.KeyIndexValid) {
        section.KeyIndex.clear();
        section.NonAsciiKeys = false;
        for (qsizetype i = 0; i < section.Lines.size(); ++i)
            if (section.Lines[i].IsKey && !section.KeyIndex.contains(section.Lines[i].Name.toCaseFolded()))
                IndexKey(section, i);
        section.KeyIndexValid = true;
    }
    const auto found = section.KeyIndex.constFind(ident.toCaseFolded());
    if (found != section.KeyIndex.cend() && SameName(section.Lines[found.value()].Name, ident))
        return found.value();
    if (!section.NonAsciiKeys && IsAscii(ident))
        return -1;
    // Names that fold apart but still compare equal ignoring case.
    for (qsizetype i = 0; i < section.Lines.size(); ++i)
        if (section.Lines[i].IsKey && SameName(section.Lines[i].Name, ident))
            return i;
    return -1;
}

const IniFile::Line* IniFile::FindValue(const QString& section, const QString& ident) const
{
    const Section* s = FindSection(section);
    if (!s)
        return nullptr;
    const qsizetype i = FindKey(*s, ident);
    return i < 0 ? nullptr : &s->Lines[i];
}

QString IniFile::ReadString(const QString& section, const QString& ident, const QString& defaultValue) const
{
    const Line* line = FindValue(section, ident);
    return line ? line->Value : defaultValue;
}

int IniFile::ReadInteger(const QString& section, const QString& ident, int defaultValue) const
{
    const Line* line = FindValue(section, ident);
    if (!line)
        return defaultValue;
    return ParseInteger(line->Value).value_or(defaultValue);
}

bool IniFile::ReadBool(const QString& section, const QString& ident, bool defaultValue) const
{
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

double IniFile::ReadFloat(const QString& section, const QString& ident, double defaultValue) const
{
    const Line* line = FindValue(section, ident);
    return line ? FormatSettings::Current().StrToFloatDef(line->Value, defaultValue) : defaultValue;
}

QDate IniFile::ReadDate(const QString& section, const QString& ident, const QDate& defaultValue) const
{
    QDate date;
    const Line* line = FindValue(section, ident);
    return line && FormatSettings::Current().TryStrToDate(line->Value, date) ? date : defaultValue;
}

QTime IniFile::ReadTime(const QString& section, const QString& ident, const QTime& defaultValue) const
{
    QTime time;
    const Line* line = FindValue(section, ident);
    return line && FormatSettings::Current().TryStrToTime(line->Value, time) ? time : defaultValue;
}

QDateTime IniFile::ReadDateTime(const QString& section, const QString& ident, const QDateTime& defaultValue) const
{
    QDateTime value;
    const Line* line = FindValue(section, ident);
    return line && FormatSettings::Current().TryStrToDateTime(line->Value, value) ? value : defaultValue;
}

void IniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    const QString name = OneLine(ident).trimmed();
    Section* s = FindSection(section);
    if (!s) {
        Sections.append(Section { OneLine(section).trimmed(), {}, {}, false, false });
        SectionIndexValid = false;
        s = &Sections.last();
    }
    const qsizetype i = FindKey(*s, name);
    if (i >= 0) {
        s->Lines[i].Value = OneLine(value);
        return;
    }
    // After the section's last key, so blank lines and comments before the next section stay there.
    qsizetype at = s->Lines.size();
    while (at > 0 && !s->Lines[at - 1].IsKey)
        --at;
    if (at == 0) {
        at = s->Lines.size();
        while (at > 0 && s->Lines[at - 1].Name.isEmpty())
            --at;
    }
    // Only lines that are no keys follow `at`: the keys' places in the index stay as they are.
    s->Lines.insert(at, Line { true, name, OneLine(value) });
    if (s->KeyIndexValid)
        IndexKey(*s, at);
}

void IniFile::WriteInteger(const QString& section, const QString& ident, int value)
{
    WriteString(section, ident, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& ident, bool value)
{
    WriteString(section, ident, value ? "1" : "0");
}

void IniFile::WriteFloat(const QString& section, const QString& ident, double value)
{
    WriteString(section, ident, FormatSettings::Current().FloatToStr(value));
}

void IniFile::WriteDate(const QString& section, const QString& ident, const QDate& value)
{
    WriteString(section, ident, FormatSettings::Current().DateToStr(value));
}

void IniFile::WriteTime(const QString& section, const QString& ident, const QTime& value)
{
    WriteString(section, ident, FormatSettings::Current().TimeToStr(value));
}

void IniFile::WriteDateTime(const QString& section, const QString& ident, const QDateTime& value)
{
    WriteString(section, ident, FormatSettings::Current().DateTimeToStr(value));
}

bool IniFile::SectionExists(const QString& section) const
{
    return FindSection(section) != nullptr;
}

bool IniFile::ValueExists(const QString& section, const QString& ident) const
{
    return FindValue(section, ident) != nullptr;
}

QStringList IniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    if (const Section* s = FindSection(section))
        for (const Line& line : s->Lines)
            if (line.IsKey)
                keys << line.Name;
    return keys;
}

QStringList IniFile::ReadSections() const
{
    QStringList names;
    for (const Section& s : Sections)
        names << s.Name;
    return names;
}

QStringList IniFile::ReadSectionValues(const QString& section) const
{
    QStringList values;
    if (const Section* s = FindSection(section))
        for (const Line& line : s->Lines)
            if (line.IsKey)
                values << line.Name + '=' + line.Value;
    return values;
}

void IniFile::EraseSection(const QString& section)
{
    for (qsizetype i = 0; i < Sections.size(); ++i)
        if (SameName(Sections[i].Name, section)) {
            Sections.removeAt(i);
            SectionIndexValid = false;
            return;
        }
}

void IniFile::DeleteKey(const QString& section, const QString& ident)
{
    if (Section* s = FindSection(section)) {
        const qsizetype i = FindKey(*s, ident);
        if (i >= 0) {
            s->Lines.removeAt(i);
            s->KeyIndexValid = false;
        }
    }
}

QString IniFile::ToText() const
{
    QString text;
    for (const Line& line : Preamble)
        text += line.Name + "\r\n";
    for (const Section& s : Sections) {
        text += '[' + s.Name + "]\r\n";
        for (const Line& line : s.Lines)
            text += (line.IsKey ? line.Name + '=' + line.Value : line.Name) + "\r\n";
    }
    return text;
}

bool IniFile::UpdateFile(TFileAccess access) const
{
    if (Path.isEmpty())
        return false;
    // A link is followed, as the old file is: the file it names is replaced, the link stays.
    const QFileInfo link(Path);
    const QString target = link.isSymLink() ? link.symLinkTarget() : link.absoluteFilePath();
    const QFileInfo info(target);
    // Created with mode 0600 under a name only this routine gives, then opened up as far as the
    // file's access allows before it takes the file's place.
    QTemporaryFile file(info.absoluteDir().filePath(info.fileName() + TemporarySuffix + QStringLiteral("XXXXXX")));
    if (!file.open())
        return false;
    mode_t mode = S_IRUSR | S_IWUSR;
    if (access == Shared) {
        struct stat existing { };
        if (::stat(QFile::encodeName(target).constData(), &existing) == 0) {
            mode = existing.st_mode & 07777;
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
    }
    const QByteArray bytes = ToText().toUtf8();
    if (::fchmod(file.handle(), mode) != 0 || file.write(bytes) != bytes.size() || !file.flush()
        || ::fsync(file.handle()) != 0)
        return false;
    if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    file.setAutoRemove(false);
    return true;
}

int IniFile::RemoveStaleTemporaryFiles(const QString& fileName)
{
    const QFileInfo target(fileName);
    const QDir folder = target.absoluteDir();
    // Exactly the names UpdateFile gives its temporary files.
    const QRegularExpression temporary(QStringLiteral("^") + QRegularExpression::escape(target.fileName())
        + QRegularExpression::escape(TemporarySuffix) + QStringLiteral(".{6}$"));
    int removed = 0;
    for (const QString& name : folder.entryList(
             { target.fileName() + TemporarySuffix + QStringLiteral("*") }, QDir::Files | QDir::NoSymLinks)) {
        if (temporary.match(name).hasMatch() && QFile::remove(folder.filePath(name)))
            ++removed;
    }
    return removed;
}
