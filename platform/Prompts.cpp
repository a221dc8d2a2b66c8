/*
 * Routes a request for a message, text, file, folder or modal dialog to the current
 * implementation: an installed one first, then the program's real dialogs, then one that asks
 * nobody. Plain notices raised while an exchange scope is open are queued and shown later from the
 * event loop, with repeats dropped and tallies summed, and work can be put off until no counted
 * box is open. The queues and counters are function-local statics without locks, so calls belong
 * on one thread. A scripted implementation installs itself, answers from a prepared list and
 * records what was asked.
 */
#include "Prompts.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtDebug>

#include <algorithm>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace {

Prompts*& Installed()
{
    static Prompts* prompts = nullptr;
    return prompts;
}

QString ButtonName(PromptAnswer answer)
{
    switch (answer) {
    case PromptAnswer::None:
        return "None";
    case PromptAnswer::Ok:
        return "OK";
    case PromptAnswer::Cancel:
        return "Cancel";
    case PromptAnswer::Yes:
        return "Yes";
    case PromptAnswer::No:
        return "No";
    }
    return {};
}

} // namespace

bool PromptOffers(PromptButtons buttons, PromptAnswer answer)
{
    switch (buttons) {
    case PromptButtons::Ok:
        return answer == PromptAnswer::Ok;
    case PromptButtons::OkCancel:
        return answer == PromptAnswer::Ok || answer == PromptAnswer::Cancel;
    case PromptButtons::YesNo:
        return answer == PromptAnswer::Yes || answer == PromptAnswer::No;
    case PromptButtons::YesNoCancel:
        return answer == PromptAnswer::Yes || answer == PromptAnswer::No || answer == PromptAnswer::Cancel;
    }
    return false;
}

// The answer for a box closed without a choice. It is one the box offers: a Yes/No box has no
// Cancel and gives No, and a lone OK gives OK.
PromptAnswer PromptEscapeAnswer(PromptButtons buttons)
{
    switch (buttons) {
    case PromptButtons::Ok:
        return PromptAnswer::Ok;
    case PromptButtons::YesNo:
        return PromptAnswer::No;
    case PromptButtons::OkCancel:
    case PromptButtons::YesNoCancel:
        break;
    }
    return PromptAnswer::Cancel;
}

namespace {

// Copied by a ScriptedPrompts when it is constructed, so setting it later doesn't reach one that
// already exists.
std::function<void(const QString&)>& DefaultUnexpected()
{
    static std::function<void(const QString&)> handler;
    return handler;
}

QString KindName(AskKind kind)
{
    switch (kind) {
    case AskKind::Message:
        return "message box";
    case AskKind::Text:
        return "text input";
    case AskKind::OpenFile:
        return "open dialog";
    case AskKind::SaveFile:
        return "save dialog";
    case AskKind::Folder:
        return "folder dialog";
    case AskKind::Dialog:
        return "modal dialog";
    }
    return {};
}

// A message raised inside an exchange, shown after it.
struct THeldBackMessage {
    Prompts* Target = nullptr; // the implementation current when it was raised
    QPointer<const QObject> Owner;
    // Tells a message raised without an owner from one whose owner has since been destroyed; Owner
    // is null in both cases.
    bool Owned = false;
    PromptIcon Icon = PromptIcon::Information;
    QString Caption;
    QString Text;
    PromptAnswer Default = PromptAnswer::None;
    // A tally's topic and how many it tells (Prompts::Tally); none for a plain message.
    QString Topic;
    int Count = 0;

    bool Same(const QObject* owner, const QString& caption, const QString& text) const
    {
        // A box whose owner has gone keys nothing: another object may have its address now.
        return (Owned ? Owner && Owner.data() == owner : !owner) && Caption == caption && Text == text;
    }
};

// State shared by the scopes, Message, Tally and ShowHeldBack. Waiting is shown front to back, and
// Open keeps the box on screen out of Waiting while still letting repeats be recognised.
struct THeldBack {
    int Depth = 0; // exchange scopes open
    const QObject* Owner = nullptr; // of the innermost scope
    std::deque<THeldBackMessage> Waiting;
    std::optional<THeldBackMessage> Open; // the one shown now
    bool Posted = false;
};

THeldBack& HeldBack()
{
    static THeldBack held;
    return held;
}

// The boxes open (and of them the questions) and what waits for them all to close.
struct TAfterQuestions {
    int Open = 0;
    int Asking = 0;
    std::vector<std::pair<QPointer<const QObject>, std::function<void()>>> Waiting;
    bool Posted = false;
};

TAfterQuestions& AfterQuestions()
{
    static TAfterQuestions after;
    return after;
}

// A program that installed no dialogs (one without widgets) asks nobody: the text goes to the log, and the
// answer is the one a box closed without a choice gives, so nothing a question guards is done.
class TNoDialogs : public Prompts {
protected:
    PromptAnswer DoMessage(
        PromptIcon, const QString& caption, const QString& text, PromptButtons buttons, PromptAnswer) override
    {
        qWarning().noquote() << caption + QStringLiteral(": ") + text;
        return PromptEscapeAnswer(buttons);
    }
    TextInput DoInputText(const QString& caption, const QString&, const QString& value, bool) override
    {
        qWarning().noquote() << caption + QStringLiteral(": no text can be asked for");
        return { false, value };
    }
    FileChoice DoOpenFile(const FileDialogOptions& options) override { return NoFile(options); }
    FileChoice DoSaveFile(const FileDialogOptions& options) override { return NoFile(options); }
    QString DoChooseFolder(const QString& caption, const QString&) override
    {
        qWarning().noquote() << caption + QStringLiteral(": no folder can be chosen");
        return {};
    }
    int DoShowModal(QDialog&) override { return DialogRejected; }

private:
    static FileChoice NoFile(const FileDialogOptions& options)
    {
        qWarning().noquote() << options.Caption + QStringLiteral(": no file can be chosen");
        return {};
    }
};

struct TDialogs {
    Prompts* Shown = nullptr; // the real dialogs, once the program has installed them
    ModalDialogAccess Access;
};

TDialogs& Dialogs()
{
    static TDialogs dialogs;
    return dialogs;
}

} // namespace

// --- the door ---

Prompts& Prompts::Current()
{
    static TNoDialogs none;
    if (Prompts* prompts = Installed())
        return *prompts;
    return Dialogs().Shown ? *Dialogs().Shown : none;
}

void Prompts::SetDialogs(Prompts* dialogs, const ModalDialogAccess& access)
{
    Dialogs() = { dialogs, access };
}

// The caller keeps the returned pointer and installs it again to undo this; null means that none
// was installed.
Prompts* Prompts::Install(Prompts* prompts)
{
    Prompts* previous = Installed();
    Installed() = prompts;
    return previous;
}

Prompts::~Prompts()
{
    // Messages still waiting for this implementation go with it, or ShowHeldBack would call
    // through a dangling Target.
    std::deque<THeldBackMessage>& waiting = HeldBack().Waiting;
    std::erase_if(waiting, [this](const THeldBackMessage& m) { return m.Target == this; });
}

PromptAnswer Prompts::Message(
    PromptIcon icon, const QString& caption, const QString& text, PromptButtons buttons, PromptAnswer defaultButton)
{
    THeldBack& held = HeldBack();
    // Only an OK box can wait, because its answer is known beforehand. A question is shown at once
    // even inside an exchange, as the caller needs the choice to go on.
    if (held.Depth == 0 || buttons != PromptButtons::Ok) {
        const QuestionScope open(buttons != PromptButtons::Ok);
        return Current().DoMessage(icon, caption, text, buttons, defaultButton);
    }
    const QObject* owner = held.Owner;
    const auto same = [&](const THeldBackMessage& m) { return m.Same(owner, caption, text); };
    // The box on screen counts as a repeat as well, so an error raised again and again while it is
    // open doesn't pile up behind it.
    if ((held.Open && same(*held.Open)) || std::any_of(held.Waiting.begin(), held.Waiting.end(), same))
        return PromptAnswer::Ok;
    // The target is fixed now: another implementation may be current by the time the message is
    // shown.
    held.Waiting.push_back({ &Current(), owner, owner != nullptr, icon, caption, text, defaultButton, {}, 0 });
    if (!held.Posted) {
        held.Posted = true;
        // Queued, so the box opens from the event loop and not in the middle of the caller's work.
        QMetaObject::invokeMethod(QCoreApplication::instance(), &Prompts::ShowHeldBack, Qt::QueuedConnection);
    }
    return PromptAnswer::Ok;
}

// Sums counts on one topic into one waiting box: 3 and then 2 leave a single message with text(5).
// The wording is built anew from the total, so text must accept sums and not just the count
// passed.
void Prompts::Tally(
    PromptIcon icon, const QString& caption, const QString& topic, int count, const std::function<QString(int)>& text)
{
    THeldBack& held = HeldBack();
    if (held.Depth == 0) {
        Message(icon, caption, text(count));
        return;
    }
    const QObject* owner = held.Owner;
    for (THeldBackMessage& waiting : held.Waiting) {
        // Count > 0 leaves plain messages out. The waiting text is compared with itself because it
        // changes with the count, which leaves owner, caption and topic to decide.
        if (waiting.Count > 0 && waiting.Topic == topic && waiting.Same(owner, caption, waiting.Text)) {
            waiting.Count += count;
            waiting.Text = text(waiting.Count);
            return;
        }
    }
    held.Waiting.push_back(
        { &Current(), owner, owner != nullptr, icon, caption, text(count), PromptAnswer::None, topic, count });
    if (!held.Posted) {
        held.Posted = true;
        QMetaObject::invokeMethod(QCoreApplication::instance(), &Prompts::ShowHeldBack, Qt::QueuedConnection);
    }
}

void Prompts::ShowHeldBack()
{
    THeldBack& held = HeldBack();
    // Cleared first, so that a message raised while a box below is open can queue a new call.
    held.Posted = false;
    // Raised while one is open (its loop runs): it comes when that one is closed.
    if (held.Open)
        return;
    // Waiting is looked at again after each box, so messages added while one was open are shown in
    // the same run.
    while (!held.Waiting.empty()) {
        held.Open = std::move(held.Waiting.front());
        held.Waiting.pop_front();
        const THeldBackMessage& m = *held.Open;
        m.Target->DoMessage(m.Icon, m.Caption, m.Text, PromptButtons::Ok, m.Default);
        held.Open.reset();
    }
}

int Prompts::HeldBackMessages()
{
    const THeldBack& held = HeldBack();
    return static_cast<int>(held.Waiting.size()) + (held.Open ? 1 : 0);
}

int Prompts::QuestionsOpen()
{
    return AfterQuestions().Asking;
}

int Prompts::BoxesOpen()
{
    return AfterQuestions().Open;
}

// Runs the work before returning when no box is open; otherwise it waits for RunAfterQuestions.
// Work put off is dropped if context has been destroyed by then.
void Prompts::WhenNoBoxOpen(const QObject* context, std::function<void()> work)
{
    TAfterQuestions& after = AfterQuestions();
    if (after.Open == 0) {
        work();
        return;
    }
    after.Waiting.emplace_back(context, std::move(work));
}

Prompts::QuestionScope::QuestionScope(bool asks)
    : Asks(asks)
{
    ++AfterQuestions().Open;
    if (asks)
        ++AfterQuestions().Asking;
}

Prompts::QuestionScope::~QuestionScope()
{
    TAfterQuestions& after = AfterQuestions();
    if (Asks)
        --after.Asking;
    // With two boxes open, closing the inner one leaves Open at 1 and queues nothing. The call is
    // queued since this destructor runs before the asker has received its answer.
    if (--after.Open == 0 && !after.Waiting.empty() && !after.Posted) {
        after.Posted = true;
        QMetaObject::invokeMethod(QCoreApplication::instance(), &Prompts::RunAfterQuestions, Qt::QueuedConnection);
    }
}

void Prompts::RunAfterQuestions()
{
    TAfterQuestions& after = AfterQuestions();
    after.Posted = false;
    // Run inside the loop of a question asked since: it comes when that one closes.
    if (after.Open > 0)
        return;
    // Taken out first, because the work may open a box and put off more work, which would
    // otherwise change the list being walked.
    auto waiting = std::move(after.Waiting);
    after.Waiting.clear();
    // The context is looked at just before its turn, as earlier work may have destroyed it.
    for (auto& [context, work] : waiting)
        if (context)
            work();
}

// Saves the owner of the enclosing scope before replacing it, so scopes can nest and must end in
// reverse order. Closing the last one shows nothing itself; the call queued by Message or Tally
// does.
Prompts::ExchangeScope::ExchangeScope(const QObject* owner)
    : OuterOwner(HeldBack().Owner)
{
    THeldBack& held = HeldBack();
    ++held.Depth;
    held.Owner = owner;
}

Prompts::ExchangeScope::~ExchangeScope()
{
    THeldBack& held = HeldBack();
    --held.Depth;
    held.Owner = OuterOwner;
}

// Changes the owner without touching Depth: outside an exchange, messages are still shown at once.
Prompts::BoxOwner::BoxOwner(const QObject* owner)
    : OuterOwner(HeldBack().Owner)
{
    HeldBack().Owner = owner;
}

Prompts::BoxOwner::~BoxOwner()
{
    HeldBack().Owner = OuterOwner;
}

TextInput Prompts::InputText(const QString& caption, const QString& prompt, const QString& value, bool password)
{
    const QuestionScope open;
    return Current().DoInputText(caption, prompt, value, password);
}

FileChoice Prompts::OpenFile(const FileDialogOptions& options)
{
    const QuestionScope open;
    return Current().DoOpenFile(options);
}

FileChoice Prompts::SaveFile(const FileDialogOptions& options)
{
    const QuestionScope open;
    return Current().DoSaveFile(options);
}

QString Prompts::ChooseFolder(const QString& caption, const QString& folder)
{
    const QuestionScope open;
    return Current().DoChooseFolder(caption, folder);
}

int Prompts::ShowModal(QDialog& dialog)
{
    const QuestionScope open;
    return Current().DoShowModal(dialog);
}

// --- scripted answers ---

ScriptedPrompts::ScriptedPrompts()
    : Unexpected(DefaultUnexpected())
    , Previous(Install(this))
{
}

// Puts back what was installed at construction, so nested instances must be destroyed in reverse
// order.
ScriptedPrompts::~ScriptedPrompts()
{
    Install(Previous);
}

void ScriptedPrompts::SetDefaultUnexpected(std::function<void(const QString&)> handler)
{
    DefaultUnexpected() = std::move(handler);
}

// Answers are queued in call order and used up by the questions in that order; returning *this
// lets a test chain them.
ScriptedPrompts& ScriptedPrompts::Answer(PromptAnswer button)
{
    Script.emplace_back(ButtonAnswer { button, {} });
    return *this;
}

ScriptedPrompts& ScriptedPrompts::Answer(PromptAnswer button, std::function<void()> whileOpen)
{
    Script.emplace_back(ButtonAnswer { button, std::move(whileOpen) });
    return *this;
}

ScriptedPrompts& ScriptedPrompts::AnswerText(const QString& text)
{
    Script.emplace_back(TextInput { true, text });
    return *this;
}

ScriptedPrompts& ScriptedPrompts::CancelText()
{
    Script.emplace_back(TextInput { false, {} });
    return *this;
}

ScriptedPrompts& ScriptedPrompts::AnswerFile(const QString& path, int filterIndex)
{
    Script.emplace_back(FileChoice { path, filterIndex });
    return *this;
}

ScriptedPrompts& ScriptedPrompts::AnswerFolder(const QString& path)
{
    Script.emplace_back(FolderAnswer { path });
    return *this;
}

ScriptedPrompts& ScriptedPrompts::OnDialog(DialogScript script)
{
    Script.emplace_back(std::move(script));
    return *this;
}

void ScriptedPrompts::Report(const QString& what)
{
    qWarning("ScriptedPrompts: %s", qPrintable(what));
    if (Unexpected)
        Unexpected(what);
}

// Matches by type against the front of the script. A mismatch leaves that answer in place: with a
// text answer in front, a message box is recorded as unanswered and reported, and a text input
// asked next still gets the answer. The question is already in Questions when the handler runs.
template <typename T> bool ScriptedPrompts::Take(AskedQuestion question, T& answer)
{
    const bool fits = !Script.empty() && std::holds_alternative<T>(Script.front());
    question.Answered = fits;
    Questions.append(question);
    if (fits) {
        answer = std::get<T>(std::move(Script.front()));
        Script.pop_front();
        return true;
    }
    Report(QString("no %1 answer for the %2 \"%3\" \"%4\"")
               .arg(Script.empty() ? "scripted" : "fitting", KindName(question.Kind), question.Caption, question.Text));
    return false;
}

PromptAnswer ScriptedPrompts::DoMessage(
    PromptIcon icon, const QString& caption, const QString& text, PromptButtons buttons, PromptAnswer)
{
    AskedQuestion q;
    q.Kind = AskKind::Message;
    q.Caption = caption;
    q.Text = text;
    q.Icon = icon;
    q.Buttons = buttons;
    ButtonAnswer scripted;
    if (!Take(q, scripted))
        return PromptEscapeAnswer(buttons);
    const PromptAnswer answer = scripted.Button;
    // Remembered because WhileOpen may ask further questions, which are appended after this one.
    const qsizetype asked = Questions.size() - 1;
    if (scripted.WhileOpen)
        scripted.WhileOpen();
    // A button the box doesn't offer is not passed on to the caller: Cancel on a Yes/No box is
    // reported and becomes No.
    if (!PromptOffers(buttons, answer)) {
        Questions[asked].Answered = false;
        Report(QString("the answer %1 is not a button of the message box \"%2\" \"%3\"")
                   .arg(ButtonName(answer), caption, text));
        return PromptEscapeAnswer(buttons);
    }
    return answer;
}

TextInput ScriptedPrompts::DoInputText(
    const QString& caption, const QString& prompt, const QString& value, bool password)
{
    AskedQuestion q;
    q.Kind = AskKind::Text;
    q.Caption = caption;
    q.Text = prompt;
    q.Default = value;
    q.Password = password;
    TextInput answer;
    if (!Take(q, answer))
        return { false, value };
    return answer;
}

FileChoice ScriptedPrompts::File(AskKind kind, const FileDialogOptions& options)
{
    AskedQuestion q;
    q.Kind = kind;
    q.Caption = options.Caption;
    q.Default = options.FileName;
    q.Folder = options.InitialDir;
    q.Filter = options.Filter;
    FileChoice answer;
    // Open and save share this answer type, so one scripted path fits either; Kind in the record
    // tells them apart.
    if (!Take(q, answer))
        return {};
    return answer;
}

FileChoice ScriptedPrompts::DoOpenFile(const FileDialogOptions& options)
{
    return File(AskKind::OpenFile, options);
}

FileChoice ScriptedPrompts::DoSaveFile(const FileDialogOptions& options)
{
    return File(AskKind::SaveFile, options);
}

QString ScriptedPrompts::DoChooseFolder(const QString& caption, const QString& folder)
{
    AskedQuestion q;
    q.Kind = AskKind::Folder;
    q.Caption = caption;
    q.Default = folder;
    FolderAnswer answer;
    if (!Take(q, answer))
        return {};
    return answer.Path;
}

int ScriptedPrompts::DoShowModal(QDialog& dialog)
{
    // The dialog is reached through these functions, so this code needs no Qt Widgets.
    const ModalDialogAccess& access = Dialogs().Access;
    AskedQuestion q;
    q.Kind = AskKind::Dialog;
    if (access.Title)
        q.Caption = access.Title(dialog);
    if (access.Name)
        q.Text = access.Name(dialog);
    DialogScript script;
    if (!Take(q, script))
        return DialogRejected;
    // By now the script has been taken from the list, so the record is set back to unanswered.
    if (!access.RunScript) {
        Questions.last().Answered = false;
        Report(QStringLiteral("a modal dialog was asked for where no dialogs are installed"));
        return DialogRejected;
    }
    bool leftOpen = false;
    const int result = access.RunScript(dialog, script, leftOpen);
    if (leftOpen) {
        Questions.last().Answered = false;
        Report(QString("the modal dialog \"%1\" was left open by its script").arg(q.Caption));
    }
    return result;
}
