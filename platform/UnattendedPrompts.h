#pragma once

#include "Prompts.h"

#include <functional>

// A program started with parameters runs unattended: nobody may be there to close a box, and a box
// waiting for OK would stop the polling of its connection. While one exists it is the current
// implementation over the one before (which comes back when it goes): a message that only tells
// (an OK button alone) goes to `report` (the status line and standard error), caption and text on
// one line, and is answered OK at once; questions, text input, file and folder choices and dialogs
// come from a person's own action and go on to the implementation it wraps.
class UnattendedPrompts : public Prompts {
public:
    explicit UnattendedPrompts(std::function<void(const QString&)> report);
    ~UnattendedPrompts() override;
    UnattendedPrompts(const UnattendedPrompts&) = delete;
    UnattendedPrompts& operator=(const UnattendedPrompts&) = delete;

protected:
    PromptAnswer DoMessage(PromptIcon icon, const QString& caption, const QString& text, PromptButtons buttons,
        PromptAnswer defaultButton) override;
    TextInput DoInputText(const QString& caption, const QString& prompt, const QString& value, bool password) override;
    FileChoice DoOpenFile(const FileDialogOptions& options) override;
    FileChoice DoSaveFile(const FileDialogOptions& options) override;
    QString DoChooseFolder(const QString& caption, const QString& folder) override;
    int DoShowModal(QDialog& dialog) override;

private:
    std::function<void(const QString&)> Report;
    Prompts& Inner; // the implementation wrapped
    Prompts* Previous; // as it was installed (nullptr: the Qt one)
};
