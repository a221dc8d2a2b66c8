/*
 * Tests the layer through which the program asks its questions. Callers use the static functions
 * of Prompts, which turn to the implementation in force: ScriptedPrompts takes prepared answers
 * from a queue and records what was asked, while QtPrompts shows real dialogs. A ScriptedPrompts
 * object is in force from its construction to its destruction, so a test that declares none gets
 * real windows. Such a test must queue its action before the call that blocks. Further tests cover
 * boxes held back during an exchange and work that waits until no box is open.
 */
#include "PromptDialogs.h"

#include "TestUtil.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A small form of the kind the program shows modally: a name edit and OK/Cancel.
class NameDialog : public QDialog {
public:
    NameDialog()
    {
        // ScriptedPrompts records this name as the question's text and the window title as its
        // caption, so a test below relies on both.
        setObjectName("FormName");
        setWindowTitle("Device Properties");
        auto* layout = new QVBoxLayout(this);
        Edit = new QLineEdit(this);
        Edit->setObjectName("EditName");
        Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        layout->addWidget(Edit);
        layout->addWidget(Buttons);
        connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }
    QLineEdit* Edit;
    QDialogButtonBox* Buttons;
};

// Runs the action on the modal widget once the nested event loop has started.
void WhenModal(std::function<void(QWidget&)> action)
{
    // Call this before the blocking call: the zero timer fires when events are next processed,
    // which is inside the dialog's own loop. What the action captures by reference stays alive
    // because the blocking call returns after the action has closed the dialog. With no modal
    // widget the assertion fails and the action is skipped.
    QTimer::singleShot(0, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        action(*modal);
    });
}

} // namespace

TEST(ScriptedPrompts, AnswersInOrderAndRecordsEveryQuestion)
{
    ScriptedPrompts prompts;
    // Answers are used in the order queued, one per question, and each kind of question needs its
    // own kind of answer.
    prompts.Answer(PromptAnswer::Yes)
        .AnswerText("secret")
        .AnswerFile("/tmp/a.pmt", 2)
        .AnswerFolder("/tmp/logs")
        .Answer(PromptAnswer::Cancel);

    EXPECT_EQ(Prompts::Message(PromptIcon::Confirm, "Confirm", "Send?", PromptButtons::YesNo), PromptAnswer::Yes);
    const TextInput password = Prompts::InputText("Password", "Password:", "", true);
    EXPECT_TRUE(password.Accepted);
    EXPECT_EQ(password.Text, "secret");
    FileDialogOptions options;
    options.Caption = "Import";
    options.Filter = "Device Settings file (*.pmt, *.txt)|*.pmt; *.txt|Any file (*.*)|*.*";
    const FileChoice file = Prompts::OpenFile(options);
    EXPECT_EQ(file.FileName, "/tmp/a.pmt");
    EXPECT_EQ(file.FilterIndex, 2);
    EXPECT_EQ(Prompts::ChooseFolder("Choose the destination folder", "/tmp"), "/tmp/logs");
    EXPECT_EQ(
        Prompts::Message(PromptIcon::Warning, "Warning", "Go on?", PromptButtons::YesNoCancel), PromptAnswer::Cancel);

    const QList<AskedQuestion>& asked = prompts.Asked();
    ASSERT_EQ(asked.size(), 5);
    EXPECT_EQ(asked[0].Kind, AskKind::Message);
    EXPECT_EQ(asked[0].Caption, "Confirm");
    EXPECT_EQ(asked[0].Text, "Send?");
    EXPECT_EQ(asked[0].Icon, PromptIcon::Confirm);
    EXPECT_EQ(asked[0].Buttons, PromptButtons::YesNo);
    EXPECT_EQ(asked[1].Kind, AskKind::Text);
    EXPECT_EQ(asked[1].Text, "Password:");
    EXPECT_TRUE(asked[1].Password);
    EXPECT_EQ(asked[2].Kind, AskKind::OpenFile);
    EXPECT_EQ(asked[2].Filter, options.Filter);
    EXPECT_EQ(asked[3].Kind, AskKind::Folder);
    // For a folder question the default is the folder it was to start in.
    EXPECT_EQ(asked[3].Default, "/tmp");
    EXPECT_EQ(asked[4].Buttons, PromptButtons::YesNoCancel);
    EXPECT_EQ(prompts.Pending(), 0);
}

TEST(ScriptedPrompts, AMissingOrMisfitAnswerCancelsAndIsReported)
{
    ScriptedPrompts prompts;
    QStringList reports;
    prompts.Unexpected = [&](const QString& what) { reports << what; };
    prompts.AnswerText("abc").Answer(PromptAnswer::Ok);

    // A text answer waits at the front: the message is cancelled, and the text stays for later.
    EXPECT_EQ(Prompts::Message(PromptIcon::Confirm, "Confirm", "Delete?", PromptButtons::YesNo), PromptAnswer::No);
    EXPECT_EQ(Prompts::InputText("Prompt", "Name:", "old").Text, "abc");
    // OK is no button of a Yes/No box.
    EXPECT_EQ(
        Prompts::Message(PromptIcon::Confirm, "Confirm", "Reset?", PromptButtons::YesNoCancel), PromptAnswer::Cancel);
    // Nothing left.
    const TextInput text = Prompts::InputText("Prompt", "Name:", "old");
    // The OK was used up although it did not fit, unlike the text answer before it, so the queue
    // is empty from here.
    EXPECT_FALSE(text.Accepted);
    EXPECT_FALSE(Prompts::SaveFile({}).Accepted());
    // The result without a fitting answer depends on the buttons: No for Yes/No, Cancel for
    // Yes/No/Cancel, and OK where that is the sole button.
    EXPECT_EQ(Prompts::Message(PromptIcon::Error, "Error", "Failed", PromptButtons::Ok), PromptAnswer::Ok);
    NameDialog dialog;
    EXPECT_EQ(Prompts::ShowModal(dialog), QDialog::Rejected);

    // Seven questions were asked and the first text input alone was answered, which leaves six
    // reports.
    ASSERT_EQ(reports.size(), 6);
    EXPECT_TRUE(reports[0].contains("Delete?")) << reports[0].toStdString();
    EXPECT_TRUE(reports[1].contains("OK")) << reports[1].toStdString();
    QList<bool> answered;
    for (const AskedQuestion& q : prompts.Asked())
        answered << q.Answered;
    EXPECT_EQ(answered, QList<bool>({ false, true, false, false, false, false, false }));
}

TEST(ScriptedPrompts, ModalDialogRunsTheScriptInsteadOfItsLoop)
{
    ScriptedPrompts prompts;
    QStringList reports;
    prompts.Unexpected = [&](const QString& what) { reports << what; };
    prompts
        .OnDialog([](QDialog& d) {
            // The dialog is really shown while its script runs, so code that depends on visibility
            // sees it visible.
            EXPECT_TRUE(d.isVisible());
            d.findChild<QLineEdit*>("EditName")->setText("Meter 7");
            // The click goes through the button box to accept, which gives the first result,
            // Accepted.
            d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        })
        .OnDialog([](QDialog& d) { d.done(5); })
        .OnDialog([](QDialog&) {}); // leaves it open

    NameDialog dialog;
    EXPECT_EQ(Prompts::ShowModal(dialog), QDialog::Accepted);
    EXPECT_EQ(dialog.Edit->text(), "Meter 7");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Prompts::ShowModal(dialog), 5);
    // The third script returns without closing the dialog, so it is hidden, counted as Rejected
    // and reported once.
    EXPECT_EQ(Prompts::ShowModal(dialog), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(reports.size(), 1);

    ASSERT_EQ(prompts.Asked().size(), 3);
    EXPECT_EQ(prompts.Asked()[0].Kind, AskKind::Dialog);
    EXPECT_EQ(prompts.Asked()[0].Caption, "Device Properties");
    EXPECT_EQ(prompts.Asked()[0].Text, "FormName");
}

TEST(ScriptedPrompts, InstalledForItsScopeOnly)
{
    Prompts* before = &Prompts::Current();
    {
        // The objects nest: destroying the inner one puts the outer one back in force, and
        // destroying that restores the implementation found at the start.
        ScriptedPrompts outer;
        EXPECT_EQ(&Prompts::Current(), &outer);
        {
            ScriptedPrompts inner;
            EXPECT_EQ(&Prompts::Current(), &inner);
        }
        EXPECT_EQ(&Prompts::Current(), &outer);
    }
    EXPECT_EQ(&Prompts::Current(), before);
    EXPECT_NE(dynamic_cast<QtPrompts*>(before), nullptr);
}

// A box raised inside an exchange is shown after it, one at a time, once per owner and text; a question
// is asked at once; a box held for an implementation that has gone is dropped with it.
TEST(Prompts, ABoxRaisedInsideAnExchangeIsShownAfterItOnceAtATime)
{
    QObject deviceA;
    QObject deviceB;
    ScriptedPrompts prompts;
    QStringList order;
    QObject master;
    // Raises a box from within an exchange of its own on the same master. The owner tells equal
    // texts of two devices apart, and the OK comes back without waiting for the box to be shown.
    const auto raise = [&master](const QObject* owner, const QString& text) {
        const Prompts::ExchangeScope exchange(&master);
        const Prompts::BoxOwner own(owner);
        return Prompts::Message(PromptIcon::Confirm, "Confirm", text);
    };
    // Yes is first in the queue because the question overtakes the boxes held back before it. The
    // other three answers follow the order in which the boxes are shown, and their callbacks run
    // while the box is open.
    prompts.Answer(PromptAnswer::Yes)
        .Answer(PromptAnswer::Ok,
            [&] {
                order << "A open";
                // The meter repeats itself while its box is open; another box waits for this one.
                EXPECT_EQ(raise(&deviceA, "Over limit"), PromptAnswer::Ok);
                // The same text from the same owner is dropped while its box is open, but Fault is
                // new and is held back behind the box of deviceB. Processing events next must not
                // open either of them inside this one.
                EXPECT_EQ(raise(&deviceA, "Fault"), PromptAnswer::Ok);
                QCoreApplication::processEvents();
                order << "A closing";
            })
        .Answer(PromptAnswer::Ok, [&] { order << "B"; })
        .Answer(PromptAnswer::Ok, [&] { order << "Fault"; });
    {
        const Prompts::ExchangeScope exchange(&master);
        EXPECT_EQ(raise(&deviceA, "Over limit"), PromptAnswer::Ok);
        EXPECT_EQ(raise(&deviceA, "Over limit"), PromptAnswer::Ok);
        EXPECT_EQ(raise(&deviceB, "Over limit"), PromptAnswer::Ok);
        // A question is asked at once.
        EXPECT_EQ(Prompts::Message(PromptIcon::Confirm, "Confirm", "Send?", PromptButtons::YesNo), PromptAnswer::Yes);
    }
    ASSERT_EQ(prompts.Asked().size(), 1);
    // Three boxes were raised, but the repeated one of deviceA counts once, so two are held.
    EXPECT_EQ(Prompts::HeldBackMessages(), 2);
    // Held boxes are shown from the event loop, so the test has to let it run.
    EXPECT_TRUE(QTest::qWaitFor([] { return Prompts::HeldBackMessages() == 0; }, 5000));
    EXPECT_EQ(order, QStringList({ "A open", "A closing", "B", "Fault" }));
    EXPECT_EQ(prompts.Asked().size(), 4);
    EXPECT_EQ(prompts.Pending(), 0);

    // Outside an exchange a box is shown at once, whoever owns it.
    prompts.Answer(PromptAnswer::Ok);
    {
        const Prompts::BoxOwner own(&deviceA);
        Prompts::Message(PromptIcon::Error, "Error", "Now");
    }
    EXPECT_EQ(prompts.Asked().last().Text, "Now");

    // Held for an implementation that goes before the box is shown: nobody is asked.
    {
        ScriptedPrompts inner;
        raise(&deviceA, "Gone");
    }
    EXPECT_EQ(Prompts::HeldBackMessages(), 0);
    // Gives a box that was still held the chance to appear; the count stays at the four asked
    // first and Now.
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts.Asked().size(), 5);
}

TEST(Prompts, WorkWaitingForTheQuestionsRunsOnlyOnceTheAskingCodeHasReturned)
{
    ScriptedPrompts prompts;
    QStringList order;
    // Work is tied to a context object; goneFirst is destroyed while its work still waits, and
    // that work must be dropped.
    auto context = std::make_unique<QObject>();
    auto goneFirst = std::make_unique<QObject>();
    // Without a question open it runs at once.
    Prompts::WhenNoBoxOpen(context.get(), [&] { order << "at once"; });
    EXPECT_EQ(order, QStringList { "at once" });
    order.clear();

    // A handler asks twice in a row; the work is queued inside the first question's loop and must not
    // run inside the second one, nor before the handler has returned.
    const auto handler = [&] {
        EXPECT_EQ(Prompts::Message(PromptIcon::Confirm, "Confirm", "First?", PromptButtons::YesNo), PromptAnswer::Yes);
        order << "first answered";
        EXPECT_EQ(Prompts::Message(PromptIcon::Confirm, "Confirm", "Second?", PromptButtons::YesNo), PromptAnswer::Yes);
        order << "handler returns";
    };
    prompts
        .Answer(PromptAnswer::Yes,
            [&] {
                EXPECT_EQ(Prompts::QuestionsOpen(), 1);
                // Both pieces of work are queued while the first question is open, and processing
                // events below must leave them waiting.
                Prompts::WhenNoBoxOpen(context.get(), [&] { order << "work"; });
                Prompts::WhenNoBoxOpen(goneFirst.get(), [&] { order << "work of a context gone"; });
                QCoreApplication::processEvents();
            })
        .Answer(PromptAnswer::Yes, [&] {
            // The event posted when the first question closed runs here, and waits on.
            QCoreApplication::processEvents();
            order << "second open";
            // From here the work tied to this object must not run, which is why its text is
            // missing from the expected order.
            goneFirst.reset();
        });
    // The handler is started from the event loop, so that the loop regains control after it
    // returns and can then run the waiting work.
    QTimer::singleShot(0, handler);
    EXPECT_TRUE(QTest::qWaitFor([&] { return order.contains("work"); }, 5000));
    EXPECT_EQ(order, QStringList({ "first answered", "second open", "handler returns", "work" }));
    EXPECT_EQ(Prompts::QuestionsOpen(), 0);
}

// A box with an OK button alone is a word: a box open, whose loop work waiting for the boxes waits
// for, but no question; one that asks is both.
TEST(Prompts, AWordIsABoxOpenButNoQuestion)
{
    ScriptedPrompts prompts;
    QList<std::pair<int, int>> open; // questions, boxes
    const auto count = [&] { open.append({ Prompts::QuestionsOpen(), Prompts::BoxesOpen() }); };
    prompts.Answer(PromptAnswer::Ok, count).Answer(PromptAnswer::Yes, count);
    // Without a buttons argument the box has OK alone, so the callback sees 0 questions and 1 box;
    // the Yes/No box after it gives 1 and 1.
    Prompts::Message(PromptIcon::Warning, "Warning", "Told.");
    Prompts::Message(PromptIcon::Confirm, "Confirm", "Sure?", PromptButtons::YesNo);
    EXPECT_EQ(open, (QList<std::pair<int, int>> { { 0, 1 }, { 1, 1 } }));
    EXPECT_EQ(Prompts::BoxesOpen(), 0);
}

TEST(QtPrompts, MessageBoxShowsTheQuestionAndReturnsTheButtonPressed)
{
    // Rows with NoButton close the box without a click; the result is then the declining answer of
    // the set: No for Yes/No, otherwise Cancel.
    const struct {
        PromptButtons Buttons;
        QMessageBox::StandardButton Press; // NoButton: Escape
        PromptAnswer Answer;
    } cases[] = {
        { PromptButtons::YesNo, QMessageBox::Yes, PromptAnswer::Yes },
        { PromptButtons::YesNo, QMessageBox::No, PromptAnswer::No },
        { PromptButtons::YesNo, QMessageBox::NoButton, PromptAnswer::No },
        { PromptButtons::YesNoCancel, QMessageBox::NoButton, PromptAnswer::Cancel },
        { PromptButtons::OkCancel, QMessageBox::Ok, PromptAnswer::Ok },
        { PromptButtons::OkCancel, QMessageBox::NoButton, PromptAnswer::Cancel },
        { PromptButtons::Ok, QMessageBox::Ok, PromptAnswer::Ok },
    };
    for (const auto& c : cases) {
        // These are filled by the action inside the box's loop and can be checked once Message has
        // returned.
        QString caption, text;
        QMessageBox::StandardButtons shown;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        WhenModal([&](QWidget& w) {
            // A cast to a reference throws if some other kind of widget is modal, so a wrong
            // dialog cannot pass unnoticed.
            auto& box = dynamic_cast<QMessageBox&>(w);
            caption = box.windowTitle();
            text = box.text();
            shown = box.standardButtons();
            icon = box.icon();
            if (c.Press == QMessageBox::NoButton)
                box.reject(); // what Escape does
            else
                box.button(c.Press)->click();
        });
        EXPECT_EQ(Prompts::Message(PromptIcon::Confirm, "Confirm", "Are you sure?", c.Buttons), c.Answer);
        EXPECT_EQ(caption, "Confirm");
        EXPECT_EQ(text, "Are you sure?");
        EXPECT_EQ(icon, QMessageBox::Question);
        EXPECT_EQ(shown.testFlag(QMessageBox::Cancel),
            c.Buttons == PromptButtons::OkCancel || c.Buttons == PromptButtons::YesNoCancel);
    }
}

TEST(QtPrompts, MessageBoxShowsTheIconAsked)
{
    const struct {
        PromptIcon Asked;
        QMessageBox::Icon Shown;
    } cases[] = {
        { PromptIcon::Confirm, QMessageBox::Question },
        { PromptIcon::Prompt, QMessageBox::Information },
        { PromptIcon::Error, QMessageBox::Critical },
        { PromptIcon::Warning, QMessageBox::Warning },
        { PromptIcon::None, QMessageBox::NoIcon },
    };
    for (const auto& c : cases) {
        QMessageBox::Icon icon = QMessageBox::Information;
        WhenModal([&](QWidget& w) {
            auto& box = dynamic_cast<QMessageBox&>(w);
            icon = box.icon();
            // OK is there to click because Message shows it when no buttons are given.
            box.button(QMessageBox::Ok)->click();
        });
        Prompts::Message(c.Asked, "Prompt", "Load the device settings successfully.");
        EXPECT_EQ(icon, c.Shown) << int(c.Asked);
    }
}

TEST(QtPrompts, PasswordInputHidesTheCharacters)
{
    // Starts as Normal, so the Password checked below has to come from the dialog.
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    WhenModal([&](QWidget& w) {
        auto& dialog = dynamic_cast<QInputDialog&>(w);
        echo = dialog.textEchoMode();
        dialog.setTextValue("1234");
        dialog.accept();
    });
    const TextInput input = Prompts::InputText("Password", "Password:", "", true);
    EXPECT_TRUE(input.Accepted);
    EXPECT_EQ(input.Text, "1234");
    EXPECT_EQ(echo, QLineEdit::Password);

    WhenModal([](QWidget& w) { dynamic_cast<QDialog&>(w).reject(); });
    EXPECT_FALSE(Prompts::InputText("Prompt", "Name:", "x").Accepted);
}

TEST(QtPrompts, SaveDialogAddsTheDefaultExtensionAndReportsTheFilter)
{
    // Each pair of description and patterns becomes one Qt filter: the comma between patterns
    // goes, since Qt parts them by spaces, and the pattern for any file becomes a lone asterisk.
    EXPECT_EQ(QtPrompts::NameFilters("Device Settings file (*.pmt, *.txt)|*.pmt; *.txt|Any file (*.*)|*.*"),
        QStringList({ "Device Settings file (*.pmt *.txt)", "Any file (*)" }));

    QTemporaryDir dir;
    FileDialogOptions options;
    options.Caption = "Save to File";
    options.Filter = "Text file (*.txt)|*.txt|CSV file (*.csv)|*.csv|Excel file (*.xls)|*.xls";
    // Filters count from 1, so 3 preselects the Excel filter.
    options.FilterIndex = 3;
    options.DefaultExt = "xls";
    options.InitialDir = dir.path();
    // The name has no extension, so the dialog completes it to Max and Min.xls.
    options.FileName = "Max and Min";
    WhenModal([](QWidget& w) {
        auto& dialog = dynamic_cast<QFileDialog&>(w);
        EXPECT_EQ(dialog.selectedNameFilter(), "Excel file (*.xls)");
        // QFileDialog declares accept as protected, so it is called by name through the
        // meta-object system.
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    const FileChoice choice = Prompts::SaveFile(options);
    EXPECT_EQ(choice.FileName, dir.filePath("Max and Min.xls"));
    EXPECT_EQ(choice.FilterIndex, 3);

    WhenModal([](QWidget& w) { dynamic_cast<QDialog&>(w).reject(); });
    EXPECT_FALSE(Prompts::SaveFile(options).Accepted());
}

// A dialog asked to open in the working folder (".") opens where the last file was chosen, as the
// system's dialogs move that folder, while the program's own working folder stays put; the
// scripted prompts record the folder asked.
TEST(QtPrompts, TheWorkingFolderFollowsTheFileChosen)
{
    const QString started = QDir::currentPath();
    QTemporaryDir dir;
    FileDialogOptions options;
    options.Filter = "Text file (*.txt)|*.txt";
    options.InitialDir = dir.path();
    // No DefaultExt is set here, so the .txt in the result comes from the filter.
    options.FileName = "Event Log";
    WhenModal([](QWidget& w) { QMetaObject::invokeMethod(&dynamic_cast<QFileDialog&>(w), "accept"); });
    ASSERT_EQ(Prompts::SaveFile(options).FileName, dir.filePath("Event Log.txt"));

    FileDialogOptions working;
    working.InitialDir = ".";
    QString opened;
    WhenModal([&opened](QWidget& w) {
        auto& dialog = dynamic_cast<QFileDialog&>(w);
        opened = dialog.directory().absolutePath();
        dialog.reject();
    });
    EXPECT_FALSE(Prompts::SaveFile(working).Accepted());
    EXPECT_EQ(opened, QDir(dir.path()).absolutePath());
    // The remembered folder is separate from the process's current directory, which has to stay as
    // it was.
    EXPECT_EQ(QDir::currentPath(), started);

    // From here the script is in force, so OpenFile shows no window. No answer is queued, and the
    // empty handler takes the report of that. The folder is recorded as asked, not resolved.
    ScriptedPrompts script;
    script.Unexpected = [](const QString&) {};
    Prompts::OpenFile(working);
    ASSERT_EQ(script.Asked().size(), 1);
    EXPECT_EQ(script.Asked().first().Folder, ".");
}

TEST(QtPrompts, ShowModalRunsTheDialogsOwnLoop)
{
    NameDialog dialog;
    // With no script in force the dialog runs its real loop, and the action closes it from inside.
    // The edit can still be read afterwards because the dialog object belongs to the test.
    WhenModal([](QWidget& w) {
        auto& d = dynamic_cast<NameDialog&>(w);
        d.Edit->setText("Line A");
        d.accept();
    });
    EXPECT_EQ(Prompts::ShowModal(dialog), QDialog::Accepted);
    EXPECT_EQ(dialog.Edit->text(), "Line A");
}
