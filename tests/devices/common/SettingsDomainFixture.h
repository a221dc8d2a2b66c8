#pragma once

#include "IniFile.h"
#include "glbNetModule.h"
#include "glbSettingsField.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>

// Every write builder against the domains of its fields: the first value outside each side of a
// domain is refused naming the field, nothing is built, and the same value in a settings file is
// refused naming the key and the value. The values come from the domain tables themselves, and the
// fields a builder takes are recorded as it runs, so a field added to a builder without a domain
// and a row in its family's case fails.

// What to put in a field to leave its domain: item indexes, numbers, a fraction for a whole number,
// a value between two steps; for a text one character too many, and a character on either side of
// the characters the meter takes.
QStringList OutsideValues(const TFieldDomain& d);
// Both ends of a domain, which must be taken.
QStringList InsideValues(const TFieldDomain& d);

// One builder of a family: its fields by key, how a test sets each, and how it builds.
struct TBuilderCase {
    const char* Name;
    QList<TKeyedDomain> Fields;
    std::function<void()> Reset; // settings that build
    std::map<QString, std::function<void(const QString&)>> Set;
    std::function<QString()> Build; // the refusal, or empty with the requests in Built
    QStringList* Built;
    // The settings file: write the settings, read them back (throws for a refused value).
    std::function<void(IniFile&)> WriteFile;
    std::function<void(const IniFile&)> ReadFile;
    QString FileSection;
    // The file's text of a field's value where the two differ (an address part inside its address).
    std::function<QString(const QString& key, const QString& value)> FileText = {};
    // The entries whose parts are tried one by one (all when empty): the first and last of a run
    // of like entries stand for the rest, which the builder still takes through their domains.
    QStringList TriedEntries = {};
};

// IP settings by hand that every builder of the block takes.
void FillNetModuleSettings(TNetModuleSettings& n);
// An address whose first part is `part`, the other three inside their domain: the rows of the
// network modules' IP blocks.
QString AddressWithFirstPart(const QString& part);
// The same as its builder's setter and its file's text for every address key of `c`.
void SetAddressesByFirstPart(TBuilderCase& c, const std::map<QString, QString*>& addresses);

// Setters for the parts of the entries among `rows` (keys "TimeZone1#Month"): each puts its value
// in its part of an entry whose other parts are at the high end of their domains ("12-31 14",
// "23:59 03", a week schedule, a holiday-code date "12/31/2099"), in the text `field(key)`.
void AddEntrySetters(std::map<QString, std::function<void(const QString&)>>& set, const QList<TKeyedDomain>& rows,
    const std::function<QString&(const QString& key)>& field);

// Setters for the parts of the billing time "DD HH:MM:SS" (keys "BalanceTime#Day", ...) in `field`,
// the other parts at the high ends of their rows.
void AddBillingTimeSetters(std::map<QString, std::function<void(const QString&)>>& set, QString& field);

// Each field at both ends of its domain builds; one step outside either end is refused naming the
// field's caption and nothing is built; the builder takes no field without a domain.
void CheckBuilder(TBuilderCase& c);
// Each field one step outside its domain in the settings file is refused naming key and value, and
// nothing of the file is taken. An entry's part goes into the file as the entry its setter makes,
// under the entry's own key.
void CheckFile(TBuilderCase& c);
