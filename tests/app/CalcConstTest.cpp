/*
 * Drives the pulse constant window through its fields and buttons and compares the texts it shows.
 * The fixture fixes the number format, scripts the message boxes and waits for an active window;
 * Fill sets the inputs, TypeAndUpdate converts as a user would, and Shown collects the five
 * results for one comparison. The tests cover the calculation and both conversions, a comma as
 * decimal separator, and the point where a calculation stops on bad input.
 */
#include "FormatSettings.h"
#include "Prompts.h"
#include "TestUtil.h"
#include "frmCalcConst.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Kept as text, so that formatting is compared along with the value; Shown and the brace lists
// below depend on this field order.
struct Results {
    QString MaxPower2, MaxConst2, MinConst2, MaxConst1, MinConst1;
    bool operator==(const Results&) const = default;
};

void PrintTo(const Results& r, std::ostream* os)
{
    *os << QStringList { r.MaxPower2, r.MaxConst2, r.MinConst2, r.MaxConst1, r.MinConst1 }.join(" | ").toStdString();
}

Results Shown(const TFormCalcConst& f)
{
    return { f.EditMaxPower2->text(), f.EditMaxPulseConst2->text(), f.EditMinPulseConst2->text(),
        f.EditMaxPulseConst1->text(), f.EditMinPulseConst1->text() };
}

void Fill(TFormCalcConst& f, const QString& pt1, const QString& pt2, const QString& ct1, const QString& ct2,
    const QString& power)
{
    f.EditPT1->setText(pt1);
    f.EditPT2->setText(pt2);
    f.EditCT1->setText(ct1);
    f.EditCT2->setText(ct2);
    f.EditMaxPower1->setText(power);
}

// Typing into a conversion field and pressing "Update" as a user does, so that leaving the field
// is what tells the window which way to convert.
void TypeAndUpdate(TFormCalcConst& f, QLineEdit* field, const QString& text)
{
    field->setFocus();
    // Focus may arrive only after events are handled. A failed ASSERT leaves just this helper, not
    // the calling test.
    ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }, 2000));
    // Selected text is replaced by the first key, so an earlier value does not stay in front of
    // the new one.
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::mouseClick(f.ButtonUpdate, Qt::LeftButton);
}

class CalcConst : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Keyboard focus needs an active window, and TypeAndUpdate relies on focus changes.
        Form.show();
        QApplication::setActiveWindow(&Form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
    }
    // Members are built in this order, so the number format and the prompts are in place before
    // the form's constructor runs, and they outlive the form.
    FormatSettingsOverride Neutral { FormatSettings() };
    ScriptedPrompts Prompts;
    TFormCalcConst Form;
};

} // namespace

TEST_F(CalcConst, ComputesLimitsAndConvertsBothWays)
{
    EXPECT_EQ(Form.EditPT1->text(), "400");
    EXPECT_EQ(Form.EditPulseWidth->text(), "80");
    EXPECT_EQ(Form.EditMinInterval->text(), "5");
    Form.EditMaxPower1->setText("100");
    Form.ButtonCalcConst->click();
    // 80 + 5 = 85, and 3600000 / 85 / 100 = 423.5, cut to 423; the last value is 1 / 423.
    EXPECT_EQ(Shown(Form), (Results { "100", "423", "1", "1", "0.00236406619385343" }));

    // The ratio is (10000 / 100) * (500 / 5) = 10000, so 5000 becomes 0.5; the primary limits are
    // 10000 / 1 and 10000 / 84705.
    Fill(Form, "10000", "100", "500", "5", "5000");
    Form.ButtonCalcConst->click();
    // 3600000 / 85 / 0.5 = 84705.88...
    EXPECT_EQ(Shown(Form), (Results { "0.5", "84705", "1", "10000", "0.118056785313736" }));
    EXPECT_TRUE(Prompts.Asked().isEmpty());

    QTest::mouseClick(Form.ButtonUpdate, Qt::LeftButton); // nothing typed: nothing changes
    EXPECT_EQ(Form.EditCurPulseConst1->text(), "");
    EXPECT_EQ(Form.EditCurPulseConst2->text(), "");

    // The two constants multiply to the ratio of 10000: 1000 gives 10, and 4 typed on the other
    // side gives 2500.
    TypeAndUpdate(Form, Form.EditCurPulseConst2, "1000");
    EXPECT_EQ(Form.LastEdited, 2);
    EXPECT_EQ(Form.EditCurPulseConst1->text(), "10");
    TypeAndUpdate(Form, Form.EditCurPulseConst1, "4");
    EXPECT_EQ(Form.EditCurPulseConst2->text(), "2500");

    // A new calculation forgets the conversion.
    Form.ButtonCalcConst->click();
    EXPECT_EQ(Form.LastEdited, 0);
    EXPECT_EQ(Form.EditCurPulseConst1->text(), "");
    EXPECT_EQ(Form.EditCurPulseConst2->text(), "");
}

TEST_F(CalcConst, NumbersFollowTheRegionalDecimalSeparator)
{
    FormatSettings comma;
    comma.DecimalSeparator = ',';
    FormatSettingsOverride regional(comma);
    Fill(Form, "10000", "100", "500", "5", "5000");
    Form.ButtonCalcConst->click();
    EXPECT_EQ(Form.EditMaxPower2->text(), "0,5");
    // The separator changed after the form was built, and 10000 / 2.5 = 4000 comes out only if the
    // comma is read as decimal.
    TypeAndUpdate(Form, Form.EditCurPulseConst1, "2,5");
    EXPECT_EQ(Form.EditCurPulseConst2->text(), "4000");
}

TEST_F(CalcConst, BadInputStopsAtItsStepWithAnError)
{
    const QString old = "old";
    const struct {
        const char *Power, *PT2, *Width, *Interval;
        const char* Error;
        Results After;
    } cases[] = {
        { "abc", "400", "80", "5", "'abc' is not a valid floating point value", { old, old, old, old, old } },
        { "100", "0", "80", "5", "Floating point division by zero", { old, old, old, old, old } },
        // The secondary power is shown before the step that fails.
        { "0", "400", "80", "5", "Floating point division by zero", { "0", old, old, old, old } },
        { "100", "400", "80.5", "5", "'80.5' is not a valid integer value", { "100", old, old, old, old } },
        { "100", "400", "0", "0", "Floating point division by zero", { "100", old, old, old, old } },
        // So large a power that not even one pulse per kWh fits.
        { "1e9", "400", "80", "5", "Floating point division by zero", { "1000000000", "0", "1", "1", old } },
    };
    // The form is reused, so the outputs are set to a marker first: a field still showing it was
    // not reached.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Error);
        for (QLineEdit* e : { Form.EditMaxPower2, Form.EditMaxPulseConst2, Form.EditMinPulseConst2,
                 Form.EditMaxPulseConst1, Form.EditMinPulseConst1 })
            e->setText(old);
        Fill(Form, "400", c.PT2, "5", "5", c.Power);
        Form.EditPulseWidth->setText(c.Width);
        Form.EditMinInterval->setText(c.Interval);
        // Set before the click, because the error box comes up inside it.
        Prompts.Answer(PromptAnswer::Ok);
        Prompts.ClearAsked();
        Form.ButtonCalcConst->click();
        ASSERT_EQ(Prompts.Asked().size(), 1);
        EXPECT_EQ(Prompts.Asked()[0].Caption, "Error");
        EXPECT_EQ(Prompts.Asked()[0].Icon, PromptIcon::Error);
        EXPECT_EQ(Prompts.Asked()[0].Text, c.Error);
        EXPECT_EQ(Shown(Form), c.After);
    }

    // Converting a primary value of zero.
    Fill(Form, "400", "400", "5", "5", "100");
    Prompts.Answer(PromptAnswer::Ok);
    Prompts.ClearAsked();
    // With a ratio of 1 this is 1 / 0, so the other field stays empty.
    TypeAndUpdate(Form, Form.EditCurPulseConst1, "0");
    ASSERT_EQ(Prompts.Asked().size(), 1);
    EXPECT_EQ(Prompts.Asked()[0].Text, "Floating point division by zero");
    EXPECT_EQ(Form.EditCurPulseConst2->text(), "");
}
