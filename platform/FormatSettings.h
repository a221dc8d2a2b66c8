#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The regional formats the program formats and reads numbers and dates with.
//
// Date and time formats are Delphi-style format strings, because that is how the rest of the
// program states them ("yyyymmdd", "hh:nn:ss"):
//   d dd         day (dd zero-padded); ddd dddd short and long day name;
//   ddddd        ShortDateFormat; dddddd LongDateFormat
//   m mm         month; mmm mmmm short and long month name; m/mm directly after an hour means minutes
//   yy yyyy      year, two or four digits
//   h hh         hour (12-hour when the format holds am/pm, a/p or ampm)
//   n nn         minute;  s ss  second;  z zzz  millisecond
//   t tt         ShortTimeFormat, LongTimeFormat;  c  ShortDateFormat and, unless midnight, LongTimeFormat
//   am/pm a/p ampm   the half of the day ("ampm" uses AmText/PmText)
//   /            DateSeparator;  :  TimeSeparator;  '...' and "..." literal text
// Any other character is copied as it is.
//
// The current settings come from the system locale at first use (the "C" locale gives the neutral
// "yyyy-mm-dd", "hh:nn:ss" and "."); tests replace them with FormatSettingsOverride.
// Used on the main thread only.
class FormatSettings {
public:
    QChar DecimalSeparator = '.';
    QChar DateSeparator = '-';
    QChar TimeSeparator = ':';
    QString ShortDateFormat = "yyyy/mm/dd";
    QString LongDateFormat = "yyyy/mm/dd";
    QString ShortTimeFormat = "hh:nn";
    QString LongTimeFormat = "hh:nn:ss";
    QString AmText = "AM";
    QString PmText = "PM";
    QStringList ShortMonthNames; // 12 names, January first
    QStringList LongMonthNames;
    QStringList ShortDayNames; // 7 names, Sunday first
    QStringList LongDayNames;

    // The neutral settings above, with English names.
    FormatSettings();
    // The settings of a locale (Qt's formats turned into the format strings above).
    static FormatSettings FromLocale(const class QLocale& locale);

    // The settings in force; the system locale's until something replaces them.
    static const FormatSettings& Current();
    static void SetCurrent(const FormatSettings& settings);

    // Shortest general form with at most 15 significant digits and no thousands separator;
    // scientific ("1.5E20", "9E-6") only beyond 15 integer digits or below 0.00001; "NAN", "INF", "-INF".
    QString FloatToStr(double value) const;
    // Fixed decimals like "%.3f"; a value exactly halfway is rounded away from zero.
    QString FormatFixed(double value, int decimals) const;
    // Reads an optional sign, digits with the decimal separator or ".", and an optional exponent;
    // blanks around it are allowed, anything else makes it fail.
    bool TryStrToFloat(const QString& text, double& value) const;
    double StrToFloatDef(const QString& text, double defaultValue) const;

    QString FormatDateTime(const QString& format, const QDateTime& value) const;
    QString DateToStr(const QDate& date) const;
    QString TimeToStr(const QTime& time) const;
    // Short date, a blank and long time; at exactly midnight the date alone.
    QString DateTimeToStr(const QDateTime& value) const;
    // Read by the given format; fields may lose their leading zeros, one- or two-digit years
    // fall in 1950..2049, and a time may stop after its minutes.
    bool TryParseDateTime(const QString& format, const QString& text, QDateTime& value) const;
    bool TryStrToDate(const QString& text, QDate& date) const;
    bool TryStrToTime(const QString& text, QTime& time) const;
    // A date and time, a date alone (midnight) or a time alone (on 1899-12-30, the zero date).
    bool TryStrToDateTime(const QString& text, QDateTime& value) const;
};

// Replaces the current settings for its lifetime (tests).
class FormatSettingsOverride {
public:
    explicit FormatSettingsOverride(const FormatSettings& settings);
    ~FormatSettingsOverride();
    FormatSettingsOverride(const FormatSettingsOverride&) = delete;
    FormatSettingsOverride& operator=(const FormatSettingsOverride&) = delete;

private:
    FormatSettings Saved;
};

// The same conversions with the current settings.
inline QString FloatToStr(double value)
{
    return FormatSettings::Current().FloatToStr(value);
}
inline QString FormatFixed(double value, int decimals)
{
    return FormatSettings::Current().FormatFixed(value, decimals);
}
inline bool TryStrToFloat(const QString& text, double& value)
{
    return FormatSettings::Current().TryStrToFloat(text, value);
}
inline double StrToFloatDef(const QString& text, double defaultValue)
{
    return FormatSettings::Current().StrToFloatDef(text, defaultValue);
}
inline QString FormatDateTime(const QString& format, const QDateTime& value)
{
    return FormatSettings::Current().FormatDateTime(format, value);
}
inline QString DateToStr(const QDate& date)
{
    return FormatSettings::Current().DateToStr(date);
}
inline QString TimeToStr(const QTime& time)
{
    return FormatSettings::Current().TimeToStr(time);
}
inline QString DateTimeToStr(const QDateTime& value)
{
    return FormatSettings::Current().DateTimeToStr(value);
}
inline bool TryStrToDateTime(const QString& text, QDateTime& value)
{
    return FormatSettings::Current().TryStrToDateTime(text, value);
}
