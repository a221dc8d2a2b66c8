/*
 * Loads and saves the device settings as an INI file, with the form object itself serving as the
 * field set that ReadSettingsFile fills and WriteSettingsFile reads. Import hands over to the base
 * class only once the family's own read has succeeded; export runs the base class first and then
 * puts the family's fields through a checked update. Both report their own failures in an error
 * box.
 */
#include "frmOmbrel850Form.h"

#include "IniFile.h"
#include "Prompts.h"
#include "cstOmbrel850.h"
#include "glbOmbrel850Settings.h"
#include "glbSettingsField.h"
#include "glbSettingsFileValues.h"

#include <QFile>

// The logic form's device-settings file.

bool TFormOmbrel850Form::ImportSettingsFile(const QString& fileName)
{
    const IniFile ini(fileName);
    bool read = false;
    try {
        read = Ombrel850::ReadSettingsFile(ini, *this, ModelIndex);
    } catch (const ESettingsFieldError& e) {
        Prompts::Message(
            PromptIcon::Error, QString::fromLatin1(cstOmbrel850::ErrorCaption), QString::fromStdString(e.what()));
        return false;
    }
    if (!read) {
        Prompts::Message(PromptIcon::Error, QString::fromLatin1(cstOmbrel850::ErrorCaption),
            QString::fromLatin1(cstOmbrel850::ForeignSettingsFile).arg(fileName));
        return false;
    }
    // Derived from the fields just read, so it must follow ReadSettingsFile.
    PulseInputColumns = Ombrel850::PulseInputColumnsOf(*this);
    // The address of the device being polled replaces whatever the read left in this field.
    GeneralSettings.Address = PolledAddressText(DeviceAddress);
    return TFormDeviceLogic::ImportSettingsFile(fileName);
}

void TFormOmbrel850Form::ExportSettingsFile(const QString& fileName, bool storeFromPage)
{
    TFormDeviceLogic::ExportSettingsFile(fileName, storeFromPage);
    IniFile ini(fileName);
    try {
        Ombrel850::WriteSettingsFile(ini, *this);
    } catch (const ESettingsFieldError& e) {
        // The file on disk keeps what it held: a setting that cannot go in is never replaced by another.
        Prompts::Message(PromptIcon::Error, QString::fromLatin1(cstOmbrel850::ErrorCaption),
            QString::fromLatin1(cstOmbrel850::SettingsFileNotSaved).arg(fileName, QString::fromStdString(e.what())));
        return;
    }
    // A trial read into a copy of the form's field part, so the settings held by the form stay
    // untouched.
    const auto check = [this](const IniFile& written) {
        TOmbrel850Fields scratch = *this;
        Ombrel850::ReadSettingsFile(written, scratch, ModelIndex);
    };
    QString refusal;
    if (const bool saved = UpdateCheckedSettingsFile(ini, check, refusal); !saved || !refusal.isEmpty()) {
        // A refusal brings its own text; without one the box names the file.
        Prompts::Message(PromptIcon::Error, QString::fromLatin1(cstOmbrel850::ErrorCaption),
            refusal.isEmpty() ? QString::fromLatin1(cstOmbrel850::SettingsFileNotWritten).arg(fileName) : refusal);
        return;
    }
}
