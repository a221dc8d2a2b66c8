#pragma once

#include "Prompts.h"

#include <QStringList>

// The real dialogs of the door (Prompts), parented to the active window. They are what needs Qt Widgets,
// so they live apart from the door: the program and the widget tests install them at start.
class QtPrompts : public Prompts {
public:
    // A filter in the "description|patterns|..." form as Qt name filters ("Text file (*.txt)").
    static QStringList NameFilters(const QString& filter);

protected:
    PromptAnswer DoMessage(PromptIcon icon, const QString& caption, const QString& text, PromptButtons buttons,
        PromptAnswer defaultButton) override;
    TextInput DoInputText(const QString& caption, const QString& prompt, const QString& value, bool password) override;
    FileChoice DoOpenFile(const FileDialogOptions& options) override;
    FileChoice DoSaveFile(const FileDialogOptions& options) override;
    QString DoChooseFolder(const QString& caption, const QString& folder) override;
    int DoShowModal(QDialog& dialog) override;
};

// Makes the Qt dialogs what the door shows when no other implementation is installed, and lets a scripted
// test run a modal dialog. Called once, after the QApplication exists.
void InstallPromptDialogs();
