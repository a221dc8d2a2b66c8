#pragma once

#include <QList>
#include <QString>

#include <deque>
#include <functional>
#include <variant>

class QDialog;
class QObject;

// The one door for every question to the user: message boxes, one-line text input, file and folder
// dialogs and modal dialogs. Callers use the static functions; they go to the current implementation:
// a test's ScriptedPrompts, else the Qt dialogs the program installs at start (PromptDialogs), else none:
// a program without widgets logs the text and takes the answer of a box closed without a choice. The
// door itself needs Qt Core alone, so that what only tells or asks the user links no widget module.

// The icon of a message box, named after the caption it usually goes with; None shows a box without
// an icon.
enum class PromptIcon { Confirm, Prompt, Error, Warning, Information, None };
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class PromptAnswer { None, Ok, Cancel, Yes, No };

// Whether the buttons offer `answer`; what closing the box without choosing gives.
bool PromptOffers(PromptButtons buttons, PromptAnswer answer);
PromptAnswer PromptEscapeAnswer(PromptButtons buttons);

// The result of a modal dialog that was not accepted (QDialog::Rejected).
inline constexpr int DialogRejected = 0;

// What the door needs of a modal dialog to script it; only the dialogs unit knows a widget.
struct ModalDialogAccess {
    QString (*Title)(const QDialog&) = nullptr;
    QString (*Name)(const QDialog&) = nullptr;
    // Shows the dialog, runs `script` on it and returns its result; a dialog the script left open is
    // rejected and `leftOpen` set.
    int (*RunScript)(QDialog&, const std::function<void(QDialog&)>& script, bool& leftOpen) = nullptr;
};

struct TextInput {
    bool Accepted = false;
    QString Text;
};

struct FileDialogOptions {
    QString Caption;
    // Filter pairs as "Text file (*.txt)|*.txt|CSV file (*.csv)|*.csv"; several patterns of a pair are
    // separated by ";" ("*.pmt; *.txt"); "*.*" means every file.
    QString Filter;
    int FilterIndex = 1; // 1-based, the pair shown first
    QString FileName; // proposed name, with or without a folder
    QString InitialDir; // "." (or a relative folder): the working folder, which follows the dialogs
    QString DefaultExt; // without the dot; added when the chosen name has no extension
    bool OverwritePrompt = false; // save: ask before replacing an existing file
    bool FileMustExist = true; // open: only existing files
};

struct FileChoice {
    QString FileName; // empty when cancelled
    int FilterIndex = 1; // 1-based, the filter pair in force when the file was chosen
    bool Accepted() const { return !FileName.isEmpty(); }
};

class Prompts {
public:
    // Messages held back for an implementation that goes are dropped with it.
    virtual ~Prompts();

    // A message box; the answer is the button pressed (Escape gives Cancel, or No without Cancel).
    // defaultButton None makes the first button the default.
    static PromptAnswer Message(PromptIcon icon, const QString& caption, const QString& text,
        PromptButtons buttons = PromptButtons::Ok, PromptAnswer defaultButton = PromptAnswer::None);
    // A one-line text with OK and Cancel; password mode hides the characters.
    static TextInput InputText(
        const QString& caption, const QString& prompt, const QString& value, bool password = false);
    static FileChoice OpenFile(const FileDialogOptions& options);
    static FileChoice SaveFile(const FileDialogOptions& options);
    // The chosen folder, or empty when cancelled.
    static QString ChooseFolder(const QString& caption, const QString& folder = {});
    // Shows the dialog modally and returns its result code (QDialog::Accepted, Rejected or what done() set).
    // The caller owns the dialog; it must not delete itself on close.
    static int ShowModal(QDialog& dialog);

    static Prompts& Current();
    // Installs an implementation (nullptr: the program's dialogs, or none) and returns the one it replaces.
    static Prompts* Install(Prompts* prompts);
    // The dialogs shown when no implementation is installed, and how a scripted test reaches a modal
    // dialog (see InstallPromptDialogs).
    static void SetDialogs(Prompts* dialogs, const ModalDialogAccess& access);

    // While one lives, the main thread is inside an exchange of a connection (a request chosen, a
    // reply handled, the exchange ended). A message that only tells (an OK button alone) raised there
    // is not shown at once, where the box's event loop would hold the connection until OK: it is
    // shown after the exchange, from a posted event, one box at a time, and the call answers OK at
    // once. Its owner (see BoxOwner; else the scope's, the connection's master) keys those boxes: one
    // of the same owner, caption and text that waits or is open already is not shown again, so a
    // meter that keeps refusing leaves one box, not a pile. Scopes nest.
    class ExchangeScope {
    public:
        explicit ExchangeScope(const QObject* owner);
        ~ExchangeScope();
        ExchangeScope(const ExchangeScope&) = delete;
        ExchangeScope& operator=(const ExchangeScope&) = delete;

    private:
        const QObject* OuterOwner;
    };
    // While one lives, a box held back from the exchange is `owner`'s (the device whose reply is
    // handled). Outside an exchange it changes nothing.
    class BoxOwner {
    public:
        explicit BoxOwner(const QObject* owner);
        ~BoxOwner();
        BoxOwner(const BoxOwner&) = delete;
        BoxOwner& operator=(const BoxOwner&) = delete;

    private:
        const QObject* OuterOwner;
    };
    // A word that counts what it tells (writes given up): `count` more, told as `text(total)`. Raised
    // inside an exchange like a message with an OK button alone, but one of the same owner, caption
    // and `topic` still waiting to be shown takes it in, its total `count` more and its text made
    // anew; one open already is left as it is, and the next tells those raised since. So a run of
    // them is one word naming how many, and none is lost behind an open box of the same text.
    // Outside an exchange: shown at once.
    static void Tally(PromptIcon icon, const QString& caption, const QString& topic, int count,
        const std::function<QString(int)>& text);
    // Messages held back from an exchange that are not shown yet, or open now.
    static int HeldBackMessages();

    // Questions open now: the calls above that ask (a box with more than an OK button, text input,
    // a file or folder chooser, a modal dialog) whose loop runs. A word to the user (a box with an OK
    // button alone) is no question: nothing its answer does reaches a meter.
    static int QuestionsOpen();
    // Boxes open now, questions and words alike, whose loop runs under their caller (a message held
    // back from an exchange is not one: it is shown from a posted event, under no caller).
    static int BoxesOpen();
    // Runs `work` once no box is open and the code that opened it has returned to the event loop:
    // from a posted event after the last one closes, checked again when it runs (a handler that asks
    // its next question at once keeps it waiting). A window freed under a page whose handler still
    // waits for its box would be used by that handler once the box closes. At once when no box is
    // open; never when `context` has gone first.
    static void WhenNoBoxOpen(const QObject* context, std::function<void()> work);

protected:
    virtual PromptAnswer DoMessage(
        PromptIcon icon, const QString& caption, const QString& text, PromptButtons buttons, PromptAnswer defaultButton)
        = 0;
    virtual TextInput DoInputText(const QString& caption, const QString& prompt, const QString& value, bool password)
        = 0;
    virtual FileChoice DoOpenFile(const FileDialogOptions& options) = 0;
    virtual FileChoice DoSaveFile(const FileDialogOptions& options) = 0;
    virtual QString DoChooseFolder(const QString& caption, const QString& folder) = 0;
    virtual int DoShowModal(QDialog& dialog) = 0;

private:
    // Shows the messages held back from exchanges, in order, each once the one before is closed.
    static void ShowHeldBack();
    // Counts a box open for its lifetime, and a question when it asks.
    class QuestionScope {
    public:
        explicit QuestionScope(bool asks = true);
        ~QuestionScope();
        QuestionScope(const QuestionScope&) = delete;
        QuestionScope& operator=(const QuestionScope&) = delete;

    private:
        bool Asks;
    };
    static void RunAfterQuestions();
};

enum class AskKind { Message, Text, OpenFile, SaveFile, Folder, Dialog };

// What a question looked like, as ScriptedPrompts records it.
struct AskedQuestion {
    AskKind Kind = AskKind::Message;
    QString Caption; // also the dialog's window title
    QString Text; // message text, input prompt, or the dialog's object name
    PromptIcon Icon = PromptIcon::Information; // messages
    PromptButtons Buttons = PromptButtons::Ok; // messages
    QString Default; // proposed text, file name or folder
    QString Folder; // file dialogs: the folder asked to open in (empty: where the last one was left)
    QString Filter; // file dialogs
    bool Password = false; // text input
    bool Answered = true; // false when the script had no fitting answer
};

// Answers questions from a script, for tests. While it exists it is the current implementation
// (the one before comes back when it goes). Every question is recorded in order.
//
// Answers are taken in order; each must fit the question (a button for a message, a text for a
// text input, a file for a file dialog, a folder, a dialog callback). When the next answer does not
// fit, or none is left, the question is answered "cancelled" (Cancel, or No without a Cancel button,
// or OK for an OK-only box; no text; no file; no folder; Rejected), marked not answered, logged as a
// warning, and reported to the Unexpected handler (tests set it to fail, e.g. with ADD_FAILURE()).
// A misfit answer stays queued for the next question.
class ScriptedPrompts : public Prompts {
public:
    using DialogScript = std::function<void(QDialog&)>;

    ScriptedPrompts();
    ~ScriptedPrompts() override;
    ScriptedPrompts(const ScriptedPrompts&) = delete;
    ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;

    ScriptedPrompts& Answer(PromptAnswer button);
    // The box stays open while `whileOpen` runs (it may run the event loop, as a box's own loop
    // does, until the test has seen what it waits for), then it is answered with `button`.
    ScriptedPrompts& Answer(PromptAnswer button, std::function<void()> whileOpen);
    ScriptedPrompts& AnswerText(const QString& text); // accepted with this text
    ScriptedPrompts& CancelText();
    ScriptedPrompts& AnswerFile(const QString& path, int filterIndex = 1); // empty path: cancelled
    ScriptedPrompts& AnswerFolder(const QString& path); // empty path: cancelled
    // Runs instead of the dialog's modal loop, with the dialog shown: fill its fields and call
    // accept(), reject() or done(n). A dialog left open is rejected and reported as unexpected.
    ScriptedPrompts& OnDialog(DialogScript script);

    const QList<AskedQuestion>& Asked() const { return Questions; }
    void ClearAsked() { Questions.clear(); }
    int Pending() const { return static_cast<int>(Script.size()); }

    // Called with a description whenever the script did not fit; the default for new instances can
    // be set once (e.g. by a test main) with SetDefaultUnexpected.
    std::function<void(const QString&)> Unexpected;
    static void SetDefaultUnexpected(std::function<void(const QString&)> handler);

protected:
    PromptAnswer DoMessage(PromptIcon icon, const QString& caption, const QString& text, PromptButtons buttons,
        PromptAnswer defaultButton) override;
    TextInput DoInputText(const QString& caption, const QString& prompt, const QString& value, bool password) override;
    FileChoice DoOpenFile(const FileDialogOptions& options) override;
    FileChoice DoSaveFile(const FileDialogOptions& options) override;
    QString DoChooseFolder(const QString& caption, const QString& folder) override;
    int DoShowModal(QDialog& dialog) override;

private:
    struct FolderAnswer {
        QString Path;
    };
    struct ButtonAnswer {
        PromptAnswer Button = PromptAnswer::None;
        std::function<void()> WhileOpen;
    };
    using Entry = std::variant<ButtonAnswer, TextInput, FileChoice, FolderAnswer, DialogScript>;

    template <typename T> bool Take(AskedQuestion question, T& answer);
    void Report(const QString& what);
    FileChoice File(AskKind kind, const FileDialogOptions& options);

    std::deque<Entry> Script;
    QList<AskedQuestion> Questions;
    Prompts* Previous = nullptr;
};
