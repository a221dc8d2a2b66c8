/*
 * Puts prompts on screen with Qt's message, input and file dialogs, translating the door's own
 * button, icon and filter forms to Qt's and the answers back. A call runs a modal dialog and
 * returns when it closes. Opening and saving share one routine, which remembers the last folder
 * across calls in static variables. InstallPromptDialogs hands the one instance to the door, with
 * the functions through which a test can read a dialog's title and name and drive it by script.
 */
#include "PromptDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

namespace {

QMessageBox::StandardButton QtButton(PromptAnswer answer)
{
    switch (answer) {
    case PromptAnswer::Ok:
        return QMessageBox::Ok;
    case PromptAnswer::Cancel:
        return QMessageBox::Cancel;
    case PromptAnswer::Yes:
        return QMessageBox::Yes;
    case PromptAnswer::No:
        return QMessageBox::No;
    case PromptAnswer::None:
        break;
    }
    return QMessageBox::NoButton;
}

} // namespace

// Patterns already written in the description are cut off before the list is added, so they don't
// appear twice: "Text file (*.txt)|*.txt|Any file|*.*" gives "Text file (*.txt)" and "Any file
// (*)".
QStringList QtPrompts::NameFilters(const QString& filter)
{
    static const QRegularExpression trailingPatterns(R"(\s*\([^()]*\)\s*$)");
    QStringList filters;
    const QStringList parts = filter.split('|');
    // A last description without patterns still counts and gets "*", but the blank part that a
    // closing "|" or an empty filter leaves ends the loop.
    for (qsizetype i = 0; i + 1 < parts.size() || (i < parts.size() && !parts[i].trimmed().isEmpty()); i += 2) {
        QStringList patterns;
        for (const QString& p : parts.value(i + 1, "*").split(';', Qt::SkipEmptyParts)) {
            const QString pattern = p.trimmed();
            if (!pattern.isEmpty())
                patterns << (pattern == "*.*" ? QString("*") : pattern);
        }
        if (patterns.isEmpty())
            patterns << "*";
        QString description = parts[i];
        description.remove(trailingPatterns);
        filters << description.trimmed() + " (" + patterns.join(' ') + ')';
    }
    return filters;
}

PromptAnswer QtPrompts::DoMessage(
    PromptIcon icon, const QString& caption, const QString& text, PromptButtons buttons, PromptAnswer defaultButton)
{
    QMessageBox::Icon qtIcon = QMessageBox::Information;
    switch (icon) {
    case PromptIcon::Confirm:
        qtIcon = QMessageBox::Question;
        break;
    case PromptIcon::Error:
        qtIcon = QMessageBox::Critical;
        break;
    case PromptIcon::Warning:
        qtIcon = QMessageBox::Warning;
        break;
    case PromptIcon::None:
        qtIcon = QMessageBox::NoIcon;
        break;
    case PromptIcon::Prompt:
    case PromptIcon::Information:
        break;
    }
    QMessageBox::StandardButtons qtButtons;
    for (PromptAnswer a : { PromptAnswer::Yes, PromptAnswer::No, PromptAnswer::Ok, PromptAnswer::Cancel })
        if (PromptOffers(buttons, a))
            qtButtons |= QtButton(a);
    QMessageBox box(qtIcon, caption, text, qtButtons, QApplication::activeWindow());
    const PromptAnswer first = buttons == PromptButtons::YesNo || buttons == PromptButtons::YesNoCancel
        ? PromptAnswer::Yes
        : PromptAnswer::Ok;
    // A default the box doesn't offer is replaced by Yes or OK: No asked for on an OK/Cancel box
    // gives OK.
    box.setDefaultButton(QtButton(PromptOffers(buttons, defaultButton) ? defaultButton : first));
    box.exec();
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok:
        return PromptAnswer::Ok;
    case QMessageBox::Cancel:
        return PromptAnswer::Cancel;
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    // No button is recorded when the box was closed without one, so the answer is the one that
    // closing stands for.
    default:
        return PromptEscapeAnswer(buttons);
    }
}

TextInput QtPrompts::DoInputText(const QString& caption, const QString& prompt, const QString& value, bool password)
{
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    dialog.setTextEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    // Cancelling hands back the caller's value, not what was typed.
    if (dialog.exec() != QDialog::Accepted)
        return { false, value };
    return { true, dialog.textValue() };
}

namespace {

FileChoice RunFileDialog(const FileDialogOptions& options, bool save)
{
    // A dialog without a caption of its own says what it does, in plain words.
    const QString caption = !options.Caption.isEmpty() ? options.Caption
        : save                                         ? QStringLiteral("Save As")
                                                       : QStringLiteral("Open");
    // Without a folder of its own a dialog opens where the last one left off (a bare name goes
    // there too), not in whatever folder the program was started from.
    static QString lastFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // "." is the working folder: the one the program was started in until a dialog chose a file,
    // then that file's folder, as the system's dialogs move it. The program's own working folder
    // stays where it is: every file it keeps is named from the program folder.
    static QString workingFolder = QDir::currentPath();
    // A folder inside the file name counts as well: "logs/a.txt" has the path "logs", while a bare
    // "a.txt" has "." and opens in lastFolder.
    const bool placed = !options.InitialDir.isEmpty() || QFileInfo(options.FileName).path() != QLatin1String(".");
    // With workingFolder "/home/u", "logs" becomes "/home/u/logs" and "." becomes "/home/u".
    const QString folder = !options.InitialDir.isEmpty() && QDir::isRelativePath(options.InitialDir)
        ? QDir::cleanPath(QDir(workingFolder).filePath(options.InitialDir))
        : options.InitialDir;
    QFileDialog dialog(QApplication::activeWindow(), caption, placed ? folder : lastFolder);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save || !options.FileMustExist ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.OverwritePrompt);
    const QStringList filters = QtPrompts::NameFilters(options.Filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // FilterIndex counts from 1 and is clamped: with three filters 0 picks the first and 7 the
        // third.
        dialog.selectNameFilter(filters.value(std::clamp(options.FilterIndex, 1, int(filters.size())) - 1));
    }
    // A name typed without an extension gets the extension of the file type chosen (its first
    // pattern's); the default extension only for a type without one ("Any file").
    const auto suffixOf = [&options](const QString& nameFilter) {
        // "(*.txt *.log)" yields "txt"; "(*)" and "(*.tar.gz)" don't match and fall back to
        // DefaultExt.
        static const QRegularExpression single(R"(\(\*\.(\w+)[ )])");
        const QRegularExpressionMatch m = single.match(nameFilter);
        return m.hasMatch() ? m.captured(1) : options.DefaultExt;
    };
    // The filter above was selected before the signal is connected, so its suffix is set here by
    // hand.
    dialog.setDefaultSuffix(suffixOf(dialog.selectedNameFilter()));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
        [&dialog, suffixOf](const QString& nameFilter) { dialog.setDefaultSuffix(suffixOf(nameFilter)); });
    if (!options.FileName.isEmpty())
        dialog.selectFile(options.FileName);
    // Cancelling returns before the two remembered folders change.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    lastFolder = QFileInfo(dialog.selectedFiles().first()).absolutePath();
    workingFolder = lastFolder;
    // Counted from 1 like FilterIndex; a filter not in the list gives -1 + 1 = 0, raised to 1.
    return { dialog.selectedFiles().first(), std::max(1, int(filters.indexOf(dialog.selectedNameFilter())) + 1) };
}

} // namespace

FileChoice QtPrompts::DoOpenFile(const FileDialogOptions& options)
{
    return RunFileDialog(options, false);
}

FileChoice QtPrompts::DoSaveFile(const FileDialogOptions& options)
{
    return RunFileDialog(options, true);
}

QString QtPrompts::DoChooseFolder(const QString& caption, const QString& folder)
{
    return QFileDialog::getExistingDirectory(
        QApplication::activeWindow(), caption.isEmpty() ? QStringLiteral("Select Folder") : caption, folder);
}

int QtPrompts::DoShowModal(QDialog& dialog)
{
    return dialog.exec();
}

namespace {

// Runs the dialog without exec(): it is shown, and the script acts on it directly before this
// returns. A script must close it by accepting or rejecting; one that doesn't is noted in leftOpen
// and the dialog is rejected.
int RunScriptedDialog(QDialog& dialog, const std::function<void(QDialog&)>& script, bool& leftOpen)
{
    // Clears the result of an earlier run, which would otherwise be returned if the script merely
    // hid the dialog.
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    script(dialog);
    leftOpen = dialog.isVisible();
    if (leftOpen)
        dialog.reject();
    return dialog.result();
}

} // namespace

void InstallPromptDialogs()
{
    // Static because SetDialogs is given its address, which is used long after this returns.
    static QtPrompts dialogs;
    ModalDialogAccess access;
    access.Title = [](const QDialog& dialog) { return dialog.windowTitle(); };
    access.Name = [](const QDialog& dialog) { return dialog.objectName(); };
    access.RunScript = &RunScriptedDialog;
    Prompts::SetDialogs(&dialogs, access);
}
