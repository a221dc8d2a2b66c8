#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// An INI file held in memory, read whole and written back whole (what the program's configuration
// and device-settings files need; QSettings escapes and reorders, so it does not fit).
//
// - Loading: a missing or unreadable file gives an empty copy (ReadError says why it could not be
//   read); a line that is not valid UTF-8 is read as Latin-1; CRLF, LF and CR all end a line. Blanks
//   around "=" and at both ends of a line are dropped; comment lines (";") and blank lines are kept
//   in place. A line that cannot be read is kept as it stands, never read as a key, and listed in
//   UnreadLines. A key whose value (not name) holds characters that are not text is read with that
//   value, so that the key's own check refuses it, and is listed too.
// - Section and key names match without regard to letter case. With duplicates, the first wins.
// - A written key keeps its line; a new key goes after the last key of its section, a new section
//   at the end of the file. Sections and keys the program does not know are kept.
// - Typed reads give the caller's default for a missing value or one that does not read as the type.
// - Line breaks and other control characters in written names and values become blanks, so a value
//   can never add lines (a section or key of its own) to the file, nor make its line unreadable.
class IniFile {
public:
    IniFile() = default;
    explicit IniFile(const QString& fileName); // loads the file

    // A line that is no section header, key, comment or blank line: a header with text after its
    // "]", a line without "=", a key before the first section, characters that are not text. The
    // keys under a header that cannot be read are not read either: the section they belong to
    // cannot be named, and they must not pass for keys of the section before. A header whose only
    // fault is a missing "]" is listed too, but read as the header it plainly is.
    struct UnreadLine {
        int Number = 0; // 1-based, in the text loaded
        QString Reason;
    };
    const QList<UnreadLine>& UnreadLines() const { return Unread; }
    // The number of the last line when the text ends within it, without a line break (a file cut
    // off while it was written); 0 when the text ends with a break or a blank line.
    int UnendedLastLine() const { return UnendedLine; }
    // Why a file that exists could not be read; empty when it was read or is missing.
    const QString& ReadError() const { return LoadError; }
    // Takes the unread lines out of the text (UnreadLines still lists them).
    void DropUnreadLines();
    // The line of the loaded text a key was read from; 0 when it was not read from there.
    int LineNumber(const QString& section, const QString& ident) const;
    const QString& FileName() const { return Path; }
    // Another file to save to (the text stays).
    void SetFileName(const QString& fileName) { Path = fileName; }

    QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) const;
    // Decimal, or hexadecimal with "$" or "0x" (up to FFFFFFFF, read as a 32-bit pattern, so
    // "$FFFFFFFF" is -1); a decimal value outside the 32-bit range gives the default.
    int ReadInteger(const QString& section, const QString& ident, int defaultValue) const;
    // True for any whole number other than 0.
    bool ReadBool(const QString& section, const QString& ident, bool defaultValue) const;
    // With the regional decimal separator or ".".
    double ReadFloat(const QString& section, const QString& ident, double defaultValue) const;
    QDate ReadDate(const QString& section, const QString& ident, const QDate& defaultValue) const;
    QTime ReadTime(const QString& section, const QString& ident, const QTime& defaultValue) const;
    QDateTime ReadDateTime(const QString& section, const QString& ident, const QDateTime& defaultValue) const;

    void WriteString(const QString& section, const QString& ident, const QString& value);
    void WriteInteger(const QString& section, const QString& ident, int value);
    void WriteBool(const QString& section, const QString& ident, bool value); // "1" / "0"
    void WriteFloat(const QString& section, const QString& ident, double value);
    void WriteDate(const QString& section, const QString& ident, const QDate& value);
    void WriteTime(const QString& section, const QString& ident, const QTime& value);
    void WriteDateTime(const QString& section, const QString& ident, const QDateTime& value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& ident) const;
    QStringList ReadSection(const QString& section) const; // the keys, in order
    QStringList ReadSections() const;
    QStringList ReadSectionValues(const QString& section) const; // "key=value", in order
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& ident);
    void Clear();

    // The whole text, every line ended by CRLF.
    QString ToText() const;
    // Replaces the content with the lines of a text (loading does this with the file's text).
    void SetText(const QString& text);
    // Who may read the written file: Shared keeps the mode of the file it replaces (a new file gets
    // the umask's); OwnerOnly (a file holding passwords) is readable by its owner alone, from its
    // first byte on, never widened for a moment.
    enum TFileAccess { Shared, OwnerOnly };
    // Writes the whole text in UTF-8 to a temporary file next to the target and renames it over the
    // target, so the old file stays whole when writing fails. False when it could not be written.
    bool UpdateFile(TFileAccess access = Shared) const;
    // Removes what an UpdateFile of fileName that never ended (the program killed before the rename)
    // left next to it: files named fileName + TemporarySuffix + six characters, a name only
    // UpdateFile gives (a user's "Logrift.ini.backup" stays). Only for a file that no other program
    // is writing at the moment. Returns how many were removed.
    static int RemoveStaleTemporaryFiles(const QString& fileName);
    static inline const QString TemporarySuffix = QStringLiteral(".lrtmp-");

private:
    struct Line {
        bool IsKey = false;
        QString Name; // key name, or the whole line when not a key
        QString Value;
        int Number = 0; // in the loaded text; 0 for a line written since
        bool Unread = false; // listed in Unread
    };
    struct Section {
        QString Name;
        QList<Line> Lines;
        // Case-folded key name to the line of its first key, built again at the first look-up after
        // lines were taken out: a settings file of a thousand keys is written and read key by key.
        mutable QHash<QString, qsizetype> KeyIndex;
        mutable bool KeyIndexValid = false;
        mutable bool NonAsciiKeys = false; // names that may fold apart but compare equal
    };

    const Section* FindSection(const QString& section) const;
    Section* FindSection(const QString& section);
    static qsizetype FindKey(const Section& section, const QString& ident);
    static void IndexKey(const Section& section, qsizetype line);
    const Line* FindValue(const QString& section, const QString& ident) const;

    QString Path;
    QList<Line> Preamble; // lines before the first section, kept as they are (never keys)
    QList<UnreadLine> Unread;
    int UnendedLine = 0;
    QString LoadError;
    QList<Section> Sections;
    // Case-folded section name to the first section of that name, built again at the first look-up
    // after the sections changed: a configuration with a hundred devices is read key by key.
    mutable QHash<QString, qsizetype> SectionIndex;
    mutable bool SectionIndexValid = false;
};
