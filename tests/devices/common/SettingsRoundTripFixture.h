#pragma once

// A meter's settings go back as they came: read from the meter through the family's logic form,
// exported, imported and sent with Send All, every register the run writes gets the word it was
// read with. The meter's settings registers hold zeros, then the meter's own "none" words, then
// random values its registers can hold (a fixed seed). Each family brings a rig
// (SettingsRoundTrip*Test.cpp): the model, the reads of every settings page, the answers Send
// All's questions take, the registers that stay as the profile has them (identification, the
// address the meter answers at), where its "none" words and its plain numbers live.

#include "FamilyFormFixture.h"
#include "FormatSettings.h"
#include "IniFile.h"
#include "Prompts.h"
#include "TestUtil.h"
#include "frmDevice.h"

#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

        QList<SimWrite> writes;
        const int hook
            = this->Sim.AddWriteHook(SimBank::Holding, 0, 0x10000, [&writes](const SimWrite& w) { writes.append(w); });
        form.CommandQueue.clear();
        Rig::Answer(*this);
        TDeviceFormRef::Of(&form).SendAllSettings();
        this->Drain(2000);
        this->Sim.RemoveWriteHook(hook);
        EXPECT_EQ(this->Asked->Pending(), 0);
        for (const AskedQuestion& q : this->Asked->Asked())
            EXPECT_NE(q.Caption, "Error") << q.Text.toStdString();
        ASSERT_FALSE(writes.isEmpty()) << "Send All wrote nothing";

        int compared = 0;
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
                ++compared;
                if (!same)
                    differences
                        += QStringLiteral("%1: read %2, written %3")
                               .arg(r, 4, 16, QLatin1Char('0'))
                               .arg(known == read.constEnd() ? QStringLiteral("nothing") : QString::number(*known, 16))
                               .arg(written, 0, 16);
            }
        }
        EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString();
        std::printf("[ round trip ] %s, %s: %d registers read, %d words written\n", Rig::Name, FillName(fill),
            static_cast<int>(read.size()), compared);
    }
};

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

REGISTER_TYPED_TEST_SUITE_P(SettingsRoundTrip, WhatWasReadIsWrittenBack, AValueWithoutAListItemGoesBackAsItCame,
    AnUnreadableValueIsRefusedByKeyAndValue);
