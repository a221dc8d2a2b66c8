// The Add Device and Device Properties dialog (TFormDevice).

#include "frmDevice.h"

#include "frmDeviceParts.h"

#include "ConnectionRegistry.h"
#include "DeviceFormBase.h"
#include "DeviceHost.h"
#include "Prompts.h"
#include "cstMain.h"
#include "frmDeviceSettingsPage.h"
#include "glbMain.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using DeviceParts::DeviceArea;
using DeviceParts::MainText;

// ---- The dialog ----

TFormDevice::TFormDevice(QWidget* parent, QWidget* editedForm)
    : QDialog(parent)
    , EditedForm(editedForm)
{
    setObjectName(QStringLiteral("FormDevice"));
    setWindowTitle(tr("Add Device"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(344, 161);

    auto* layout = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(GroupBox1);
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, GroupBox1);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    Label6 = label("Label6", tr("Device Type:"));
    ComboDevice = new QComboBox(GroupBox1);
    ComboDevice->setObjectName(QStringLiteral("ComboDevice"));
    Label1 = label("Label1", tr("Connection:"));
    ComboConn = new QComboBox(GroupBox1);
    ComboConn->setObjectName(QStringLiteral("ComboConn"));
    Label7 = label("Label7", tr("Device Address:"));
    EditDevAddr = new QLineEdit(QStringLiteral("1"), GroupBox1);
    EditDevAddr->setObjectName(QStringLiteral("EditDevAddr"));
    EditDevAddr->setToolTip(tr("Range: 1~247"));
    // The up-down covers 1 to 247, the same range ButtonOkClick checks again, since the address
    // can also be typed as text.
    UpDownAddr = new TDeviceUpDown(QStringLiteral("UpDownAddr"), EditDevAddr, 1, 247, GroupBox1, TUpDownEnds::Wrap);
    Label4 = label("Label4", tr("Description:"));
    EditMemo = new QLineEdit(GroupBox1);
    EditMemo->setObjectName(QStringLiteral("EditMemo"));
    EditMemo->setMaxLength(100);
    // Lets eventFilter see each key press before the description field does.
    EditMemo->installEventFilter(this);
    grid->addWidget(Label6, 0, 0);
    grid->addWidget(ComboDevice, 0, 1, 1, 2);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(ComboConn, 1, 1, 1, 2);
    grid->addWidget(Label7, 2, 0);
    grid->addLayout(DeviceSettingsLayout::UpDownPair(EditDevAddr, UpDownAddr), 2, 1, 1, 2);
    grid->addWidget(Label4, 3, 0);
    grid->addWidget(EditMemo, 3, 1, 1, 2);
    layout->addWidget(GroupBox1);

    Label2 = new QLabel(tr("Note: Device Address must match meter's device address."), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    layout->addWidget(Label2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ButtonOk = new QPushButton(tr("OK"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton(tr("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);

    // Connected while the list is still empty, so FormShow has to block this signal whenever it
    // fills the list or selects a row itself.
    connect(ComboDevice, &QComboBox::currentIndexChanged, this, [this] { ComboDeviceChange(); });
    connect(ButtonOk, &QPushButton::clicked, this, &TFormDevice::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFormDevice::~TFormDevice() = default;

void TFormDevice::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A show event comes again whenever a hidden dialog is shown once more; the flag fills the
    // fields the first time only, so later shows keep what the user entered.
    if (!Shown) {
        Shown = true;
        FormShow();
    }
}

bool TFormDevice::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditMemo && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Keys without text, such as the arrows, have an empty string here and pass on. Returning
        // true swallows a refused key, so it never reaches the field.
        if (text.size() == 1 && !EditMemoKeyPress(text.at(0))) {
            QApplication::beep();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TFormDevice::EditMemoKeyPress(QChar key)
{
    // Backspace, Enter and Ctrl shortcuts arrive as codes below 32. They edit or command rather
    // than add text, so they pass without asking the cleaner.
    if (key.unicode() < 32)
        return true; // control keys
    // The description cleaner is the one list of what a description may not hold.
    const QString probe = QStringLiteral("a") + key + QStringLiteral("a");
    // The key stands between two letters, so a space is judged as one inside a text and not as one
    // at its end. It is allowed when the cleaner hands the probe back unchanged.
    return CleanDeviceMemo(probe) == probe;
}

void TFormDevice::FormShow()
{
    TConnectionRegistry* registry = TConnectionRegistry::Current();
    {
        // Adding the first item already moves the current index from -1 to 0, which would run
        // ComboDeviceChange in the middle of the fill.
        const QSignalBlocker blocker(ComboDevice);
        ComboDevice->clear();
        for (int i = 0; i < cstMain::DeviceTypeCount; ++i)
            ComboDevice->addItem(DeviceTypeText(i));
        ComboDevice->setCurrentIndex(8);
    }
    // Description and LastTypeText start out equal, which is how ComboDeviceChange recognises a
    // description the user has not touched.
    EditMemo->setText(ComboDevice->currentText());
    LastTypeText = ComboDevice->currentText();

    ComboConn->clear();
    if (registry)
        ComboConn->addItems(registry->ConnectionNames());
    ComboConn->setCurrentIndex(ComboConn->count() > 0 ? 0 : -1);

    // Selects a type without running ComboDeviceChange, so the caller sets the description itself.
    // An index outside the list leaves the selection as it is.
    const auto selectType = [this](int typeIndex) {
        if (typeIndex < 0 || typeIndex >= ComboDevice->count())
            return;
        const QSignalBlocker blocker(ComboDevice);
        ComboDevice->setCurrentIndex(typeIndex);
    };

    if (!EditedForm.isNull()) {
        setWindowTitle(MainText(cstMain::SDeviceProperties));
        const TDeviceFormRef ref = TDeviceFormRef::Of(EditedForm);
        if (!ref.IsDevice()) {
            // FormShow runs inside the show event, so the rejection waits for the next turn of the
            // event loop, when the dialog has finished showing.
            QTimer::singleShot(0, this, &QDialog::reject);
            return;
        }
        const QString connectionName = ref.Connection() ? ref.Connection()->Name() : QString();
        if (ref.TypeIndex() >= 0 && ref.TypeIndex() < ComboDevice->count()) {
            selectType(ref.TypeIndex());
        } else {
            // A type the list does not offer (an Ombrel 850 model kept from a saved device) shows
            // the device's own type name rather than the default entry.
            const QSignalBlocker blocker(ComboDevice);
            ComboDevice->setPlaceholderText(ref.TypeName());
            // A combo box draws its placeholder only while no row is selected.
            ComboDevice->setCurrentIndex(-1);
        }
        // A name that is not in the list gives -1, which shows no connection at all.
        ComboConn->setCurrentIndex(ComboConn->findText(connectionName, Qt::MatchExactly | Qt::MatchCaseSensitive));
        EditDevAddr->setText(QString::number(ref.Address()));
        EditMemo->setText(ref.Memo());
        // Kept so that ButtonOkClick can tell whether another connection was chosen.
        OldConnectionName = connectionName;
        // The type of an existing device is fixed here; ButtonOkClick reads this list only when it
        // adds a device.
        ComboDevice->setEnabled(false);
        if (registry && registry->AnyConnectionRunning()) {
            ComboConn->setEnabled(false);
            EditDevAddr->setEnabled(false);
            UpDownAddr->setEnabled(false);
        }
        if (TDeviceHost* host = TDeviceHost::Current(); host && host->LoggingRunning())
            EditMemo->setEnabled(false);
        return;
    }

    // A new device needs a connection to belong to, so OK stays disabled while there is none.
    ButtonOk->setEnabled(ComboConn->count() > 0);
    QMdiArea* area = DeviceArea();
    QMdiSubWindow* activeSub = area ? area->activeSubWindow() : nullptr;
    const TDeviceFormRef active = TDeviceFormRef::Of(activeSub ? activeSub->widget() : nullptr);
    // The active device serves as the pattern for the new one: same type, same connection where it
    // is listed, and an address derived from its own.
    if (active.IsDevice()) {
        selectType(active.TypeIndex());
        TDeviceConnection* connection = active.Connection();
        const int row
            = connection ? ComboConn->findText(connection->Name(), Qt::MatchExactly | Qt::MatchCaseSensitive) : -1;
        ComboConn->setCurrentIndex(row >= 0 ? row : (ComboConn->count() > 0 ? 0 : -1));
        // An active device without a connection falls back on the one now selected in the list, so
        // the network test below fits what the dialog shows.
        if (!connection && registry)
            connection = registry->FindConnection(ComboConn->currentText());
        const bool network = connection && connection->IsNetworkConnection();
        // On a network connection the proposal is 1; otherwise it is the next address, so an
        // active device at 5 proposes 6. Whether that address is free is checked on OK.
        EditDevAddr->setText(network ? QStringLiteral("1") : QString::number(active.Address() + 1));
        EditMemo->setText(ComboDevice->currentText());
        LastTypeText = ComboDevice->currentText();
    }
}

void TFormDevice::ComboDeviceChange()
{
    const QString text = ComboDevice->currentText();
    // The description follows the type until the user changes it: if it still equals the previous
    // type's text it takes the new one, while a text such as "Pump 3" stays.
    if (EditMemo->text() == LastTypeText)
        EditMemo->setText(text);
    LastTypeText = text;
}

void TFormDevice::ButtonOkClick()
{
    bool ok = false;
    // Text that is no number becomes -1, so it fails the range check below and gets the same
    // message as 0 or 248.
    int address = EditDevAddr->text().trimmed().toInt(&ok);
    if (!ok)
        address = -1;
    if (address < 1 || address > 247) {
        // The dialog stays open, so that the address can be corrected.
        Prompts::Message(
            PromptIcon::Information, MainText(cstMain::SCaptionPrompt), MainText(cstMain::SInvalidDeviceAddress));
        EditDevAddr->setFocus();
        return;
    }
    // Pasted text does not pass the key filter, so the whole description is cleaned here.
    const QString memo = CleanDeviceMemo(EditMemo->text());
    TConnectionRegistry* registry = TConnectionRegistry::Current();
    const QString connectionName = ComboConn->currentText();
    TDeviceConnection* connection = registry ? registry->FindConnection(connectionName) : nullptr;
    const TDeviceFormRef edited = TDeviceFormRef::Of(EditedForm);
    // The edited device is passed along so that its own address need not count as taken; when
    // adding, there is none to pass. The cast loses nothing, as the address is within 1 to 247 by
    // now.
    if (connection && !registry->IsAddressFree(*connection, static_cast<std::uint8_t>(address), edited.Device())) {
        Prompts::Message(PromptIcon::Error, MainText(cstMain::SCaptionError),
            MainText(cstMain::SDuplicateAddress).replace(QLatin1String("%s"), connectionName));
        EditDevAddr->setFocus();
        return;
    }

    if (EditedForm.isNull()) {
        TNewDevice device;
        device.ConnectionName = connectionName;
        // FormShow adds the types in index order, so the row is the type index.
        device.TypeIndex = ComboDevice->currentIndex();
        device.TypeName = ComboDevice->currentText();
        device.Address = static_cast<std::uint8_t>(address);
        device.Memo = memo;
        // The dialog closes before the window is created, so its result is Accepted even when the
        // creation fails.
        accept();
        try {
            CreateDeviceWindow(device);
        } catch (const std::exception& e) {
            // Caught here because an exception must not leave a slot and run through Qt's event
            // loop.
            Prompts::Message(PromptIcon::Error, MainText(cstMain::SCaptionError), QString::fromUtf8(e.what()));
        }
        return;
    }
    if (!edited.IsDevice()) {
        reject();
        return;
    }
    TModbusDevice* device = edited.Device();
    const bool polling = registry && registry->AnyConnectionRunning();
    // The old connection and the address comparison are taken before anything changes, since the
    // calls below alter what `edited` answers.
    const TDeviceConnection* before = edited.Connection();
    const bool moved = address != edited.Address();
    // The device changes connection only while no connection runs. It leaves the old one before it
    // joins the new one, so it is not attached to both.
    if (registry && !polling && connectionName != OldConnectionName) {
        if (TDeviceConnection* old = edited.Connection())
            registry->DetachDevice(*old, *device);
        if (connection)
            registry->AttachDevice(*connection, *device);
    }
    edited.SetAddress(static_cast<std::uint8_t>(address));
    // The form is told once, after connection and address are both in place, and learns whether
    // its present connection is running.
    if (moved || edited.Connection() != before)
        if (TDeviceFormBase* form = edited.Base())
            form->AddressChanged(edited.Connection() && edited.Connection()->IsRunning());
    edited.SetMemo(memo);
    // While a connection runs, the caption is only requested; otherwise it is built and set at
    // once, after the new description has been stored.
    if (polling)
        edited.RequestCaptionRefresh();
    else
        device->SetCaption(device->DeviceCaption(device->Caption()));
    accept();
}
