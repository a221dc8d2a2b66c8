// The Options dialog, the category and unit editor and the About box.

#include "frmOptions.h"
#include "Prompts.h"
#include "ShellOpen.h"
#include "TestUtil.h"
#include "frmAbout.h"
#include "frmAdvancedOptionsSettings.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The same options object is used in both directions: the constructor fills the boxes from it and
// ButtonOkClick writes back into it, so it must outlive the form. The empty third argument means
// that OK also has to work with no callback to run.
TEST(Options, ShowsAndStoresEveryOption)
{
    TProgramOptions options;
    options.OnlyIdlePort = true;
    options.PasswordAlways = false;
    options.AutoTime = false;
    options.MaxMDIChildCount = 7;
    options.MultiwindowRefresh = false;
    options.DeviceAllSaved = true;
    options.MonSumEnabled = true;
    options.InsertEmptyRow = false;
    options.AppendEOFLine = false;
    options.OnlyLogTHD = true;
    options.NoWindowRefresh = true;
    TFormOptions form(options, false, {});
    form.show();
    // Each box is paired with the value set above. The list is read once to check the display and
    // again to flip every box.
    const QList<std::pair<QCheckBox*, bool>> shown { { form.CheckOnlyIdlePort, true }, { form.CheckPassword, false },
        { form.CheckAutoTime, false }, { form.CheckMultiWindow, false }, { form.CheckDeviceAllSaved, true },
        { form.CheckMonSumEnabled, true }, { form.CheckInsertEmptyRow, false }, { form.CheckAddEOFLine, false },
        { form.CheckOnlyLogTHD, true }, { form.CheckNoWindow, true } };
    for (const auto& [check, on] : shown)
        EXPECT_EQ(check->isChecked(), on) << check->objectName().toStdString();
    EXPECT_EQ(form.EditMaxMDIChildCount->text(), "7");

    // Flipping all ten boxes makes every field change, so a field that ButtonOkClick fails to
    // write keeps its old value and breaks the comparison below.
    for (const auto& [check, on] : shown)
        check->setChecked(!on);
    form.ButtonOkClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    TProgramOptions expected = options;
    expected.OnlyIdlePort = false;
    expected.PasswordAlways = true;
    expected.AutoTime = true;
    expected.MultiwindowRefresh = true;
    expected.DeviceAllSaved = false;
    expected.MonSumEnabled = false;
    expected.InsertEmptyRow = true;
    expected.AppendEOFLine = true;
    expected.OnlyLogTHD = false;
    expected.NoWindowRefresh = false;
    // Gathers the ten flags in a fixed order so that one comparison covers them. The window count
    // is not among them.
    const auto fields = [](const TProgramOptions& o) {
        return std::vector<bool> { o.OnlyIdlePort, o.PasswordAlways, o.AutoTime, o.MultiwindowRefresh, o.DeviceAllSaved,
            o.MonSumEnabled, o.InsertEmptyRow, o.AppendEOFLine, o.OnlyLogTHD, o.NoWindowRefresh };
    };
    EXPECT_EQ(fields(options), fields(expected));
}

TEST(Options, WindowCountIsKeptWithinItsRangeAndAppliedAtOnce)
{
    // Numbers outside 1..20 are pulled to the nearer limit, not refused: "-3" gives 1 and "25"
    // gives 20. Blanks around a number are accepted, so " 20 " gives 20.
    const QList<std::pair<QString, int>> cases { { "0", 1 }, { "-3", 1 }, { "25", 20 }, { "2", 2 }, { " 20 ", 20 } };
    for (const auto& [text, count] : cases) {
        TProgramOptions options;
        QList<int> applied;
        TFormOptions form(options, false, [&](int limit) { applied << limit; });
        form.EditMaxMDIChildCount->setText(text);
        form.ButtonOkClick();
        EXPECT_EQ(options.MaxMDIChildCount, count) << text.toStdString();
        // Comparing with a list of one element checks both the value passed and that the callback
        // ran exactly once for the OK.
        EXPECT_EQ(applied, QList<int> { count });
    }

    // Up and down stay within 1..20.
    TProgramOptions options;
    // Starting at the upper limit, a click on up must leave 20, and the click on down then gives
    // 19.
    options.MaxMDIChildCount = 20;
    TFormOptions form(options, false, {});
    form.UpDownUp->click();
    EXPECT_EQ(form.EditMaxMDIChildCount->text(), "20");
    form.UpDownDown->click();
    EXPECT_EQ(form.EditMaxMDIChildCount->text(), "19");
}

// The count has to be checked before anything is stored: the box ticked here is valid on its own,
// yet its option must stay false when the count is refused.
TEST(Options, CountThatIsNoNumberChangesNothing)
{
    ScriptedPrompts prompts;
    // The answer is queued before OK is pressed, because the error prompt is asked from within
    // ButtonOkClick.
    prompts.Answer(PromptAnswer::Ok);
    TProgramOptions options;
    int applied = 0;
    TFormOptions form(options, false, [&](int) { ++applied; });
    form.show();
    form.CheckOnlyIdlePort->setChecked(true);
    form.EditMaxMDIChildCount->setText("1x");
    form.ButtonOkClick();
    // The dialog stays open after the error, so the entry can be corrected.
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Caption, "Error");
    EXPECT_EQ(prompts.Asked()[0].Text, "'1x' is not a valid integer value");
    EXPECT_FALSE(options.OnlyIdlePort);
    // 12 is the default of a fresh TProgramOptions, since the test never sets the count.
    EXPECT_EQ(options.MaxMDIChildCount, 12);
    EXPECT_EQ(applied, 0);
}

// The second constructor argument says that logging is running. It disables the five logging boxes
// and leaves the other five usable.
TEST(Options, LoggingOptionsAreLockedWhileLoggingRuns)
{
    TProgramOptions options;
    TFormOptions form(options, true, {});
    form.show();
    for (QCheckBox* check : { form.CheckMonSumEnabled, form.CheckInsertEmptyRow, form.CheckAddEOFLine,
             form.CheckOnlyLogTHD, form.CheckNoWindow })
        EXPECT_FALSE(check->isEnabled()) << check->objectName().toStdString();
    for (QCheckBox* check : { form.CheckOnlyIdlePort, form.CheckPassword, form.CheckAutoTime, form.CheckMultiWindow,
             form.CheckDeviceAllSaved })
        EXPECT_TRUE(check->isEnabled()) << check->objectName().toStdString();
}

// Holds one set of lists for both kinds, pulse and analog. The test framework builds a new fixture
// for each test, so edits to Lists don't carry over.
class CategoryEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The two kinds have different contents, so loading the wrong kind is noticed. The analog
        // units include an empty one, which is a proper entry.
        Lists.PulseCategories = { "Energy", "Water" };
        Lists.PulseUnits = { "kWh", "L" };
        Lists.AnalogCategories = { "Temperature" };
        Lists.AnalogUnits = { "", "V" };
    }
    static QStringList Items(const QListWidget* list)
    {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
        return items;
    }
    // Item views get their mouse events on the viewport, and visualItemRect is in viewport
    // coordinates, so the click is sent there and not to the list itself.
    static void Click(QListWidget* list, int row)
    {
        list->setCurrentRow(row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
    TProgramOptions Lists;
};

TEST_F(CategoryEditor, AddsCleanedNamesOnceAndWritesBackOnOk)
{
    // Kind 0 loads the pulse lists, as the comparison of the categories below shows.
    auto form = TFormAdvancedOptionsSettings::CreateWithKind(nullptr, 0, Lists);
    EXPECT_EQ(form->windowTitle(), "Advanced Options ");
    EXPECT_EQ(Items(form->ListBoxCategory), Lists.PulseCategories);
    EXPECT_FALSE(form->ButtonAddCategory->isEnabled());
    EXPECT_FALSE(form->ButtonDeleteCategory->isEnabled());

    // Blanks and the full stop at the end are removed before the name is added, so this entry is
    // listed as "Steam".
    form->EditAddCategory->setText("  Steam.  ");
    ASSERT_TRUE(form->ButtonAddCategory->isEnabled());
    form->ButtonAddCategory->click();
    EXPECT_EQ(Items(form->ListBoxCategory), (QStringList { "Energy", "Water", "Steam" }));
    EXPECT_FALSE(form->ButtonAddCategory->isEnabled());
    form->EditAddCategory->setText("Steam");
    EXPECT_FALSE(form->ButtonAddCategory->isEnabled());
    // Nothing is left of this text after cleaning, and an empty category is refused, unlike an
    // empty unit.
    form->EditAddCategory->setText(" . ");
    EXPECT_FALSE(form->ButtonAddCategory->isEnabled());

    // The empty unit is allowed, once.
    form->EditAddUnit->setText("x");
    // QLineEdit signals a change only when the text differs, so "x" is set first to make the empty
    // text count as an edit. The " " further down does the same.
    form->EditAddUnit->setText("");
    ASSERT_TRUE(form->ButtonAddUnit->isEnabled());
    form->ButtonAddUnit->click();
    form->EditAddUnit->setText(" ");
    form->EditAddUnit->setText("");
    EXPECT_FALSE(form->ButtonAddUnit->isEnabled());

    form->ButtonOkClick();
    EXPECT_EQ(Lists.PulseCategories, (QStringList { "Energy", "Water", "Steam" }));
    EXPECT_EQ(Lists.PulseUnits, (QStringList { "kWh", "L", "" }));
    // OK on the pulse kind must leave the analog lists alone.
    EXPECT_EQ(Lists.AnalogCategories, QStringList { "Temperature" });
}

TEST_F(CategoryEditor, DeleteSelectsTheNeighbourAndCancelKeepsTheLists)
{
    TFormAdvancedOptionsSettings form(nullptr, TFormAdvancedOptionsSettings::KindAnalog, Lists);
    form.show();
    EXPECT_EQ(Items(form.ListBoxUnit), (QStringList { "", "V" }));
    // A click on a row copies its text into the edit. "V" is then already listed, so it can be
    // deleted but not added again.
    Click(form.ListBoxUnit, 1);
    EXPECT_EQ(form.EditAddUnit->text(), "V");
    EXPECT_TRUE(form.ButtonDeleteUnit->isEnabled());
    EXPECT_FALSE(form.ButtonAddUnit->isEnabled());

    form.ButtonDeleteUnit->click(); // the last: the one before it is selected
    EXPECT_EQ(Items(form.ListBoxUnit), QStringList { "" });
    EXPECT_EQ(form.ListBoxUnit->currentRow(), 0);
    EXPECT_EQ(form.EditAddUnit->text(), "");
    // The selected unit has an empty text, so Delete has to depend on the selected row and not on
    // the text in the edit.
    EXPECT_TRUE(form.ButtonDeleteUnit->isEnabled());
    form.ButtonDeleteUnit->click(); // the only one
    EXPECT_EQ(form.ListBoxUnit->count(), 0);
    EXPECT_FALSE(form.ButtonDeleteUnit->isEnabled());
    EXPECT_TRUE(form.ButtonAddUnit->isEnabled()); // "" is no longer listed

    Click(form.ListBoxCategory, 0);
    form.ButtonDeleteCategory->click();
    EXPECT_EQ(form.ListBoxCategory->count(), 0);
    // Both lists are empty in the form by now, but Lists is written only on OK, so rejecting
    // leaves it as it was.
    form.reject();
    EXPECT_EQ(Lists.AnalogUnits, (QStringList { "", "V" }));
    EXPECT_EQ(Lists.AnalogCategories, QStringList { "Temperature" });
}

TEST(About, ShowsTheVersionsAndOpensTheWebAddress)
{
    TFormAbout form;
    EXPECT_EQ(form.windowTitle(), "About");
    const QStringList lines = form.MemoVersion->toPlainText().split('\n');
    // Stops the test here if lines are missing, as the checks below index up to lines[7].
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[0], "Logrift:\t\tV3.6.7");
    EXPECT_EQ(lines[1], QString(50, '-'));
    EXPECT_EQ(lines[4], "Quorva K:\tV1.11.1");
    EXPECT_EQ(lines[7], "Ombrel850:\tV1.2.3");
    EXPECT_TRUE(form.MemoVersion->isReadOnly());

    // Must exist before the click, because the opened address is read from it afterwards.
    RecordedShellOpen shell;
    form.show();
    QTest::mouseClick(form.LabelWWW, Qt::LeftButton);
    EXPECT_EQ(shell.Opened, QList<QUrl> { QUrl(form.LabelWWW->text()) });
}

// The versions stand in one column whatever the widths of the names before them, at every text size.
TEST(About, VersionsStandInOneColumn)
{
    // Larger text widens the names and could push one past a tab stop that fits at 9 points, so
    // the alignment is checked at several sizes.
    for (const int points : { 9, 12, 16 }) {
        TFormAbout form;
        QFont font = form.MemoVersion->font();
        font.setPointSize(points);
        form.MemoVersion->setFont(font);
        form.resize(500, 500);
        form.show();
        QTextDocument* document = form.MemoVersion->document();
        QSet<int> columns;
        for (QTextBlock line = document->begin(); line.isValid(); line = line.next()) {
            // Finds the first capital V, so a name containing one would be measured in place of
            // its version. Lines without a V or a tab, such as the row of dashes, are skipped.
            const int v = int(line.text().indexOf('V'));
            if (v < 0 || !line.text().contains('\t'))
                continue;
            QTextCursor at(line);
            // A cursor position counts from the start of the document, so the offset in the line
            // is added to the block's own: in "Logrift:\t\tV3.6.7" the V is at offset 10.
            at.setPosition(line.position() + v);
            columns.insert(form.MemoVersion->cursorRect(at).left());
        }
        // The set keeps each distinct left edge once, so 1 means all versions line up. A count of
        // 0, with no version found, fails too.
        EXPECT_EQ(columns.size(), 1) << points << " pt";
    }
}

} // namespace
