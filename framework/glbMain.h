#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <stdexcept>

// Shared routines: hex-text command fields, numbers with units, date and time texts, name
// cleaners, spreadsheet column letters and degree signs. Plain: the one-line text prompt is
// frmInputTextDialog.

// Folder of the executable with a trailing "/" (set once at start-up), and the copy of the
// eight instance-list values.
extern QString ExeFolder;
extern QStringList InstancePaths;

// A text that is not a number where a number was needed. The message is meant for the user.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Firmware gates compare the four-character firmware text as a plain string: "A.01" passes "3.67",
// and an empty text (not yet identified) passes nothing.
bool FirmwareFrom(const QString& firmware, const char* gate);

// Fields appended to a hex-text command: ",HH" per byte, upper case, most significant byte first.
QString WordHexFields(std::uint16_t value);
QString LongHexFields(std::uint32_t value);
QString FloatHexFields(float value); // the IEEE bits, high word first
QString TimeHexFields(const QDateTime& value); // hour, minute, second as words
QString DateHexFields(const QDateTime& value); // year, month, day as words
// 2 x count bytes, padded with 00, a longer text cut: for texts the program makes itself. A user's
// text goes through SettingsField::TakeText, which refuses what its registers cannot hold.
QString StringHexFields(const QString& text, int registerCount);

// Splits off the part before the first "," (or ";"); without one the whole text is taken.
void TakeCommaField(QString& text, QString& field);
void TakeSemicolonField(QString& text, QString& field);

// "12.5 kV" -> 12.5, "230V" -> 230: trailing non-digits are ignored. Throw EConvertError when
// what is left is not a number; the Try forms answer false instead.
double ParseFloatWithUnit(const QString& text);
int ParseIntWithUnit(const QString& text);
bool TryParseFloatWithUnit(const QString& text, double& value);
bool TryParseIntWithUnit(const QString& text, int& value);

// "YYYY-MM-DD HH:MM:SS"; an invalid date prints as 0001-01-01, an invalid time as 00:00:00.
QString DateTimeText(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour,
    std::uint16_t minute, std::uint16_t second);
// Three registers: year-2000 and month, day and hour, minute and second (high byte first).
QString PackedDateTimeText(std::uint16_t word1, std::uint16_t word2, std::uint16_t word3);
QString DateTimeToText(const QDateTime& value);
// Reads DateTimeText's format back; never fails, invalid parts fall back as DateTimeText prints them.
QDateTime ParseDateTimeText(const QString& text);

// The printable ASCII characters of a text a meter sent (' ' to '~'), the others left out.
QString PrintableText(const QString& text);

// "01 03 10 " : two upper-case hex digits and a blank per byte.
QString BytesToHexText(const QByteArray& data);

// Trim blanks, then delete the characters that the name may not hold.
QString CleanDeviceMemo(const QString& text);
QString CleanFileName(const QString& text);
QString CleanConnectionName(const QString& text);
QString CleanHostText(const QString& text);
QString CleanCategoryName(const QString& text);

// 1 "A", 26 "Z", 27 "AA", 703 "AAA"; empty for 0 and below.
QString ColumnLetters(int column);

QString DegreeSign();
QString DegreeCelsiusSign();
QString DegreeFahrenheitSign();
