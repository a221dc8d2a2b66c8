#pragma once

// What the TOU and ten-year holiday page tests of the families with a tariff calendar share: typing
// into an edit, the data words of a logged write, an entry refused by its field, and filling the
// holiday-code dialog's rules.

#include "Prompts.h"
#include "frmTOUHolidayCodeDefination.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <ios>
#include <span>
#include <utility>

namespace TouPageTest {

inline void Type(QLineEdit* e, const QString& text)
{
    e->selectAll();
    QTest::keyClicks(e, text);
}

// The data words of a write request text ("05,10,hh,ll,nn,nn,bc,hh,ll,...").
inline QList<int> WriteWords(const QString& request)
{
    const QStringList f = request.split(',');
    QList<int> words;
    for (int k = 7; k + 1 < f.size(); k += 2)
        words += (f[k] + f[k + 1]).toInt(nullptr, 16);
    return words;
}

// The first request of the log from `from` on that starts with the prefix; empty when none.
inline QString LoggedRequest(const QStringList& log, const QString& prefix, qsizetype from = 0)
{
    for (const QString& r : log.mid(from))
        if (r.startsWith(prefix))
            return r;
    return {};
}

// The edits of a page by name, each found and showing its text.
inline void ExpectEditTexts(const QWidget& page, std::initializer_list<std::pair<const char*, const char*>> texts)
{
    for (const auto& [name, text] : texts) {
        const auto* edit = page.findChild<QLineEdit*>(QLatin1String(name));
        if (!edit)
            ADD_FAILURE() << name << " missing";
        else
            EXPECT_EQ(edit->text(), text) << name;
    }
}

// The simulated meter's holding registers of a unit.
template <class Sim> void ExpectHoldings(const Sim& sim, int unit, std::initializer_list<std::pair<int, int>> registers)
{
    for (const auto& [address, value] : registers)
        EXPECT_EQ(sim.Holding(unit, address), value) << "register 0x" << std::hex << address;
}

// A text typed into one of a page's edits and the error that refuses it by its field's name.
struct TRefusedEntry {
    QLineEdit* Edit;
    const char* Text;
    const char* Message;
};

// Each entry typed in turn and sent with the page's button: once the user confirms, the one error
// is the entry's message and no write matching `writes` reaches the meter. The edit gets its text
// back before the next entry.
template <class Sim>
void ExpectEntriesRefused(QAbstractButton* send, std::initializer_list<TRefusedEntry> entries, ScriptedPrompts& asked,
    const Sim& sim, const std::function<void()>& drain, const char* writes = "^05,10,")
{
    for (const TRefusedEntry& e : entries) {
        SCOPED_TRACE(e.Text);
        const QString before = e.Edit->text();
        Type(e.Edit, QString::fromLatin1(e.Text));
        asked.ClearAsked();
        asked.Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
        const auto from = sim.RequestLog().size();
        send->click();
        drain();
        ASSERT_EQ(asked.Asked().size(), 2);
        EXPECT_EQ(asked.Asked()[1].Text, e.Message);
        EXPECT_TRUE(sim.RequestLog().mid(from).filter(QRegularExpression(QLatin1String(writes))).isEmpty());
        Type(e.Edit, before);
    }
}

// A ten-year holiday page as it opens (the switch off, its button disabled), switched on (the
// button and the logic form's flag follow) and given its range of years.
template <class Page>
void EnableHolidayYears(Page& page, const bool& buttonFlag, const QString& start, const QString& end)
{
    EXPECT_FALSE(page.CheckHoliSetEnable->isChecked());
    EXPECT_FALSE(page.ButtonHolidaySetting->isEnabled());
    page.CheckHoliSetEnable->click();
    EXPECT_TRUE(page.ButtonHolidaySetting->isEnabled());
    EXPECT_TRUE(buttonFlag);
    Type(page.EditHolidayStartYear, start);
    Type(page.EditHolidayEndYear, end);
}

// One rule of the holiday-code dialog as a user sets it: the date typed, code and schedule chosen.
struct TRule {
    const char* Date;
    int Code;
    int Sched;
};

// The dialog as the family opens it (its name, caption and the meter's empty rows), the rules
// set from row 1, and Generate clicked.
inline void GenerateRules(TFormTOUHolidayCodeDefination& dialog, const char* objectName, std::span<const TRule> rules)
{
    EXPECT_EQ(dialog.objectName(), objectName);
    EXPECT_EQ(dialog.windowTitle(), "TOU Holiday Code Defination");
    EXPECT_EQ(dialog.EditActualDate[0]->text(), "00/00/2000") << "the meter's empty rows";
    for (std::size_t k = 0; k < rules.size(); ++k) {
        dialog.EditActualDate[k]->setText(QString::fromLatin1(rules[k].Date));
        dialog.CBHolidayCode[k]->setCurrentIndex(rules[k].Code);
        dialog.CBSched[k]->setCurrentIndex(rules[k].Sched);
    }
    ASSERT_TRUE(dialog.ButtonGenerate->isEnabled());
    EXPECT_EQ(dialog.ButtonGenerate->objectName(), "ButtonSetTOUHolidayCodeDefSettings");
    dialog.ButtonGenerate->click();
}

} // namespace TouPageTest
