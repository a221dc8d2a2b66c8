/*
 * Runs the shared builder and file checks over three Ferix 600 builders, then pins single refusals
 * and how a settings file keeps units and reads a decimal comma. Ferix600Cases holds one set of
 * fields and one list of built requests. The TBuilderCase objects it hands out carry lambdas that
 * reset, change, build, write and read that same set. Cases made from one object therefore share
 * state and must run one after another, and the object has to outlive them.
 */
#include "SettingsDomainFixture.h"
#include "glbFerix600.h"
#include "glbFerix600DataLog.h"
#include "glbFerix600Settings.h"
#include "glbFerix600Writes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// ---- Ferix 600 ----

struct Ferix600Cases {
    // The setters hold references to the members of this object, so it is assigned over and never
    // replaced while a case is in use.
    TFerix600Fields Fields;
    // Holds the requests of the last build. Each case points at it, so after a refusal it must be
    // empty and not still hold the requests of an earlier build.
    QStringList Built;

    // The baseline for each check. All of it must build in both groups, because a check changes
    // one field and expects the refusal to name that field; a second bad value could be refused
    // first.
    static TFerix600Fields Valid()
    {
        TFerix600Fields f;
        f.Password = "0";
        f.Address = "5";
        f.Baudrate = "9600";
        // The list holds pointers, so the assignment reaches the members of f and not copies of
        // them. One value serves them all because it has to lie inside each of their domains.
        for (QString* text : { &f.Imax, &f.AlarmDelay, &f.VSensorInput, &f.IMaxInput, &f.IDividerOutput, &f.VMaxInput,
                 &f.RO1AlarmDelay, &f.RO2AlarmDelay, &f.RO1DOPulseWidth, &f.RO1DOPulseConst, &f.RO2DOPulseWidth,
                 &f.RO2DOPulseConst, &f.LoggingInterval })
            *text = "100";
        // Inside the ranges of both groups.
        f.RO1MomentaryOnTime = f.RO2MomentaryOnTime = "500";
        f.BacklightTime = "5";
        f.VSensorOutput = "5";
        f.Umax = "12 mV";
        f.AO1LowLimit = f.AO1HighLimit = f.AO2LowLimit = f.AO2HighLimit = "50";
        // The set points apply: their kinds are voltage.
        f.AlarmItems = f.RO1AlarmVar = f.RO2AlarmVar = 1;
        f.AlarmSetpoint = f.RO1AlarmSetpoint = f.RO2AlarmSetpoint = "230.5";
        f.LowLimit = "0";
        f.HighLimit = "500";
        // Dates are day counts in a double: 36525 is 1999-12-31, so 45000 is 2023-03-15, inside
        // the century the meter can hold.
        f.LogStartDate = f.LogEndDate = 45000;
        f.LoggingDestSet = LogChannelEntry(LogChannelRegister(0));
        return f;
    }
    // Copies the values into the existing object, which keeps the references in the setters valid.
    void Reset() { Fields = Valid(); }
    // The setter keeps a reference to the field, so the field must live as long as the setter
    // does.
    static std::function<void(const QString&)> Text(QString& field)
    {
        return [&field](const QString& v) { field = v; };
    }
    // A text that is no whole number, such as "1.5", becomes 0 and so looks like the first item.
    // The two values OutsideValues gives for a list are whole numbers and arrive unchanged.
    static std::function<void(const QString&)> Index(int& field)
    {
        return [&field](const QString& v) { field = v.toInt(); };
    }
    static std::function<void(const QString&)> Number(double& field)
    {
        return [&field](const QString& v) { field = v.toDouble(); };
    }
    // Every field by its key, as a test sets it.
    std::map<QString, std::function<void(const QString&)>> Setters()
    {
        // The setters bind to Fields itself, so one made before a Reset still changes what the
        // builder reads after it.
        TFerix600Fields& f = Fields;
        std::map<QString, std::function<void(const QString&)>> set {
            { "Password", Text(f.Password) },
            { "Address", Text(f.Address) },
            { "Baudrate", Text(f.Baudrate) },
            { "Imax", Text(f.Imax) },
            { "Umax", Text(f.Umax) },
            { "VSensorInput", Text(f.VSensorInput) },
            { "VSensorOutput", Text(f.VSensorOutput) },
            { "AOObject", Index(f.AOObject) },
            { "BacklightTime", Text(f.BacklightTime) },
            { "AlarmItems", Index(f.AlarmItems) },
            { "AlarmOperator", Index(f.AlarmOperator) },
            { "AlarmDelay", Text(f.AlarmDelay) },
            { "AlarmOutput", Index(f.AlarmOutput) },
            { "AlarmSetpoint", Text(f.AlarmSetpoint) },
            { "LowLimit", Text(f.LowLimit) },
            { "HighLimit", Text(f.HighLimit) },
            { "Parity", Index(f.Parity) },
            { "IMaxInput", Text(f.IMaxInput) },
            { "IDividerOutput", Text(f.IDividerOutput) },
            { "ISensorType", Index(f.ISensorType) },
            { "VMaxInput", Text(f.VMaxInput) },
            { "VSensorType", Index(f.VSensorType) },
            { "DI1Type", Index(f.DI1Type) },
            { "DI2Type", Index(f.DI2Type) },
            { "AIType", Index(f.AIType) },
            { "LoggingMode", Index(f.LoggingMode) },
            { "LoggingInterval", Text(f.LoggingInterval) },
            { "LogStartTime.Date", Number(f.LogStartDate) },
            { "LogStartTime.Time", Number(f.LogStartTime) },
            { "LogEndTime.Date", Number(f.LogEndDate) },
            { "LogEndTime.Time", Number(f.LogEndTime) },
            { "LogScheduling.Time", Number(f.LogSchedulingTime) },
            // A channel by its register: the entry the page's list holds for it.
            { "LoggingDestSet",
                [&f](const QString& v) {
                    bool ok = false;
                    const int reg = v.toInt(&ok);
                    // The number is decimal and the entry begins with hex: "16" becomes "0010:
                    // CHANNEL". A negative number or a text that is no number is put in front as
                    // it stands, so "-1" becomes "-1: Channel" and the builder has to refuse it.
                    f.LoggingDestSet = ok && reg >= 0
                        ? QStringLiteral("%1: Channel").arg(reg, 4, 16, QLatin1Char('0')).toUpper()
                        : v + QStringLiteral(": Channel");
                } },
        };
        for (int n : { 1, 2 }) {
            const bool one = n == 1;
            // Makes the file key from the number and the name: 2 and "Output" give "RO2Output".
            const auto key = [n](const char* name) { return QStringLiteral("RO%1%2").arg(n).arg(QLatin1String(name)); };
            // Both arms are fields of the same type, so the conditional yields the field itself
            // and the setter can bind to it.
            set[key("Output")] = Index(one ? f.RO1Output : f.RO2Output);
            set[key("MomentaryOnTime")] = Text(one ? f.RO1MomentaryOnTime : f.RO2MomentaryOnTime);
            set[key("AlarmVar")] = Index(one ? f.RO1AlarmVar : f.RO2AlarmVar);
            set[key("AlarmOperator")] = Index(one ? f.RO1AlarmOperator : f.RO2AlarmOperator);
            set[key("AlarmDelay")] = Text(one ? f.RO1AlarmDelay : f.RO2AlarmDelay);
            set[key("AlarmSetpoint")] = Text(one ? f.RO1AlarmSetpoint : f.RO2AlarmSetpoint);
            set[key("OutputObject")] = Index(one ? f.RO1OutputObject : f.RO2OutputObject);
            set[key("DOPulseWidth")] = Text(one ? f.RO1DOPulseWidth : f.RO2DOPulseWidth);
            set[key("DOPulseConst")] = Text(one ? f.RO1DOPulseConst : f.RO2DOPulseConst);
            const auto ao = [n](const char* name) { return QStringLiteral("AO%1%2").arg(n).arg(QLatin1String(name)); };
            set[ao("Channel")] = Index(one ? f.AO1Channel : f.AO2Channel);
            set[ao("LLOpt")] = Index(one ? f.AO1LLOpt : f.AO2LLOpt);
            set[ao("LowLimit")] = Text(one ? f.AO1LowLimit : f.AO2LowLimit);
            set[ao("HLOpt")] = Index(one ? f.AO1HLOpt : f.AO2HLOpt);
            set[ao("HighLimit")] = Text(one ? f.AO1HighLimit : f.AO2HighLimit);
        }
        return set;
    }
    // The builder's requests, or its refusal; an invalid address has its own prompt, named by the page too.
    template <class F> QString Run(F build)
    {
        // Cleared before the build, so a builder that throws leaves no requests behind, which
        // CheckBuilder verifies after each refusal.
        Built.clear();
        try {
            const TFerix600Write w = build();
            // This refusal comes as a flag and not as an exception. The text starts with
            // "Address:" because CheckBuilder looks for the field's caption in front, and
            // returning here leaves Built empty.
            if (w.InvalidAddress)
                return QStringLiteral("Address: Invalid device address");
            Built = w.Requests;
        } catch (const ESettingsFieldError& e) {
            return QString::fromStdString(e.what());
        }
        return {};
    }
    // Binds one builder to the shared fields. The group picks the section that is written, read
    // and edited in the file. FileText and TriedEntries keep their empty defaults, so each field
    // is tried and its value goes into the file unchanged.
    TBuilderCase Case(const char* name, int group, const QList<TKeyedDomain>& fields, std::function<QString()> build)
    {
        return { name, fields, [this] { Reset(); }, Setters(), std::move(build), &Built,
            [this, group](IniFile& ini) { WriteFerix600Settings(ini, group, Fields); },
            [this, group](const IniFile& ini) { ReadFerix600Settings(ini, group, Fields); },
            QString::fromLatin1(Ferix600Section(group)) };
    }
    // The password argument is read from Fields at each build, so a value placed by the Password
    // setter reaches the builder in both of its arguments.
    TBuilderCase General620()
    {
        return Case("Ferix 620 General", 0, Ferix620Domains().All(),
            [this] { return Run([this] { return BuildDcGeneralSettings(Fields, Fields.Password); }); });
    }
    TBuilderCase General640()
    {
        // From firmware 2.20 every block of the page is sent.
        return Case("Ferix 640 General", 1, Ferix640Domains().All(), [this] {
            return Run([this] { return BuildDcGeneralSettings640(Fields, Fields.Password, QStringLiteral("2.20")); });
        });
    }
    // This builder returns a single block and has no address flag, so Run does not fit. The lambda
    // keeps the same contract itself: Built is cleared first, and the result is the refusal or an
    // empty text.
    TBuilderCase DataLog()
    {
        return Case("Ferix 640 Data Log", 1, Ferix600DataLogDomains().All(), [this] {
            Built.clear();
            try {
                Built = QStringList { BuildDataLogBlock(Fields) };
            } catch (const ESettingsFieldError& e) {
                return QString::fromStdString(e.what());
            }
            return QString();
        });
    }
};

// The address is the device's own and never taken from a file, so a file's address is not checked.
TBuilderCase WithoutAddress(TBuilderCase c)
{
    // CheckFile walks Fields alone, so dropping the row is enough and its setter may stay in Set.
    // The case came by value, so the caller's own still has the address.
    c.Fields.removeIf([](const TKeyedDomain& k) { return k.Key == QLatin1String("Address"); });
    return c;
}

TEST(SettingsDomains, Ferix600BuildersRefuseEveryFieldOutsideItsDomain)
{
    Ferix600Cases q;
    // The elements of the braced list are const, while the checks take a case they may change,
    // hence the copy. CheckBuilder runs on the full case, with the address, before the file check
    // drops it.
    for (TBuilderCase c : { q.General620(), q.General640(), q.DataLog() }) {
        CheckBuilder(c);
        TBuilderCase file = WithoutAddress(c);
        CheckFile(file);
    }
}

TEST(SettingsDomains, Ferix600FaultsStayMended)
{
    Ferix600Cases q;
    struct Case {
        const char* Name;
        std::function<void(TFerix600Fields&)> Set;
        bool Group640;
        // Compared as the start of the message, so an entry that ends at the colon pins only the
        // field that is named.
        const char* Refusal;
    };
    const Case cases[] = {
        // Once sent as 38400 to a meter whose list ends at 19200.
        { "a baud rate of the other group", [](TFerix600Fields& f) { f.Baudrate = "38400"; }, false,
            "Baud Rate: '38400' is not an item of the list" },
        // A whole-number field takes no fraction.
        { "a fraction", [](TFerix600Fields& f) { f.Imax = "12.7"; }, false,
            "Input I-max: '12.7' is not a whole number" },
        // (One its register holds is the meter's own and goes back as it came.)
        { "a relay mode past its register", [](TFerix600Fields& f) { f.RO2Output = 65536; }, false,
            "RO2 Output Mode:" },
        { "a set point no float holds", [](TFerix600Fields& f) { f.RO1AlarmSetpoint = "1e39"; }, true,
            "RO1 Setpoint:" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Without this the bad value of the row before would still stand and could be refused in
        // place of this one.
        q.Reset();
        c.Set(q.Fields);
        const QString refusal = c.Group640
            ? q.Run([&q] { return BuildDcGeneralSettings640(q.Fields, q.Fields.Password, QStringLiteral("2.20")); })
            : q.Run([&q] { return BuildDcGeneralSettings(q.Fields, q.Fields.Password); });
        EXPECT_TRUE(refusal.startsWith(QLatin1String(c.Refusal))) << refusal.toStdString();
        EXPECT_TRUE(q.Built.isEmpty());
    }

    // A channel the log does not have was once sent as the register 0xFFFF; a year outside the
    // meter's century was folded into it (1999 sent as 2099).
    q.Reset();
    // The text has the form of a list entry, so a check of the form alone would let it pass.
    q.Fields.LoggingDestSet = "02FF: Nothing";
    EXPECT_THROW(BuildDataLogBlock(q.Fields), ESettingsFieldError);
    q.Reset();
    q.Fields.LogStartDate = 36525; // 1999-12-31
    try {
        BuildDataLogBlock(q.Fields);
        // Reached only when the builder returns, as a refusal jumps straight to the handler.
        ADD_FAILURE() << "1999 was taken";
    } catch (const ESettingsFieldError& e) {
        EXPECT_EQ(
            QString::fromStdString(e.what()), "Start Time (date): '1999-12-31' does not fit the meter's register");
    }
}

TEST(SettingsDomains, Ferix600FileKeepsUnitsAndCommasItWasWrittenWith)
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("f.pmt")));
    TFerix600Fields f = Ferix600Cases::Valid();
    // Both groups go into one file, each in its own section, so the second write leaves the first
    // group's values in place.
    WriteFerix600Settings(ini, 0, f);
    WriteFerix600Settings(ini, 1, f);
    // What a meter's read leaves in a file, and a float in the regional form.
    ini.WriteString("TD580", "Umax", "100 mV");
    ini.WriteString("Ferix 640", "LogStartTime.Time", "0,5");
    TFerix600Fields read;
    // Stops the test when the read fails, since the comparison after it would then only see
    // default values.
    ASSERT_TRUE(ReadFerix600Settings(ini, 0, read));
    EXPECT_EQ(read.Umax, "100 mV");
    ASSERT_TRUE(ReadFerix600Settings(ini, 1, read));
    // An exact comparison is sound here because 0.5 has an exact binary form.
    EXPECT_EQ(read.LogStartTime, 0.5);
}

} // namespace
