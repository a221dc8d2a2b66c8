#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include "glbFlagWord.h"

#include <functional>
#include <variant>

class IniFile;
struct TKeyedDomain;

// A device-settings file as every family keeps it: a table of rows (section, key, field, rule) in
// the file's order, which one writer, one reader and one checker walk. A family gives its table;
// how a value is written, read back and checked follows from the field's kind and the row's rule.

// A date-time kept as a day count from 1899-12-30 (the fraction the time of day), stored in the
// file as its date ("yyyy-mm-dd", read as 2000-01-01 when missing) or as its time ("hh:nn:ss").
struct TDayCountDate {
    double* Value;
};
struct TDayCountTime {
    double* Value;
};

enum class TSettingsKeyRule {
    Plain,
    // Written, never read: the address (an import keeps the address the device is polled at).
    NotRead,
    // Written empty, never read: the device password stays out of the file.
    NeverStored,
    // Written empty; read only from a file that holds one (a password typed into the file).
    OnlyIfGiven,
    // A module password: written as two hex digits a character behind "`", read in that form or
    // plain as typed into the file.
    Scrambled,
    // A number text: written with "." whatever the regional separator, read in either form.
    Decimal,
    // A module's address text: padded in front with blanks to 15 characters when read (the file's
    // loader drops them; the masked edits want them).
    PaddedAddress,
    // A float (a ratio) read as 1 when the file leaves it empty or it does not read.
    Ratio,
    // A float day count read as 2000-01-01 (the meter's "no date") when the file leaves it empty.
    NoDate,
};

// How a float field is written: the program's general form (fixed digits down to 0.00001, "E"
// before an exponent) or the 15 significant digits of the short form ("1e-06", "1e+20").
enum class TSettingsFloatForm { General, Short };

// Where a key's value comes from: the meter (read by a settings page), or the program itself (the
// names, categories and ratios the user gives the meter's inputs).
enum class TSettingsKeySource { Meter, Program };

struct TSettingsFileKey {
    QString Section;
    QString Key;
    // A check box with a register of its own (TFlagWord) is written as its word and read as any
    // word 0~65535, so a file of 0 and 1 reads as before.
    std::variant<QString*, int*, bool*, double*, QDate*, QTime*, TDayCountDate, TDayCountTime, TFlagWord*> Field;
    TSettingsKeyRule Rule = TSettingsKeyRule::Plain;
    TSettingsFloatForm Float = TSettingsFloatForm::General;
    TSettingsKeySource Source = TSettingsKeySource::Meter;
    // The settings page whose reads bring the value, as its tree path ("Power Meter > General");
    // empty where no one page is named.
    QString Page;
};
using TSettingsFileKeys = QList<TSettingsFileKey>;

// Builds a table: each Add is one key of the section in force.
class TSettingsFileKeyTable {
public:
    explicit TSettingsFileKeyTable(TSettingsFileKeys& keys, TSettingsFloatForm floatForm = TSettingsFloatForm::General)
        : Keys(keys)
        , FloatForm(floatForm)
    {
    }
    // The keys that follow are of `section`, from `source`, with no page named.
    void Section(const QString& section, TSettingsKeySource source = TSettingsKeySource::Meter)
    {
        Current = section;
        Source = source;
        CurrentPage.clear();
    }
    // The keys that follow are read by the settings page at tree path `path`.
    void Page(const QString& path) { CurrentPage = path; }
    template <class T> void Add(const QString& key, T field, TSettingsKeyRule rule = TSettingsKeyRule::Plain)
    {
        Keys.append({ Current, key, field, rule, FloatForm, Source, CurrentPage });
    }
    template <class T> void Add(const char* key, T field, TSettingsKeyRule rule = TSettingsKeyRule::Plain)
    {
        Add(QString::fromLatin1(key), field, rule);
    }

private:
    TSettingsFileKeys& Keys;
    TSettingsFloatForm FloatForm;
    QString Current;
    TSettingsKeySource Source = TSettingsKeySource::Meter;
    QString CurrentPage;
};

// Writes every key into `ini`, keeping what else the file holds; the fields are only read. While a
// TSettingsFileKeysLeftOut lives, the keys it holds back are not written: `ini` keeps what it held.
void WriteSettingsFileKeys(IniFile& ini, const TSettingsFileKeys& keys);

// Keys an export must not write (a moved device's settings pages, not yet read from the meter now
// at its address): while one lives, WriteSettingsFileKeys writes none of the keys `held` names and
// notes the page of each ("" for a key of no named page). One at a time, on the main thread.
class TSettingsFileKeysLeftOut {
public:
    explicit TSettingsFileKeysLeftOut(std::function<bool(const TSettingsFileKey&)> held);
    ~TSettingsFileKeysLeftOut();
    TSettingsFileKeysLeftOut(const TSettingsFileKeysLeftOut&) = delete;
    TSettingsFileKeysLeftOut& operator=(const TSettingsFileKeysLeftOut&) = delete;

    // The one in force, or null.
    static TSettingsFileKeysLeftOut* Active();
    // True when `key` is held back (and its page noted).
    bool HoldsBack(const TSettingsFileKey& key);
    // The pages of the keys held back so far, in the order met.
    QStringList Pages;

private:
    std::function<bool(const TSettingsFileKey&)> Held;
    TSettingsFileKeysLeftOut* Outer;
};
// Every key the reader takes that holds a flag, a number, a float, a date or a time must read as
// what it is, or ESettingsFieldError names the key and the value (none is read as its default).
// A key the file lacks or leaves empty takes its default.
void CheckSettingsFileKeys(const IniFile& ini, const TSettingsFileKeys& keys);
// Every key the reader takes checked against its field's domain in `domains` (keys without one
// are left to their builders), before anything of the file is taken. Module addresses are checked
// by their own parts.
void CheckSettingsFileKeyDomains(const IniFile& ini, const TSettingsFileKeys& keys, const QList<TKeyedDomain>& domains);
// Reads every key but those never read: an empty or unreadable value takes its kind's default
// (empty, false, 0, 0.0, 2000-01-01, 00:00) or its rule's. A key the file does not hold leaves its
// field as it is (what the device holds is never replaced by a default nobody chose); while a
// TSettingsFileKeysMissing lives, such keys are noted.
void ReadSettingsFileKeys(const IniFile& ini, const TSettingsFileKeys& keys);

// While one lives on a thread, every key ReadSettingsFileKeys finds missing from its file is noted
// (its field left as it was), so that an import can say which, rather than "successfully".
class TSettingsFileKeysMissing {
public:
    TSettingsFileKeysMissing();
    ~TSettingsFileKeysMissing();
    TSettingsFileKeysMissing(const TSettingsFileKeysMissing&) = delete;
    TSettingsFileKeysMissing& operator=(const TSettingsFileKeysMissing&) = delete;
    // The keys, each once, in the order read.
    QStringList Keys;
    // Of those the meter holds (no password, none of the program's own): the pages that read them,
    // each once ("" for a key of no named page).
    QStringList MeterPages;
    bool MeterKeys = false;

private:
    TSettingsFileKeysMissing* Outer;
};
// What an import that loaded a file says: "successfully" only when the file held every key; else
// which keys it lacked (the first ones, and how many more) and that they were left as they are.
QString SettingsLoadedText(const QStringList& missingKeys);
// The keys as a message names them: the first ones, and how many more.
QString SettingsKeysNamed(const QStringList& keys);

// While one lives on a thread, the section and key of every row ReadSettingsFileKeys reads are
// recorded, and whether its field is a whole number (as every list's item is held): tests walk a
// family's whole key kit from what its import reads.
class TSettingsFileKeyProbe {
public:
    TSettingsFileKeyProbe();
    ~TSettingsFileKeyProbe();
    TSettingsFileKeyProbe(const TSettingsFileKeyProbe&) = delete;
    TSettingsFileKeyProbe& operator=(const TSettingsFileKeyProbe&) = delete;
    struct TReadKey {
        QString Section;
        QString Key;
        bool Integer = false;
    };
    QList<TReadKey> Read;

private:
    TSettingsFileKeyProbe* Outer;
};

// The scrambled form of a module password (no more than out of plain sight): two upper-case hex
// digits a character; only characters up to U+00FF come back as they went in.
QString ScrambleSettingText(const QString& text);
QString UnscrambleSettingText(const QString& text);
// A password as the file holds it: scrambled behind "`", or plain as typed into the file.
QString ReadScrambledSetting(const QString& stored);

// Day counts since 1899-12-30 in the settings file's date and time forms.
QString SettingsFileDayCountDateText(double value);
QString SettingsFileDayCountTimeText(double value);
bool ParseSettingsFileDayCountDate(const QString& text, double& value);
bool ParseSettingsFileDayCountTime(const QString& text, double& value);
