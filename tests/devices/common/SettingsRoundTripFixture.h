#pragma once

// A meter's settings go back as they came: read from the meter through the family's logic form,
// exported, imported and sent with Send All, every register the run writes gets the word it was
// read with. The meter's settings registers hold zeros, then the meter's own "none" words, then
// random values its registers can hold (a fixed seed). Each family brings a rig
// (SettingsRoundTrip*Test.cpp): the model, the reads of every settings page, the answers Send
// All's questions take, the registers that stay as the profile has them (identification, the
// address the meter answers at), where its "none" words and its plain numbers live.

#include "DeviceExchange.h"
#include "FamilyFormFixture.h"
#include "FormatSettings.h"
#include "IniFile.h"
#include "Prompts.h"
#include "TestUtil.h"
#include "frmDevice.h"
#include "frmDeviceUI.h"
#include "glbSettingsField.h"
#include "glbSettingsFileKeys.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>

// Registers [Start, Start + Count) of the holding bank.
struct TRegisterRange {
    int Start = 0;
    int Count = 1;
    bool Holds(int r) const { return r >= Start && r < Start + Count; }
};

// Registers that hold a plain number from Min to Max (a count, a period, a day, a set point).
struct TRandomRange {
    int Start = 0;
    int Count = 1;
    std::uint16_t Min = 0;
    std::uint16_t Max = 0xFFFF;
};

// A register the meter holds with one word and the program writes back with another that the meter
// takes as the same (a Part's rule), or a register a write touches that no page reads.
struct TWordRule {
    int Register = 0;
    std::uint16_t Read = 0;
    std::uint16_t Written = 0;
};

// A value of a settings file: section, key and value.
struct TFileValue {
    const char* Section;
    const char* Key;
    const char* Value;
};

// A list field's register holding a value its list has no item for (a rate or wiring the meter has
// that the program does not offer), and the key and text its export writes for it.
struct TUnlistedValue {
    int Register;
    std::uint16_t Word;
    const char* Section;
    const char* Key;
    const char* Text;
};

enum class TRegisterFill { Zeros, NoneWords, Random, Unlisted };

inline const char* FillName(TRegisterFill fill)
{
    switch (fill) {
    case TRegisterFill::Zeros:
        return "zeros";
    case TRegisterFill::NoneWords:
        return "the meter's none words";
    case TRegisterFill::Random:
        return "random values";
    case TRegisterFill::Unlisted:
        return "values without a list item";
    }
    return "";
}

template <class Rig> class SettingsRoundTrip : public FamilyFormFixture<typename Rig::Form, typename Rig::Profile> {
    using Base = FamilyFormFixture<typename Rig::Form, typename Rig::Profile>;
    friend Rig;

protected:
    SettingsRoundTrip()
        : Base(Rig::Options())
    {
    }

    void SetUp() override
    {
        Base::SetUp();
        this->Asked->Unexpected = [](const QString& q) { ADD_FAILURE() << "unexpected question: " << q.toStdString(); };
    }

    // The form as the rig makes it: with the family's own window (its real settings pages) where a
    // test asks for it, else with the test window.
    void Create(int modelIndex, int page = 0)
    {
        if (RealWindow)
            Base::Create(modelIndex, page, Rig::WindowClass());
        else
            Base::Create(modelIndex, page);
    }

    TDeviceWindowLink* WindowLink() const
    {
        if constexpr (requires { this->Form->DeviceFrame; })
            return this->Form->DeviceFrame;
        else
            return this->Form->DeviceWindow;
    }
    TDeviceWindowParts* Parts() const { return dynamic_cast<TDeviceWindowParts*>(WindowLink()); }

    // Every settings page put on show in turn, as a user opens each and leaves it untouched: the
    // page loads the device's fields and stores them back (what its Update Device builds from).
    // Reads the pages queue are dropped, so that only the pages stand between file and fields.
    // The leaves visited.
    QStringList WalkSettingsPages()
    {
        TDeviceWindowParts* w = Parts();
        if (!w)
            return {};
        TDeviceWindowLink* window = WindowLink();
        w->PageControlIndex->setCurrentWidget(w->TabSheetParaSet);
        QList<QTreeWidgetItem*> leaves;
        for (QTreeWidgetItemIterator it(w->TreeViewSettings); *it; ++it)
            if ((*it)->childCount() == 0)
                leaves += *it;
        QStringList visited;
        for (QTreeWidgetItem* leaf : std::as_const(leaves)) {
            w->TreeViewSettings->setCurrentItem(leaf);
            QCoreApplication::processEvents();
            this->Form->CommandQueue.clear();
            this->Form->PriorityQueue.clear();
            window->LoadSettingsToPage();
            window->StoreSettingsFromPage();
            visited += leaf->text(0);
        }
        return visited;
    }

    bool RealWindow = false;
    // Send All's answers follow from what the meter answered its first reads (a window that had read
    // nothing before takes its questions from them).
    bool AnswerAfterReads = false;

    // Every holding register the settings pages read, as the meter answered them.
    QMap<int, std::uint16_t> ReadSettings()
    {
        QList<TRegisterRange> reads;
        const int hook = this->Sim.AddReadHook(SimBank::Holding, 0, 0x10000, [&reads](int, int start, int count) {
            reads.append({ start, count });
        });
        Rig::ReadSettings(*this);
        this->Sim.RemoveReadHook(hook);
        QMap<int, std::uint16_t> words;
        for (const TRegisterRange& range : reads)
            for (int r = range.Start; r < range.Start + range.Count; ++r)
                words.insert(r, this->Sim.Holding(5, r));
        return words;
    }

    bool Kept(int r) const
    {
        for (const TRegisterRange& range : Rig::Kept())
            if (range.Holds(r))
                return true;
        return false;
    }

    // The settings registers filled as `fill` says; the kept ones stay.
    void Fill(const QMap<int, std::uint16_t>& registers, TRegisterFill fill)
    {
        for (auto it = registers.cbegin(); it != registers.cend(); ++it)
            if (!Kept(it.key()))
                this->Sim.SetHolding(5, it.key(), std::uint16_t { 0 });
        if (fill == TRegisterFill::NoneWords)
            for (const TWordRule& none : Rig::NoneWords())
                this->Sim.SetHolding(5, none.Register, none.Read);
        if (fill == TRegisterFill::Unlisted)
            for (const TUnlistedValue& v : Rig::Unlisted())
                this->Sim.SetHolding(5, v.Register, v.Word);
        if (fill == TRegisterFill::Random) {
            std::mt19937 random(20261215);
            for (const TRandomRange& range : Rig::RandomValues())
                for (int r = range.Start; r < range.Start + range.Count; ++r)
                    this->Sim.SetHolding(5, r,
                        static_cast<std::uint16_t>(std::uniform_int_distribution<int>(range.Min, range.Max)(random)));
        }
    }

    // Send All through the device form, as the user's Import and Update Device ends, with the
    // answers already scripted: the writes that reached the meter, in order.
    // With `said`, what it asked and told is given there instead of being checked (the answers left
    // over go).
    QList<SimWrite> SendAll(QStringList* said = nullptr)
    {
        auto& form = *this->Form;
        QList<SimWrite> writes;
        const int hook
            = this->Sim.AddWriteHook(SimBank::Holding, 0, 0x10000, [&writes](const SimWrite& w) { writes.append(w); });
        form.CommandQueue.clear();
        TDeviceFormRef::Of(&form).SendAllSettings();
        this->Drain(2000);
        if (AnswerAfterReads)
            Rig::Answer(*this);
        // A Send All that reads the meter first sends after the last of those reads is answered.
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents();
            this->Drain(2000);
        }
        this->Sim.RemoveWriteHook(hook);
        QStringList asked;
        for (const AskedQuestion& q : this->Asked->Asked()) {
            if (!said) {
                EXPECT_NE(q.Caption, "Error") << q.Text.toStdString();
            }
            asked << q.Text;
        }
        if (said) {
            *said = asked;
            const auto unexpected = this->Asked->Unexpected;
            this->Asked.reset();
            this->Asked = std::make_unique<ScriptedPrompts>();
            this->Asked->Unexpected = unexpected;
            return writes;
        }
        EXPECT_EQ(this->Asked->Pending(), 0) << "asked: " << asked.join(QLatin1String(" | ")).toStdString();
        EXPECT_FALSE(writes.isEmpty()) << "Send All wrote nothing";
        return writes;
    }

    // Send All from the fields as they are: every word it writes is the word `read` holds for its
    // register (or one the rig names the same); the differences, one a line.
    QStringList SendAllDifferences(const QMap<int, std::uint16_t>& read, int* compared = nullptr)
    {
        if (!AnswerAfterReads)
            Rig::Answer(*this);
        const QList<SimWrite> writes = SendAll();
        QStringList differences;
        for (const SimWrite& w : std::as_const(writes)) {
            for (int k = 0; k < w.Values.size(); ++k) {
                const int r = w.Start + k;
                const std::uint16_t written = w.Values.at(k);
                const auto known = read.constFind(r);
                bool same = known != read.constEnd() && *known == written;
                for (const TWordRule& rule : Rig::SameWords())
                    same = same
                        || (rule.Register == r && rule.Written == written
                            && (known == read.constEnd() || rule.Read == *known));
                if (compared)
                    ++*compared;
                if (!same)
                    differences
                        += QStringLiteral("%1: read %2, written %3")
                               .arg(r, 4, 16, QLatin1Char('0'))
                               .arg(known == read.constEnd() ? QStringLiteral("nothing") : QString::number(*known, 16))
                               .arg(written, 0, 16);
            }
        }
        return differences;
    }

    // Read, export, import, Send All: every word written is the word read.
    void RoundTrip(TRegisterFill fill)
    {
        SCOPED_TRACE(FillName(fill));
        FormatSettingsOverride neutral { FormatSettings() };
        Fill(ReadSettings(), fill);
        const QMap<int, std::uint16_t> read = ReadSettings();
        ASSERT_FALSE(read.isEmpty());
        auto& form = *this->Form;

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("meter.pmt"));
        this->Asked->ClearAsked();
        form.ExportSettingsFile(file, false);
        ASSERT_TRUE(this->Asked->Asked().isEmpty()) << this->Asked->Asked().first().Text.toStdString();
        if (fill == TRegisterFill::Unlisted) {
            const IniFile exported(file);
            for (const TUnlistedValue& v : Rig::Unlisted())
                EXPECT_EQ(exported.ReadString(QLatin1String(v.Section), QLatin1String(v.Key), QStringLiteral("none")),
                    QLatin1String(v.Text));
        }
        ASSERT_TRUE(TDeviceFormRef::Of(&form).ImportSettingsFile(file))
            << (this->Asked->Asked().isEmpty() ? std::string() : this->Asked->Asked().last().Text.toStdString());

        int compared = 0;
        const QStringList differences = SendAllDifferences(read, &compared);
        EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString();
        std::printf("[ round trip ] %s, %s: %d registers read, %d words written\n", Rig::Name, FillName(fill),
            static_cast<int>(read.size()), compared);
    }
};

// A register-backed choice of a settings file: a key the import reads whose field's domain is a list.
struct TChoiceKey {
    QString Section;
    QString Key;
    TFieldDomain Domain;
};

// Keys the rig names as open work (pages that still store a held value as no choice, whole numbers
// no domain checks yet, tables of codes that are no register-backed choice): left out of the walk.
// Keys a rig names as no register-backed choice of its model (NoChoice: derived from other fields,
// or never sent by this model or firmware) are left out as well.
template <class Rig> bool NotYetHeldBy(const QString& key)
{
    const auto matches = [&key](const QList<const char*>& patterns) {
        for (const char* pattern : patterns)
            if (QRegularExpression(QStringLiteral("^(%1)$").arg(QLatin1String(pattern))).match(key).hasMatch())
                return true;
        return false;
    };
    if constexpr (requires { Rig::NotYetHeld(); })
        if (matches(Rig::NotYetHeld()))
            return true;
    if constexpr (requires { Rig::NoChoice(); })
        if (matches(Rig::NoChoice()))
            return true;
    return false;
}

// The file `ini` with `key` set to `value` in `section`, saved as `path`.
inline void SaveWith(const QString& from, const QString& path, const QList<std::pair<TChoiceKey, QString>>& values)
{
    IniFile ini(from);
    for (const auto& [choice, value] : values)
        ini.WriteString(choice.Section, choice.Key, value);
    ini.SetFileName(path);
    ASSERT_TRUE(ini.UpdateFile());
}

TYPED_TEST_SUITE_P(SettingsRoundTrip);

TYPED_TEST_P(SettingsRoundTrip, WhatWasReadIsWrittenBack)
{
    TypeParam::Create(*this);
    for (TRegisterFill fill : { TRegisterFill::Zeros, TRegisterFill::NoneWords, TRegisterFill::Random }) {
        this->RoundTrip(fill);
        if (this->HasFatalFailure())
            return;
    }
}

// A list value the meter holds that its list has no item for (a baud rate, a wiring, a parity, a
// user's channel) is exported as it is, taken back, and written back as the word it was.
TYPED_TEST_P(SettingsRoundTrip, AValueWithoutAListItemGoesBackAsItCame)
{
    TypeParam::Create(*this);
    this->RoundTrip(TRegisterFill::Unlisted);
}

// A flag, time, date or number in a file that does not read as one is refused by key and value:
// nothing of the file is taken (the fields write the file they were exported to again) and nothing
// is queued for the meter.
TYPED_TEST_P(SettingsRoundTrip, AnUnreadableValueIsRefusedByKeyAndValue)
{
    TypeParam::Create(*this);
    FormatSettingsOverride neutral { FormatSettings() };
    this->ReadSettings();
    auto& form = *this->Form;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("meter.pmt"));
    form.ExportSettingsFile(file, false);
    ASSERT_TRUE(this->Asked->Asked().isEmpty()) << this->Asked->Asked().first().Text.toStdString();
    for (const TFileValue& bad : TypeParam::UnreadableValues()) {
        SCOPED_TRACE(bad.Key);
        IniFile ini(file);
        ASSERT_TRUE(ini.ValueExists(QLatin1String(bad.Section), QLatin1String(bad.Key)));
        ini.WriteString(QLatin1String(bad.Section), QLatin1String(bad.Key), QLatin1String(bad.Value));
        ini.SetFileName(dir.filePath(QStringLiteral("bad.pmt")));
        ASSERT_TRUE(ini.UpdateFile());
        this->Asked->ClearAsked();
        this->Asked->Answer(PromptAnswer::Ok);
        form.CommandQueue.clear();
        EXPECT_FALSE(TDeviceFormRef::Of(&form).ImportSettingsFile(ini.FileName()));
        ASSERT_EQ(this->Asked->Asked().size(), 1);
        const QString said = this->Asked->Asked().first().Text;
        EXPECT_TRUE(said.contains(QStringLiteral("%1=%2").arg(QLatin1String(bad.Key), QLatin1String(bad.Value))))
            << said.toStdString();
        EXPECT_TRUE(form.CommandQueue.isEmpty());
    }
    const QString again = dir.filePath(QStringLiteral("again.pmt"));
    form.ExportSettingsFile(again, false);
    EXPECT_EQ(ReadFileBytes(again), ReadFileBytes(file));
}

// A file that holds none of the keys the import reads (a file of another version or model) is
// loaded without a word of success: the import names every key it lacked and leaves their
// settings as they were, so Send All writes back the meter's own words, no default.
TYPED_TEST_P(SettingsRoundTrip, AKeyTheFileLacksIsNamedAndKeepsTheMetersWord)
{
    this->RealWindow = true;
    TypeParam::Create(*this);
    FormatSettingsOverride neutral { FormatSettings() };
    this->Fill(this->ReadSettings(), TRegisterFill::Random);
    const QMap<int, std::uint16_t> read = this->ReadSettings();
    auto& form = *this->Form;
    QTemporaryDir dir;
    const QString meter = dir.filePath(QStringLiteral("meter.pmt"));
    form.ExportSettingsFile(meter, false);
    ASSERT_TRUE(this->Asked->Asked().isEmpty()) << this->Asked->Asked().first().Text.toStdString();
    QStringList readKeys;
    IniFile lacking(meter);
    {
        TSettingsFileKeyProbe keys;
        QStringList missing;
        ASSERT_TRUE(TDeviceFormRef::Of(&form).ImportSettingsFile(meter, &missing));
        // The device's own file holds every key.
        EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(SettingsLoadedText(missing), QStringLiteral("Load the device settings successfully."));
        for (const TSettingsFileKeyProbe::TReadKey& k : std::as_const(keys.Read)) {
            // An empty one (a password the file keeps out) has nothing to lose.
            if (lacking.ReadString(k.Section, k.Key, QString()).isEmpty())
                continue;
            // A section stays, with the keys no import reads.
            lacking.DeleteKey(k.Section, k.Key);
            lacking.WriteString(k.Section, QStringLiteral("NoSuchKey"), QStringLiteral("1"));
            if (!readKeys.contains(k.Key))
                readKeys << k.Key;
        }
    }
    ASSERT_FALSE(readKeys.isEmpty());
    lacking.SetFileName(dir.filePath(QStringLiteral("lacking.pmt")));
    ASSERT_TRUE(lacking.UpdateFile());
    QStringList missing;
    ASSERT_TRUE(TDeviceFormRef::Of(&form).ImportSettingsFile(lacking.FileName(), &missing))
        << (this->Asked->Asked().isEmpty() ? std::string() : this->Asked->Asked().last().Text.toStdString());
    QStringList unnamed;
    for (const QString& key : std::as_const(readKeys))
        if (!missing.contains(key))
            unnamed << key;
    EXPECT_TRUE(unnamed.isEmpty()) << "not named: " << unnamed.join(QLatin1Char(' ')).toStdString();
    const QString said = SettingsLoadedText(missing);
    EXPECT_FALSE(said.contains(QStringLiteral("successfully"))) << said.toStdString();
    EXPECT_TRUE(said.contains(missing.first())) << said.toStdString();
    const QStringList differences = this->SendAllDifferences(read);
    EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString();
    std::printf("[ lacking keys ] %s: %d keys left out, %d named\n", TypeParam::Name, static_cast<int>(readKeys.size()),
        static_cast<int>(missing.size()));
}

// A window whose settings pages never read the meter (just opened) takes a file that lacks every
// second key: its Send All writes what the same file sends from a window that had read the meter,
// the meter's word for each key the file lacks and the file's for the rest, never a starting value.
// The file holds the rig's random values (zeros where it has none); the meter, its profile's.
TYPED_TEST_P(SettingsRoundTrip, AFreshWindowSendsTheMetersWordForAKeyTheFileLacks)
{
    this->RealWindow = true;
    TypeParam::Create(*this);
    FormatSettingsOverride neutral { FormatSettings() };
    auto& sim = this->Sim;
    // The file holds random values, every second key the import reads left out.
    this->Fill(this->ReadSettings(), TRegisterFill::Random);
    this->ReadSettings();
    QTemporaryDir dir;
    const QString meter = dir.filePath(QStringLiteral("meter.pmt"));
    this->Form->ExportSettingsFile(meter, false);
    ASSERT_TRUE(this->Asked->Asked().isEmpty()) << this->Asked->Asked().first().Text.toStdString();
    IniFile lacking(meter);
    QStringList left;
    QList<TSettingsFileKeyProbe::TReadKey> readKeys;
    {
        TSettingsFileKeyProbe keys;
        ASSERT_TRUE(TDeviceFormRef::Of(this->Form.get()).ImportSettingsFile(meter));
        readKeys = keys.Read;
        bool drop = true;
        for (const TSettingsFileKeyProbe::TReadKey& k : std::as_const(keys.Read)) {
            if (lacking.ReadString(k.Section, k.Key, QString()).isEmpty() || !lacking.ValueExists(k.Section, k.Key))
                continue;
            if (drop) {
                lacking.DeleteKey(k.Section, k.Key);
                left << k.Key;
            }
            drop = !drop;
        }
    }
    ASSERT_FALSE(left.isEmpty());
    lacking.SetFileName(dir.filePath(QStringLiteral("lacking.pmt")));
    ASSERT_TRUE(lacking.UpdateFile());
    // The meter then holds other words (its profile's), which a window that read them has.
    this->LoadMeter();
    const QMap<int, std::uint16_t> meterWords = this->ReadSettings();
    const auto restoreMeter = [&] {
        for (auto it = meterWords.cbegin(); it != meterWords.cend(); ++it)
            sim.SetHolding(5, it.key(), it.value());
    };
    const auto writtenWords = [](const QList<SimWrite>& writes) {
        QMap<int, std::uint16_t> words;
        for (const SimWrite& w : writes)
            for (int k = 0; k < w.Values.size(); ++k)
                words.insert(w.Start + k, w.Values.at(k));
        return words;
    };
    ASSERT_TRUE(TDeviceFormRef::Of(this->Form.get()).ImportSettingsFile(lacking.FileName()));
    this->Asked->ClearAsked();

    // The same file in a window just opened on the same meter.
    std::unique_ptr<typename TypeParam::Form> reference = std::move(this->Form);
    TypeParam::Create(*this);
    restoreMeter();
    QStringList missing;
    ASSERT_TRUE(TDeviceFormRef::Of(this->Form.get()).ImportSettingsFile(lacking.FileName(), &missing));
    for (const QString& key : std::as_const(left))
        EXPECT_TRUE(missing.contains(key)) << key.toStdString() << " not named";
    this->Asked->ClearAsked();
    // Its questions are the ones the window that had read the meter is asked. A mix of the file's
    // and the meter's values may be refused (a set point for another range): then both refuse it.
    const auto unexpected = this->Asked->Unexpected;
    this->Asked->Unexpected = [](const QString&) {};
    std::swap(this->Form, reference);
    TypeParam::Answer(*this);
    std::swap(this->Form, reference);
    QStringList freshSaid;
    const QMap<int, std::uint16_t> fresh = writtenWords(this->SendAll(&freshSaid));

    // What the window that had read the meter sends to it.
    restoreMeter();
    std::swap(this->Form, reference);
    this->Asked->Unexpected = [](const QString&) {};
    TypeParam::Answer(*this);
    QStringList expectedSaid;
    const QMap<int, std::uint16_t> expected = writtenWords(this->SendAll(&expectedSaid));
    this->Asked->Unexpected = unexpected;
    reference.reset();
    EXPECT_EQ(freshSaid, expectedSaid);
    QStringList differences;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        if (!fresh.contains(it.key()) || fresh.value(it.key()) != it.value())
            differences += QStringLiteral("%1: %2 from the window that read the meter, %3 from the new one")
                               .arg(it.key(), 4, 16, QLatin1Char('0'))
                               .arg(it.value(), 0, 16)
                               .arg(fresh.contains(it.key()) ? QString::number(fresh.value(it.key()), 16)
                                                             : QStringLiteral("nothing"));
    for (auto it = fresh.cbegin(); it != fresh.cend(); ++it)
        if (!expected.contains(it.key()))
            differences += QStringLiteral("%1: only the new window wrote %2")
                               .arg(it.key(), 4, 16, QLatin1Char('0'))
                               .arg(it.value(), 0, 16);
    EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString();
    int fromFile = 0;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        fromFile += meterWords.contains(it.key()) && meterWords.value(it.key()) != it.value();
    std::printf("[ fresh window ] %s: %d keys left out, %d words written, %d of them the file's, %d said\n",
        TypeParam::Name, static_cast<int>(left.size()), static_cast<int>(expected.size()), fromFile,
        static_cast<int>(expectedSaid.size()));

    // A file without any of the meter's keys: the new window writes back what the meter holds.
    IniFile none(lacking.FileName());
    for (const TSettingsFileKeyProbe::TReadKey& k : std::as_const(readKeys))
        none.DeleteKey(k.Section, k.Key);
    none.SetFileName(dir.filePath(QStringLiteral("none.pmt")));
    ASSERT_TRUE(none.UpdateFile());
    TypeParam::Create(*this);
    restoreMeter();
    ASSERT_TRUE(TDeviceFormRef::Of(this->Form.get()).ImportSettingsFile(none.FileName()));
    this->Asked->ClearAsked();
    this->AnswerAfterReads = true;
    const QStringList backAsRead = this->SendAllDifferences(meterWords);
    this->AnswerAfterReads = false;
    EXPECT_TRUE(backAsRead.isEmpty()) << backAsRead.join(QLatin1Char('\n')).toStdString();
    this->Asked->ClearAsked();

    // Where the meter cannot be read first, nothing is sent and the user is told which keys stood in
    // the way: a connection that does not poll, a meter that does not answer.
    TypeParam::Create(*this);
    restoreMeter();
    ASSERT_TRUE(TDeviceFormRef::Of(this->Form.get()).ImportSettingsFile(lacking.FileName()));
    QList<SimWrite> writes;
    const int hook = sim.AddWriteHook(SimBank::Holding, 0, 0x10000, [&writes](const SimWrite& w) { writes.append(w); });
    for (const bool polling : { false, true }) {
        SCOPED_TRACE(polling ? "a silent meter" : "no polling");
        this->Asked->ClearAsked();
        this->Asked->Answer(PromptAnswer::Ok);
        this->Connection.Running = polling;
        if (polling)
            sim.FailNext(SimFault::NoReply, 100000);
        this->Form->CommandQueue.clear();
        TDeviceFormRef::Of(this->Form.get()).SendAllSettings();
        this->Drain(4000);
        QCoreApplication::sendPostedEvents();
        this->Drain(4000);
        sim.ClearFaults();
        ASSERT_EQ(this->Asked->Asked().size(), 1);
        const QString said = this->Asked->Asked().first().Text;
        EXPECT_TRUE(said.startsWith(QStringLiteral("Nothing was sent")) && said.contains(left.first())
            && said.contains(polling ? QStringLiteral("did not answer") : QStringLiteral("not polling")))
            << said.toStdString();
        EXPECT_TRUE(writes.isEmpty()) << writes.size() << " writes";
    }
    this->Connection.Running = true;
    sim.RemoveWriteHook(hook);
}

// Every register-backed choice the family's settings file holds (walked from the keys its import
// reads and the domains it checks them against, so no list is left out) holds the meter's word:
// a word without an item in the file is taken, written by Send All, read back into the pages,
// exported from the untouched pages as it was, imported again and written back by the next Send
// All; the last item goes the same way as itself, and so does the meter's 0 of a list counted from
// 1. Only lists whose item selects a conversion stay closed. (The spare bits of a mask's word are no
// field's: SettingsOwnWords holds them.)
TYPED_TEST_P(SettingsRoundTrip, EveryChoiceHoldsTheMetersWord)
{
    if constexpr (requires { TypeParam::NotYetWalked; })
        GTEST_SKIP() << TypeParam::NotYetWalked;
    this->RealWindow = true;
    TypeParam::Create(*this);
    FormatSettingsOverride neutral { FormatSettings() };
    this->ReadSettings();
    auto& form = *this->Form;
    QTemporaryDir dir;
    const QString meter = dir.filePath(QStringLiteral("meter.pmt"));
    form.ExportSettingsFile(meter, false);
    ASSERT_TRUE(this->Asked->Asked().isEmpty()) << this->Asked->Asked().first().Text.toStdString();

    const auto NotYetHeld = [](const QString& key) { return NotYetHeldBy<TypeParam>(key); };
    // The family's key kit as its import walks it.
    QList<TChoiceKey> choices;
    QStringList unchecked;
    {
        TSettingsFileKeyProbe keys;
        SettingsField::TDomainProbe domains;
        ASSERT_TRUE(TDeviceFormRef::Of(&form).ImportSettingsFile(meter));
        ASSERT_FALSE(keys.Read.isEmpty());
        for (const TSettingsFileKeyProbe::TReadKey& k : std::as_const(keys.Read)) {
            const TKeyedDomain* found = nullptr;
            for (const TKeyedDomain& d : std::as_const(domains.FileKeys))
                if (d.Key == k.Key)
                    found = &d;
            if (!found) {
                if (k.Integer && !NotYetHeld(k.Key))
                    unchecked << k.Key;
                continue;
            }
            // A choice whose bits hold nothing but its items has no word without one.
            const TFieldDomain& d = found->Domain;
            const bool room = d.HeldMax >= d.Items + d.First;
            const bool list = d.Kind == TFieldDomain::EKind::List && d.Listed && room;
            if (list && !NotYetHeld(k.Key))
                choices.append({ k.Section, k.Key, d });
        }
    }
    ASSERT_FALSE(choices.isEmpty());
    // A whole-number key no domain checks could be a choice this walk cannot see.
    EXPECT_TRUE(unchecked.isEmpty()) << "keys read without a domain: "
                                     << unchecked.join(QLatin1Char(' ')).toStdString();

    // A list's word past its items, its last item, and the meter's 0 of a list counted from 1 (the
    // others at their last item there).
    enum class TWalk { Held, Last, Zero };
    for (const TWalk walk : { TWalk::Held, TWalk::Last, TWalk::Zero }) {
        SCOPED_TRACE(walk == TWalk::Held ? "a word without an item"
                                         : (walk == TWalk::Last ? "the last item" : "the meter's 0 of a list from 1"));
        const auto valueOf = [walk](const TChoiceKey& c) {
            const TFieldDomain& d = c.Domain;
            if (walk == TWalk::Zero && d.First > 0)
                return QString::number(-d.First);
            return QString::number(d.Items - (walk == TWalk::Held ? 0 : 1));
        };
        // Each alone is taken by the import (a refusal's message is collected here, not failed on).
        QStringList refused;
        const QString one = dir.filePath(QStringLiteral("one.pmt"));
        const auto unexpected = this->Asked->Unexpected;
        this->Asked->Unexpected = [](const QString&) {};
        for (const TChoiceKey& c : std::as_const(choices)) {
            SaveWith(meter, one, { { c, valueOf(c) } });
            this->Asked->ClearAsked();
            if (!TDeviceFormRef::Of(&form).ImportSettingsFile(one))
                refused << c.Key + QStringLiteral(": ")
                        + (this->Asked->Asked().isEmpty() ? QString() : this->Asked->Asked().first().Text);
        }
        this->Asked->Unexpected = unexpected;
        EXPECT_TRUE(refused.isEmpty()) << refused.join(QLatin1Char('\n')).toStdString();
        this->Asked->ClearAsked();

        // All at once: imported, sent, read back, exported from the untouched pages.
        QList<std::pair<TChoiceKey, QString>> all;
        for (const TChoiceKey& c : std::as_const(choices))
            all.append({ c, valueOf(c) });
        const QString every = dir.filePath(QStringLiteral("every.pmt"));
        SaveWith(meter, every, all);
        ASSERT_TRUE(TDeviceFormRef::Of(&form).ImportSettingsFile(every))
            << (this->Asked->Asked().isEmpty() ? std::string() : this->Asked->Asked().first().Text.toStdString());
        this->Asked->ClearAsked();
        // Every page shows what the file gave and stores it back untouched.
        EXPECT_FALSE(this->WalkSettingsPages().isEmpty());
        const QString paged = dir.filePath(QStringLiteral("paged.pmt"));
        form.ExportSettingsFile(paged, false);
        for (const AskedQuestion& q : this->Asked->Asked())
            ADD_FAILURE() << "export after the pages: " << q.Text.toStdString();
        this->Asked->ClearAsked();
        {
            const IniFile pagedFile(paged);
            QStringList changed;
            for (const auto& [c, value] : std::as_const(all)) {
                const QString got = pagedFile.ReadString(c.Section, c.Key, QStringLiteral("(none)"));
                if (got != value)
                    changed << QStringLiteral("%1: %2 became %3 on its page").arg(c.Key, value, got);
            }
            EXPECT_TRUE(changed.isEmpty()) << changed.join(QLatin1Char('\n')).toStdString();
        }
        QMap<int, std::uint16_t> none;
        this->SendAllDifferences(none);
        this->Asked->ClearAsked();
        const QMap<int, std::uint16_t> read = this->ReadSettings();
        const QString back = dir.filePath(QStringLiteral("back.pmt"));
        form.ExportSettingsFile(back, true);
        for (const AskedQuestion& q : this->Asked->Asked())
            ADD_FAILURE() << "export: " << q.Text.toStdString();
        this->Asked->ClearAsked();
        const IniFile exported(back);
        QStringList lost;
        for (const auto& [c, value] : std::as_const(all)) {
            const QString got = exported.ReadString(c.Section, c.Key, QStringLiteral("(none)"));
            if (got != value)
                lost << QStringLiteral("%1: %2 came back as %3").arg(c.Key, value, got);
        }
        EXPECT_TRUE(lost.isEmpty()) << lost.join(QLatin1Char('\n')).toStdString();
        // The meter's own file taken back, and the untouched pages, write back what the meter holds.
        ASSERT_TRUE(TDeviceFormRef::Of(&form).ImportSettingsFile(back))
            << (this->Asked->Asked().isEmpty() ? std::string() : this->Asked->Asked().first().Text.toStdString());
        this->Asked->ClearAsked();
        EXPECT_FALSE(this->WalkSettingsPages().isEmpty());
        const QStringList differences = this->SendAllDifferences(read);
        EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString();
        this->Asked->ClearAsked();
    }
}

// What no field holds goes back as the meter holds it. The blocks are those the family's Send All
// writes (taken from what reached the meter); in each, the meter then holds its own words where
// the family says a field holds less than the word: reserved bits and registers set, flags at 3
// and then 2, dates of none as zero. The real window reads the meter, and a Send All of the meter's
// own export writes back exactly the words the meter held. The export of the untouched pages taken
// to a meter holding 0 in every flag writes each flag's word (the file holds the word, not 1).
template <class Rig> class SettingsOwnWords : public SettingsRoundTrip<Rig> {
protected:
    // The blocks the family's Send All writes, by start register, taken from what reached the meter
    // when the meter's own export is sent (`file` is where it goes).
    QMap<int, int> SendAllBlocks(const QString& file)
    {
        auto& form = *this->Form;
        Rig::Answer(*this);
        this->Asked->ClearAsked();
        form.ExportSettingsFile(file, false);
        EXPECT_TRUE(TDeviceFormRef::Of(&form).ImportSettingsFile(file));
        QMap<int, int> blocks;
        for (const SimWrite& w : this->SendAll())
            blocks[w.Start] = std::max(blocks.value(w.Start), static_cast<int>(w.Values.size()));
        return blocks;
    }

    // The meter holds its own words in `blocks` where the family says a field holds less than the
    // word: reserved bits and registers set (`pattern`), flags at `flag`, dates of none as zero.
    // What it put, "register=word" each; `registers` counts the registers of the blocks.
    QStringList HoldOwnWords(const QMap<int, int>& blocks, std::uint16_t pattern, std::uint16_t flag, int& registers)
    {
        const TDeviceExchange& device = *this->Form;
        QStringList unusual;
        registers = 0;
        for (auto b = blocks.cbegin(); b != blocks.cend(); ++b)
            for (int r = b.key(); r < b.key() + b.value(); ++r) {
                ++registers;
                if (this->Kept(r))
                    continue;
                const auto reg = static_cast<std::uint16_t>(r);
                const TDeviceExchange::TFieldBits held = device.FieldBitsOf(reg);
                const std::uint16_t was = this->Sim.Holding(5, r);
                using TDate = TDeviceExchange::TFieldBits::TDate;
                if (held.Flag)
                    this->Sim.SetHolding(5, r, flag);
                else if (held.Bits != 0xFFFF)
                    this->Sim.SetHolding(5, r, static_cast<std::uint16_t>((was & held.Bits) | (pattern & ~held.Bits)));
                else if (held.NoneDate == TDate::Bytes)
                    this->Sim.SetHolding(5, r,
                        QVector<std::uint16_t> { 0, static_cast<std::uint16_t>(this->Sim.Holding(5, r + 1) & 0xFF) });
                else if (held.NoneDate == TDate::Words)
                    this->Sim.SetHolding(5, r, QVector<std::uint16_t> { 0, 0, 0 });
                else
                    continue;
                unusual << QStringLiteral("%1=%2")
                               .arg(r, 4, 16, QLatin1Char('0'))
                               .arg(this->Sim.Holding(5, r), 4, 16, QLatin1Char('0'));
            }
        return unusual;
    }

    // Bit 0 of every register of `blocks` flipped (the kept ones stay, and those a rig's FlipLeaves
    // names): a float's last bit, a text's word past its end, a date no edit shows. What it put.
    QStringList FlipBitZero(const QMap<int, int>& blocks)
    {
        QStringList unusual;
        for (auto b = blocks.cbegin(); b != blocks.cend(); ++b)
            for (int r = b.key(); r < b.key() + b.value(); ++r) {
                if (this->Kept(r))
                    continue;
                if constexpr (requires { Rig::FlipLeaves(); }) {
                    const QList<TRegisterRange> leaves = Rig::FlipLeaves();
                    if (std::any_of(
                            leaves.cbegin(), leaves.cend(), [r](const TRegisterRange& l) { return l.Holds(r); }))
                        continue;
                }
                this->Sim.SetHolding(5, r, static_cast<std::uint16_t>(this->Sim.Holding(5, r) ^ 1));
                unusual << QStringLiteral("%1=%2")
                               .arg(r, 4, 16, QLatin1Char('0'))
                               .arg(this->Sim.Holding(5, r), 4, 16, QLatin1Char('0'));
            }
        return unusual;
    }

    static QString BlockList(const QMap<int, int>& blocks)
    {
        QStringList visited;
        for (auto b = blocks.cbegin(); b != blocks.cend(); ++b)
            visited << QStringLiteral("%1/%2").arg(b.key(), 4, 16, QLatin1Char('0')).arg(b.value());
        return visited.join(QLatin1Char(' '));
    }

    // What every settings page's own "Update Device" wrote, each button clicked as a user does on
    // its page, left as the page read it from the meter: every page of the window's Settings tree
    // in turn is shown and reads; each of its buttons captioned "Update Device" is clicked and its
    // questions answered (see TPageUpdatePrompts). Each word written is compared with what the
    // meter held just before the click; the differences ("page: register held x, written y") go
    // to `differences`, the blocks written to `blocks`. The pages and buttons visited, by name.
    QStringList UpdateEveryPage(QStringList& differences, QMap<int, int>& blocks);
    // The Settings page of `path` on show, as a user chooses it, and read; false when it could not be.
    bool ShowSettingsPage(const QString& path);
    // `button` clicked and what it sent answered: the words written, the differences from what the
    // meter held added to `differences` (and their registers to `changed`), the blocks to `blocks`.
    int ClickUpdate(QPushButton* button, const QString& page, QStringList& differences, QMap<int, int>& blocks,
        QList<int>* changed = nullptr);
};

// A field a user changes on its page: the page's Settings path, the edit's name, the text typed
// (one the meter does not hold).
struct TTypedField {
    const char* Page;
    const char* Edit;
    const char* Text;
};

// The answers a user who sends a page as it is gives: Yes to the page's "Confirm" and to a
// question that stands between the page and the meter (a data log cleared, a reading type's
// energies reset), No to a network module's restart; every message is taken with its first button.
class TPageUpdatePrompts : public ScriptedPrompts {
public:
    QStringList Said;

protected:
    PromptAnswer DoMessage(PromptIcon icon, const QString& caption, const QString& text, PromptButtons buttons,
        PromptAnswer defaultButton) override
    {
        Said << caption + QStringLiteral(": ") + text;
        if (Pending() > 0)
            return ScriptedPrompts::DoMessage(icon, caption, text, buttons, defaultButton);
        const bool restart = text.contains(QStringLiteral("restart"), Qt::CaseInsensitive);
        if (PromptOffers(buttons, PromptAnswer::Yes))
            return restart ? PromptAnswer::No : PromptAnswer::Yes;
        return PromptOffers(buttons, PromptAnswer::Ok) ? PromptAnswer::Ok : PromptEscapeAnswer(buttons);
    }
};

template <class Rig> bool SettingsOwnWords<Rig>::ShowSettingsPage(const QString& path)
{
    // The window's first pages come by a timer and show what the program chose, without reads; a
    // meter identified anew builds the window again. Each is let finish before the user's choice.
    const auto settle = [this] {
        for (int round = 0; round < 3; ++round) {
            this->Drain(500);
            TDeviceWindowParts* w = this->Parts();
            if (w && !QTest::qWaitFor([w] { return !w->TimerOnShow->isActive(); }, 5000))
                return;
            QCoreApplication::processEvents();
        }
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
        settle();
        TDeviceWindowParts* w = this->Parts();
        QTreeWidgetItem* node = w ? TFormDeviceUI::FindNodeByPath(w->TreeViewSettings, path) : nullptr;
        if (!node)
            return false;
        // A page already on show is read again as a user gets it: by the other tab and back.
        if (w->PageControlIndex->currentWidget() == w->TabSheetParaSet && w->TreeViewSettings->currentItem() == node) {
            w->PageControlIndex->setCurrentWidget(w->TabSheetDataView);
            QCoreApplication::processEvents();
            this->Drain(500);
            w->PageControlIndex->setCurrentWidget(w->TabSheetParaSet);
        } else {
            w->PageControlIndex->setCurrentWidget(w->TabSheetParaSet);
            w->TreeViewSettings->setCurrentItem(node);
        }
        QCoreApplication::processEvents();
        settle();
        w = this->Parts();
        if (w && w->ShownPagePath.endsWith(path))
            return true;
    }
    return false;
}

template <class Rig>
QStringList SettingsOwnWords<Rig>::UpdateEveryPage(QStringList& differences, QMap<int, int>& blocks)
{
    TDeviceWindowParts* w = this->Parts();
    if (!w)
        return {};
    QStringList paths;
    for (QTreeWidgetItemIterator it(w->TreeViewSettings); *it; ++it)
        if ((*it)->childCount() == 0)
            paths += TFormDeviceUI::NodePath(*it);
    QStringList visited;
    for (const QString& page : std::as_const(paths)) {
        if (!ShowSettingsPage(page)) {
            ADD_FAILURE() << "the page " << page.toStdString() << " could not be shown";
            continue;
        }
        // The page's own buttons that send what it shows (a pulse input page's Apply sends nothing).
        QList<QPointer<QPushButton>> buttons;
        for (QPushButton* b : this->Parts()->PageHost->template findChildren<QPushButton*>())
            if (b->text() == QLatin1String("Update Device") || b->text() == QLatin1String("Apply"))
                buttons += b;
        QStringList clicked;
        for (const QPointer<QPushButton>& button : std::as_const(buttons)) {
            if (!button)
                continue;
            const QString name = button->objectName();
            if (!button->isEnabled()) {
                clicked << name + QStringLiteral(" (disabled)");
                continue;
            }
            const int words = ClickUpdate(button, page, differences, blocks);
            clicked << QStringLiteral("%1 %2 words").arg(name).arg(words);
        }
        visited << page + QStringLiteral(" [") + clicked.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    return visited;
}

template <class Rig>
int SettingsOwnWords<Rig>::ClickUpdate(
    QPushButton* button, const QString& page, QStringList& differences, QMap<int, int>& blocks, QList<int>* changed)
{
    QList<SimWrite> writes;
    const int hook
        = this->Sim.AddWriteHook(SimBank::Holding, 0, 0x10000, [&writes](const SimWrite& sw) { writes.append(sw); });
    const QString name = button->objectName();
    const QVector<std::uint16_t> held = this->Sim.Words(5, SimBank::Holding, 0, 0x10000);
    QTest::mouseClick(button, Qt::LeftButton);
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        this->Drain(2000);
    }
    this->Sim.RemoveWriteHook(hook);
    int words = 0;
    for (const SimWrite& sw : std::as_const(writes)) {
        blocks[sw.Start] = std::max(blocks.value(sw.Start), static_cast<int>(sw.Values.size()));
        for (int k = 0; k < sw.Values.size(); ++k) {
            const int r = sw.Start + k;
            const std::uint16_t written = sw.Values.at(k);
            bool same = held.at(r) == written;
            for (const TWordRule& rule : Rig::SameWords())
                same = same || (rule.Register == r && rule.Written == written && rule.Read == held.at(r));
            ++words;
            if (same)
                continue;
            if (changed && !changed->contains(r))
                changed->append(r);
            differences += QStringLiteral("%1 (%2): %3 held %4, written %5")
                               .arg(page, name)
                               .arg(r, 4, 16, QLatin1Char('0'))
                               .arg(held.at(r), 4, 16, QLatin1Char('0'))
                               .arg(written, 4, 16, QLatin1Char('0'));
        }
    }
    return words;
}

TYPED_TEST_SUITE_P(SettingsOwnWords);

TYPED_TEST_P(SettingsOwnWords, AWriteKeepsWhatNoFieldHolds)
{
    this->RealWindow = true;
    TypeParam::Create(*this);
    FormatSettingsOverride neutral { FormatSettings() };
    auto& form = *this->Form;
    const TDeviceExchange& device = form;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("meter.pmt"));
    const auto sendOwnExport = [&](const QMap<int, std::uint16_t>& read) {
        this->Asked->ClearAsked();
        form.ExportSettingsFile(file, false);
        EXPECT_TRUE(TDeviceFormRef::Of(&form).ImportSettingsFile(file));
        return this->SendAllDifferences(read);
    };
    this->ReadSettings();
    const QMap<int, int> blocks = this->SendAllBlocks(file);
    ASSERT_FALSE(blocks.isEmpty());
    for (const int pass : { 0, 1 }) {
        SCOPED_TRACE(pass == 0 ? "flags at 3" : "flags at 2");
        int registers = 0;
        const QStringList unusual
            = this->HoldOwnWords(blocks, pass == 0 ? 0xC3E5 : 0x5A3C, pass == 0 ? 3 : 2, registers);
        const QMap<int, std::uint16_t> read = this->ReadSettings();
        const QStringList differences = sendOwnExport(read);
        EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString();
        this->Asked->ClearAsked();

        // The meter's words again, every settings page opened and left untouched, and the export
        // taken to a meter that holds 0 in every flag the family's table names: each flag goes out
        // as the word the first meter held (the file holds it, not 1). The other words are the
        // check above's.
        this->ReadSettings();
        EXPECT_FALSE(this->WalkSettingsPages().isEmpty());
        form.ExportSettingsFile(file, false);
        // The flags of the blocks Send All writes (a firmware without a function reads its flag but
        // does not write it).
        const auto written = [&blocks](int r) {
            auto b = blocks.upperBound(r);
            return b != blocks.cbegin() && r < std::prev(b).key() + std::prev(b).value();
        };
        QList<int> flags;
        for (auto it = read.cbegin(); it != read.cend(); ++it)
            if (written(it.key()) && !this->Kept(it.key())
                && device.FieldBitsOf(static_cast<std::uint16_t>(it.key())).Flag) {
                flags << it.key();
                this->Sim.SetHolding(5, it.key(), std::uint16_t { 0 });
            }
        this->ReadSettings();
        EXPECT_TRUE(TDeviceFormRef::Of(&form).ImportSettingsFile(file));
        TypeParam::Answer(*this);
        QMap<int, std::uint16_t> flagWords;
        for (const SimWrite& w : this->SendAll())
            for (int k = 0; k < w.Values.size(); ++k)
                if (flags.contains(w.Start + k))
                    flagWords.insert(w.Start + k, w.Values.at(k));
        QStringList fromFile;
        for (const int r : std::as_const(flags))
            if (!flagWords.contains(r) || flagWords.value(r) != read.value(r))
                fromFile << QStringLiteral("%1: held %2, written %3")
                                .arg(r, 4, 16, QLatin1Char('0'))
                                .arg(read.value(r))
                                .arg(flagWords.contains(r) ? QString::number(flagWords.value(r))
                                                           : QStringLiteral("nothing"));
        EXPECT_TRUE(fromFile.isEmpty()) << "the untouched pages' export on a meter holding 0 in every flag:\n"
                                        << fromFile.join(QLatin1Char('\n')).toStdString();
        this->Asked->ClearAsked();
        std::printf("[ own words ] %s: %d blocks, %d registers, %d flags; unusual words: %s\n  blocks: %s\n",
            TypeParam::Name, static_cast<int>(blocks.size()), registers, static_cast<int>(flags.size()),
            qPrintable(unusual.join(QLatin1Char(' '))), qPrintable(this->BlockList(blocks)));
    }
}

// The same meter's own words, sent by each settings page's own "Update Device" left as the page
// read them: the blocks are those Send All and the pages' own Updates write, and every word a
// page writes is the word the meter held.
TYPED_TEST_P(SettingsOwnWords, AnUntouchedPageUpdateWritesBackWhatTheMeterHeld)
{
    this->RealWindow = true;
    TypeParam::Create(*this);
    FormatSettingsOverride neutral { FormatSettings() };
    QTemporaryDir dir;
    this->ReadSettings();
    QMap<int, int> blocks = this->SendAllBlocks(dir.filePath(QStringLiteral("meter.pmt")));
    ASSERT_FALSE(blocks.isEmpty());
    this->Form->PasswordAccepted = true;
    this->Asked.reset();
    auto prompts = std::make_unique<TPageUpdatePrompts>();
    TPageUpdatePrompts& said = *prompts;
    this->Asked = std::move(prompts);
    this->WindowLink()->Widget()->show();
    // The blocks the pages write, with the meter as the profile has it.
    {
        QStringList first;
        this->UpdateEveryPage(first, blocks);
    }
    for (const int pass : { 0, 1, 2 }) {
        SCOPED_TRACE(pass == 0 ? "flags at 3" : pass == 1 ? "flags at 2" : "bit 0 flipped");
        int registers = 0;
        QStringList unusual = this->HoldOwnWords(blocks, pass == 0 ? 0xC3E5 : 0x5A3C, pass == 0 ? 3 : 2, registers);
        // The last pass: the words of the first with bit 0 of every register flipped.
        if (pass == 2) {
            this->HoldOwnWords(blocks, 0xC3E5, 3, registers);
            unusual = this->FlipBitZero(blocks);
        }
        said.Said.clear();
        QStringList differences;
        QMap<int, int> written;
        const QStringList visited = this->UpdateEveryPage(differences, written);
        EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString();
        // Flipped, a word may fall outside its page's range, and the page refuses it: nothing written.
        if (pass < 2) {
            EXPECT_FALSE(written.isEmpty()) << "no page wrote anything";
        }
        std::printf(
            "[ page updates ] %s: %d blocks, %d registers; unusual words: %s\n  pages: %s\n  written: %s\n  said: %s\n",
            TypeParam::Name, static_cast<int>(blocks.size()), registers, qPrintable(unusual.join(QLatin1Char(' '))),
            qPrintable(visited.join(QStringLiteral(" | "))), qPrintable(this->BlockList(written)),
            qPrintable(said.Said.join(QStringLiteral(" | "))));
        if (pass == 2)
            this->FlipBitZero(blocks); // the meter's words as before, for the typed field
    }

    // One field typed on its page changes only its own register (two for a long), nothing else the
    // meter holds (its own words put in again).
    int registers = 0;
    this->HoldOwnWords(blocks, 0xC3E5, 3, registers);
    const TTypedField typed = TypeParam::TypedField();
    SCOPED_TRACE(typed.Edit);
    ASSERT_TRUE(this->ShowSettingsPage(QLatin1String(typed.Page)));
    QWidget* host = this->Parts()->PageHost;
    auto* edit = host->template findChild<QLineEdit*>(QLatin1String(typed.Edit));
    ASSERT_TRUE(edit);
    ASSERT_NE(edit->text(), QLatin1String(typed.Text)) << "a text the meter holds already";
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QLatin1String(typed.Text));
    QPushButton* update = nullptr;
    for (QPushButton* b : host->template findChildren<QPushButton*>())
        if (b->text() == QLatin1String("Update Device") && !update)
            update = b;
    ASSERT_TRUE(update);
    QStringList differences;
    QList<int> changed;
    QMap<int, int> written;
    this->ClickUpdate(update, QLatin1String(typed.Page), differences, written, &changed);
    std::sort(changed.begin(), changed.end());
    EXPECT_TRUE(!changed.isEmpty() && changed.last() - changed.first() <= 1 && changed.size() <= 2)
        << differences.join(QLatin1Char('\n')).toStdString();
    std::printf("[ typed field ] %s: %s \"%s\" changed %s\n", TypeParam::Name, typed.Edit, typed.Text,
        qPrintable(differences.join(QStringLiteral(" | "))));
}

REGISTER_TYPED_TEST_SUITE_P(SettingsRoundTrip, WhatWasReadIsWrittenBack, AValueWithoutAListItemGoesBackAsItCame,
    AnUnreadableValueIsRefusedByKeyAndValue, AKeyTheFileLacksIsNamedAndKeepsTheMetersWord,
    AFreshWindowSendsTheMetersWordForAKeyTheFileLacks, EveryChoiceHoldsTheMetersWord);
REGISTER_TYPED_TEST_SUITE_P(
    SettingsOwnWords, AWriteKeepsWhatNoFieldHolds, AnUntouchedPageUpdateWritesBackWhatTheMeterHeld);
