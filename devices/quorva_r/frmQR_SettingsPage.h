#pragma once

#include "frmDeviceSettingsPage.h"
#include "frmQuorvaRPage.h"

#include <QList>
#include <QStringList>

#include <cstdint>
#include <functional>

class QGridLayout;
class QPushButton;
class QRadioButton;
class QDateEdit;
class QTimeEdit;

// The base of the X-series Settings pages: the framework's settings page (reload, sending buttons,
// staged Update Device) over the family's page. A page keeps no state: its controls show the logic
// form's settings fields through the page's bindings (LoadSettings, StoreSettings), and it sends
// through UpdateDevice: password gate, "Confirm", StoreSettings, the form's write builder. A page
// builds its controls in its constructor, binds them and ends with FinishCreate.
class TFrameQRSettingsPage : public TDeviceSettingsPage<TFrameQuorvaRPage> {
    Q_OBJECT

public:
    TFrameQRSettingsPage(const TQuorvaRPageOwner& owner, const QString& name);

    bool IsSettingsPage() const override { return true; }
    void LoadSettings() override;
    void StoreSettings() override;

    // "Update Device": false when the gate or the question stopped it or the builder refused.
    bool UpdateDevice(bool (TFormQuorvaRForm::*write)());
    // An action button: gate, its question, then its fixed requests.
    bool Action(const char* question, const QStringList& requests);

    // Two-choice settings and their radio buttons: 0 first, 1 second, -1 neither.
    static int RadioPairIndex(const QRadioButton* first, const QRadioButton* second);
    static void CheckRadioPair(int index, QRadioButton* first, QRadioButton* second);

protected:
    // The grid the page's groups go into.
    QGridLayout* Grid() const { return Body; }
    // A button that sends to the meter (enabled only while the connection polls), disabled until
    // the page's enabling runs, with its click.
    QPushButton* AddSendingButton(
        const QString& name, const QString& caption, QWidget* parent, const std::function<void()>& click);
    // The "Update Device" button of the page, at the foot of its grid.
    QPushButton* AddUpdateButton(const QString& name, bool (TFormQuorvaRForm::*write)());
    // Two radio buttons of one choice, in the next row of a group.
    std::pair<QRadioButton*, QRadioButton*> AddRadioPair(QGroupBox* group, const QString& name, const QString& first,
        const QString& second, const QString& caption = {});
    QTimeEdit* AddTime(QGroupBox* group, const QString& caption, const QString& name);
    QDateEdit* AddDate(QGroupBox* group, const QString& caption, const QString& name);

    // Bindings: the control shows the field (of the logic form's settings, which outlive the page).
    void BindEdit(QLineEdit* edit, QString& field);
    void BindComboText(QComboBox* combo, QString& field);
    // `first`: the meter's word of the first item (1 for a list it counts from 1), as a held word shows.
    void BindIndex(QWidget* listOrRadioGroup, int& field, int first = 0);
    void BindCheck(QCheckBox* check, bool& field);
    // A check box with a register of its own: the meter's word kept while the tick stays.
    void BindCheck(QCheckBox* check, TFlagWord& field);
    void BindRadioPair(std::pair<QRadioButton*, QRadioButton*> pair, int& field);
    void BindTime(QTimeEdit* edit, double& field);
    // A date field; a zero date (none set) becomes 1 January 2000 in the field, on load and store.
    void BindDate(QDateEdit* edit, double& field);

    // A binding of the page's own: `load` shows the settings, `store` takes them back.
    void Bind(std::function<void()> load, std::function<void()> store);

    // Loads the page: the last step of a page's construction.
    void FinishCreate();

private:
    struct TBinding {
        std::function<void()> Load;
        std::function<void()> Store;
    };
    QGridLayout* Body = nullptr;
    QList<TBinding> Bindings;
};
