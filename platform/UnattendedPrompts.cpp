/*
 * Answers plain OK messages by passing their text to a callback and forwards the other prompts,
 * through member pointers, to the implementation that was current at construction.
 */
#include "UnattendedPrompts.h"

namespace {

// The protected hooks of whatever implementation is wrapped, reached as members of the base.
struct THooks : Prompts {
    // A protected hook may be named only through the derived struct, yet the pointer's type
    // belongs to Prompts, so it applies to Inner whatever its class, and the call stays virtual.
    static constexpr auto Message = &THooks::DoMessage;
    static constexpr auto InputText = &THooks::DoInputText;
    static constexpr auto OpenFile = &THooks::DoOpenFile;
    static constexpr auto SaveFile = &THooks::DoSaveFile;
    static constexpr auto ChooseFolder = &THooks::DoChooseFolder;
    static constexpr auto ShowModal = &THooks::DoShowModal;
};

} // namespace

// Inner must be bound before Install makes this object current, or the forwarding hooks would call
// themselves without end; the order of the members in the class decides this.
UnattendedPrompts::UnattendedPrompts(std::function<void(const QString&)> report)
    : Report(std::move(report))
    , Inner(Current())
    , Previous(Install(this))
{
}

UnattendedPrompts::~UnattendedPrompts()
{
    // An implementation installed later stays in place.
    if (&Current() == this)
        Install(Previous);
}

PromptAnswer UnattendedPrompts::DoMessage(
    PromptIcon icon, const QString& caption, const QString& text, PromptButtons buttons, PromptAnswer defaultButton)
{
    if (buttons != PromptButtons::Ok)
        return (Inner.*THooks::Message)(icon, caption, text, buttons, defaultButton);
    // Line breaks collapse to spaces: caption "Save" with text "Disk\nfull" is reported as "Save:
    // Disk full".
    const QString line = text.simplified();
    if (Report)
        Report(caption.isEmpty() ? line : caption.simplified() + QStringLiteral(": ") + line);
    return PromptAnswer::Ok;
}

TextInput UnattendedPrompts::DoInputText(
    const QString& caption, const QString& prompt, const QString& value, bool password)
{
    return (Inner.*THooks::InputText)(caption, prompt, value, password);
}

FileChoice UnattendedPrompts::DoOpenFile(const FileDialogOptions& options)
{
    return (Inner.*THooks::OpenFile)(options);
}

FileChoice UnattendedPrompts::DoSaveFile(const FileDialogOptions& options)
{
    return (Inner.*THooks::SaveFile)(options);
}

QString UnattendedPrompts::DoChooseFolder(const QString& caption, const QString& folder)
{
    return (Inner.*THooks::ChooseFolder)(caption, folder);
}

int UnattendedPrompts::DoShowModal(QDialog& dialog)
{
    return (Inner.*THooks::ShowModal)(dialog);
}
