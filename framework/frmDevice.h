#pragma once

#include "DeviceTypes.h"
#include "frmDeviceLogic.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QRect;
class QPushButton;
class QToolButton;
class TDeviceConnection;
class TDeviceFormBase;
class TModbusDevice;

// ---- Device forms of either kind ----

// A window seen as a device form: the X-series form first, then a logic form; anything else is
// not a device (IsDevice false, and every other call answers nothing).
class TDeviceFormRef {
public:
    static TDeviceFormRef Of(QWidget* window);
    // A device itself, with the form that hosts it (Form() nullptr without one: what lives with the
    // form, the settings pages held after a move and a Send All reading first, is not there then).
    static TDeviceFormRef Of(TDeviceFormBase* device);

    bool IsDevice() const { return Logic || Separate; }
    QWidget* Form() const { return Window; }
    // The device the window hosts, of either kind.
    TDeviceFormBase* Base() const { return Hosted; }
    TFormDeviceLogic* LogicForm() const { return Logic; }
    TModbusDevice* Device() const;
    int TypeIndex() const;
    QString TypeName() const;
    std::uint8_t Address() const;
    void SetAddress(std::uint8_t address) const;
    QString Memo() const;
    void SetMemo(const QString& memo) const;
    TDeviceConnection* Connection() const;
    bool LoggingEnabled() const;
    TCommFigures Figures() const;
    void ResetCounters() const;
    void RequestCaptionRefresh() const;
    // The device-settings file of either kind of form. The keys the file did not hold (their
    // settings left as they were) go to `missingKeys` when given.
    bool ImportSettingsFile(const QString& fileName, QStringList* missingKeys = nullptr) const;
    void ExportSettingsFile(const QString& fileName, bool storeFromPage) const;
    // Its saved settings file was refused at start and is kept as it was.
    bool SavedSettingsRefused() const;
    void SendAllSettings() const;

private:
    QWidget* Window = nullptr;
    TDeviceFormBase* Hosted = nullptr;
    TFormDeviceLogic* Logic = nullptr;
    TSeparateDeviceForm* Separate = nullptr;
};

// The device forms among the MDI children, in the order of the main window's list of MDI children
// (front window first: created or activated last first; minimising moves nothing); windows that
// are not device forms are left out only when `devicesOnly`.
QList<QWidget*> MdiChildForms(bool devicesOnly = false);
// Puts the child order back as given (front first), after the program itself minimised or
// activated windows that the user did not bring forward.
void SetMdiChildOrder(const QList<QWidget*>& forms);
// The same forms in the order they were created (a parked device keeps its place when restored).
QList<QWidget*> MdiChildFormsCreated();
// How many device forms the area holds, the parked ones included.
int MdiChildFormCount(const QMdiArea* area);

// A device restored minimised at start has no sub-window until the user restores it: its form is
// parked, hidden, in the area's one icon strip (TMinimisedStrip), which draws its icon as a minimised
// sub-window looks, in a free place of the grid Qt lays minimised sub-windows out in. Every list
// above includes it.
bool IsParkedDevice(const QWidget* form);
// Gives a parked device its sub-window and activates it, as restoring a minimised window does
// (the device window is built, the window limit applies). Answers the sub-window, or nullptr when
// the form is not parked.
QMdiSubWindow* RestoreParkedDevice(QWidget* form);
// Where a parked device's icon lies in the strip (its parent widget): the whole title bar, or
// one of its parts when `subControl` is a QStyle::SubControl of the title bar. Empty when the form
// is not parked.
QRect ParkedIconRect(const QWidget* form, int subControl = 0);

// Gives a device's sub-window, before it is first shown, a normal size that shows its device window
// (at least the size the window was designed at, within the area): a sub-window shown while another
// is maximised is maximised at once, and restoring it would otherwise bring it back at Qt's least size.
void GiveNormalGeometry(QMdiSubWindow* sub);

// ---- The factory ----

// What a family gives the factory. A family whose forms derive from TFormDeviceLogic gives
// CreateForm (construct only, with its device window class; the factory runs FormCreate) and
// IsFamilyForm; SetAddressSetting puts the device address into the settings the family loaded
// from its device-settings file; ModelDescription may name a detected model otherwise than the
// list (an empty text keeps the list's name). A family with a logic class of its own (the
// X-series) gives CreateWhole instead, which does everything for its device and returns the form
// it put into the MDI area.
struct TDeviceFamilyCreator {
    std::function<std::unique_ptr<TFormDeviceLogic>(int modelIndex)> CreateForm;
    std::function<bool(const TFormDeviceLogic&)> IsFamilyForm;
    std::function<void(TFormDeviceLogic&, int address)> SetAddressSetting;
    std::function<QString(const TFormDeviceLogic&, int modelIndex)> ModelDescription;
    std::function<QWidget*(const TNewDevice&)> CreateWhole;
};

// Each family's library offers a registration call that the program runs at start; until then
// creating a device of that family is refused with a message. Returns the creator it replaces.
TDeviceFamilyCreator RegisterDeviceFamily(TDeviceFamilyId family, TDeviceFamilyCreator creator);
// A creator whose IsFamilyForm tests for the family's logic form class.
template <class Form> TDeviceFamilyCreator FamilyCreatorOf(std::function<std::unique_ptr<TFormDeviceLogic>(int)> create)
{
    TDeviceFamilyCreator creator;
    creator.CreateForm = std::move(create);
    creator.IsFamilyForm = [](const TFormDeviceLogic& form) { return dynamic_cast<const Form*>(&form) != nullptr; };
    return creator;
}
bool IsFamilyRegistered(TDeviceFamilyId family);

// "PMT/" in the program folder plus the caption up to and including its first ")" plus ".pmt";
// characters that a file name may not hold are left out, so the name stays inside "PMT/" whatever
// the description holds.
QString DeviceSettingsFileName(const QString& caption);

// Creates a device: its logic form as an MDI child of the main window with its device window,
// attached to the named connection, with identity and logging settings and, when asked, the
// settings of its device-settings file. Nothing for a connection name that matches no connection
// or a type index outside 0-20; a family not built into the program is refused with a message.
// Returns the new form (the active MDI child), or nullptr.
QWidget* CreateDeviceWindow(const TNewDevice& device);
// While one lives (the start-up restore), the devices the factory creates minimised show no title in
// their sub-windows; it is put in when the hold ends. The MDI area goes over every sub-window
// (lowers, deactivates, redraws its title bar) each time a window is added or activated, and a
// title costs a text layout each of those times: a hundred minimised devices otherwise cost more
// than the rest of the start. The forms keep their captions throughout.
class TMinimisedTitleHold {
public:
    TMinimisedTitleHold();
    ~TMinimisedTitleHold();
    TMinimisedTitleHold(const TMinimisedTitleHold&) = delete;
    TMinimisedTitleHold& operator=(const TMinimisedTitleHold&) = delete;

private:
    bool Owner = false; // an inner hold leaves the titles to the outer one
};
// True when CreateDeviceWindow would create the device: its connection exists, its type is in the
// table and its family is built into the program. Asks nothing.
bool CanCreateDevice(const TNewDevice& device);

// Switches a device to another model of its family (the meter identified as model `model`):
// frees the device window, takes the model's type, name and (when it was the type name) the
// description, and builds the window again. A model beyond the family's last leaves the window
// freed. Installed as the logic form's model change handler.
void ApplyDetectedModel(TFormDeviceLogic& form, int model);

// ---- The Add Device / Device Properties dialog ----

class TDeviceUpDown;

class TFormDevice : public QDialog {
    Q_OBJECT

public:
    // `editedForm` nullptr: Add Device; a device form: Device Properties for it.
    explicit TFormDevice(QWidget* parent = nullptr, QWidget* editedForm = nullptr);
    ~TFormDevice() override;

    void FormShow();
    void ComboDeviceChange();
    // True when the character may be typed into the description.
    static bool EditMemoKeyPress(QChar key);
    void ButtonOkClick();

    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label6 = nullptr;
    QComboBox* ComboDevice = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* ComboConn = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* EditDevAddr = nullptr;
    TDeviceUpDown* UpDownAddr = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* EditMemo = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* ButtonOk = nullptr;
    QPushButton* ButtonCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> EditedForm;
    QString LastTypeText;
    QString OldConnectionName;
    bool Shown = false;
};
