/*
 * Lets the user edit one connection, serial or network, and leaves the outcome in Result on OK.
 * The port list mixes "COM" n items with device files, told apart by their DeviceRole data, and
 * Paths ties device files to port numbers. Prepare has to run before the dialog is shown: it
 * refreshes the devices, fills the fields and sets which controls are visible. After that the
 * change handlers keep the connection name in step with port or host until it is typed over;
 * Loading holds them back while the code fills the fields.
 */
#include "frmCommPara.h"

#include "Prompts.h"
#include "cstMain.h"
#include "glbMain.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>

namespace {

constexpr int PortCount = 128;
// Plain digits, as OK turns the chosen text back into a number and Prepare finds a setting's rate
// by its text.
const QStringList BaudRates = { "600", "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200" };
// These texts are themselves the value of Parity in the settings, so they are not translated; a
// changed text would no longer match existing settings.
const QStringList Parities = { "None 1", "None 2", "Odd", "Even" };
// Characters that a connection name may not hold; typing one is refused with a beep.
const QString RefusedNameChars = QStringLiteral("\"()*+,/:;<=>?[\\]|");

QString Text(const char* text)
{
    return QCoreApplication::translate("cstMain", text);
}

// The data of a port list item: the port number of a "COM" n item, the path of a device item.
constexpr int DeviceRole = Qt::UserRole + 1;

// Names with their numbers in numeric order: ttyUSB2 before ttyUSB10.
bool NaturalLess(const QString& a, const QString& b)
{
    // Both names are walked together, but equal numbers may differ in length ("07" and "7"), so
    // the two positions can drift apart.
    int i = 0;
    int j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            int ei = i;
            int ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            const qulonglong x = a.mid(i, ei - i).toULongLong();
            const qulonglong y = b.mid(j, ej - j).toULongLong();
            if (x != y)
                return x < y;
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j])
                return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // One name has run out with no difference found: the one with less left comes first, "ttyUSB"
    // before "ttyUSB0".
    return a.size() - i < b.size() - j;
}

int ReadInt(const QString& text, bool& ok)
{
    return text.trimmed().toInt(&ok);
}

QLabel* NewLabel(const QString& text, QWidget* parent, const char* name = nullptr)
{
    auto* label = new QLabel(text, parent);
    if (name)
        label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

// The order matters: the "COM" items go in first, the devices are appended, and the defaults look
// the port up in the finished list. Signals are connected last, so none of this filling starts a
// handler.
TFormCommPara::TFormCommPara(bool onlyIdlePort, const TPortPathMap& portPaths, QWidget* parent)
    : QDialog(parent)
    , OnlyIdlePort(onlyIdlePort)
    , Paths(portPaths)
{
    setObjectName(QStringLiteral("FormCommPara"));
    setWindowTitle(Text(cstMain::SConnectionSettings));

    EditConnName = new QLineEdit(this);
    EditConnName->setObjectName(QStringLiteral("EditConnName"));
    EditConnName->setMaxLength(40);
    EditConnName->installEventFilter(this);
    RadioSerial = new QRadioButton(tr("Serial Port"), this);
    RadioSerial->setObjectName(QStringLiteral("RadioSerial"));
    RadioNet = new QRadioButton(tr("Network"), this);
    RadioNet->setObjectName(QStringLiteral("RadioNet"));
    auto* typeGroup = new QButtonGroup(this);
    typeGroup->addButton(RadioSerial);
    typeGroup->addButton(RadioNet);
    ComboPortName = new QComboBox(this);
    ComboPortName->setObjectName(QStringLiteral("ComboPortName"));
    LabelDevicePath = NewLabel({}, this, "LabelDevicePath");
    ComboBaudrate = new QComboBox(this);
    ComboBaudrate->setObjectName(QStringLiteral("ComboBaudrate"));
    ComboBaudrate->addItems(BaudRates);
    ComboParity = new QComboBox(this);
    ComboParity->setObjectName(QStringLiteral("ComboParity"));
    ComboParity->addItems(Parities);
    EditHost = new QLineEdit(this);
    EditHost->setObjectName(QStringLiteral("EditHost"));
    EditHost->setMaxLength(32);
    EditTcpPort = new QLineEdit(this);
    EditTcpPort->setObjectName(QStringLiteral("EditTcpPort"));
    EditTcpPort->setMaxLength(5);
    EditTcpPort->setToolTip(tr("Default modbus port: 502"));
    EditQueryInterval = new QLineEdit(this);
    EditQueryInterval->setObjectName(QStringLiteral("EditQueryInterval"));
    EditQueryInterval->setToolTip(tr("Range: 0~60000(Recommended: 200)"));
    ImageHelp = new QToolButton(this);
    ImageHelp->setObjectName(QStringLiteral("ImageHelp"));
    ImageHelp->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    ImageHelp->setAutoRaise(true);
    LabelNoteBaudrate
        = NewLabel(tr("Note:  Baud Rate and Parity must match between meter\r\n and software. The default "
                      "setting is as follows:\r\n 19200 + None 1 for new meter (with display).\r\n 9600 "
                      "+ None 1 for new transducer (without display)."),
            this, "LabelNoteBaudrate");
    LabelNoteMbPort
        = NewLabel(tr("Note:  Modbus Port must match between meter and software."), this, "LabelNoteMbPort");
    ButtonOk = new QPushButton(tr("OK"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton(tr("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));

    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(RadioSerial);
    typeRow->addWidget(RadioNet);
    typeRow->addStretch();
    typeRow->addWidget(ImageHelp);
    auto* intervalRow = new QHBoxLayout;
    intervalRow->addWidget(EditQueryInterval);
    intervalRow->addWidget(NewLabel(tr("ms"), this));
    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(NewLabel(tr("Name:"), this), row, 0);
    grid->addWidget(EditConnName, row++, 1);
    grid->addWidget(NewLabel(tr("Type:"), this), row, 0);
    grid->addLayout(typeRow, row++, 1);
    QLabel* portLabel = NewLabel(tr("Com Port:"), this);
    grid->addWidget(portLabel, row, 0);
    grid->addWidget(ComboPortName, row++, 1);
    grid->addWidget(LabelDevicePath, row++, 1);
    QLabel* baudLabel = NewLabel(tr("Baud Rate:"), this);
    grid->addWidget(baudLabel, row, 0);
    grid->addWidget(ComboBaudrate, row++, 1);
    QLabel* parityLabel = NewLabel(tr("Parity:"), this);
    grid->addWidget(parityLabel, row, 0);
    grid->addWidget(ComboParity, row++, 1);
    QLabel* hostLabel = NewLabel(tr("IP Address:"), this);
    grid->addWidget(hostLabel, row, 0);
    grid->addWidget(EditHost, row++, 1);
    QLabel* tcpPortLabel = NewLabel(tr("Modbus Port:"), this);
    grid->addWidget(tcpPortLabel, row, 0);
    grid->addWidget(EditTcpPort, row++, 1);
    grid->addWidget(NewLabel(tr("Scan Interval:"), this), row, 0);
    grid->addLayout(intervalRow, row++, 1);
    grid->addWidget(LabelNoteBaudrate, row++, 0, 1, 2);
    grid->addWidget(LabelNoteMbPort, row++, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // UpdateControls shows and hides these lists as a whole; a new field that belongs to one type
    // has to be entered here, or it stays visible for both.
    SerialWidgets = { portLabel, ComboPortName, LabelDevicePath, baudLabel, ComboBaudrate, parityLabel, ComboParity };
    NetworkWidgets = { hostLabel, EditHost, tcpPortLabel, EditTcpPort };

    ComboPortName->addItems(ListPorts(OnlyIdlePort, Paths));
    ListDevices();
    SetDefaults();

    // One size for both types: the dialog does not jump when Serial and Network are switched.
    QSize largest;
    // The pass for Network comes last and leaves its widgets showing; UpdateControls, run by
    // Prepare, then sets the visibility to match the checked type.
    for (bool serial : { true, false }) {
        for (QWidget* widget : SerialWidgets + QList<QWidget*> { LabelNoteBaudrate })
            widget->setHidden(!serial);
        for (QWidget* widget : NetworkWidgets + QList<QWidget*> { LabelNoteMbPort })
            widget->setHidden(serial);
        // Makes the layout take in the changed visibility now, as its size hint could otherwise
        // still be that of the pass before.
        layout->activate();
        largest = largest.expandedTo(layout->sizeHint());
    }
    setMinimumSize(largest);

    connect(ComboPortName, &QComboBox::currentIndexChanged, this, [this] { PortChanged(); });
    connect(EditHost, &QLineEdit::textChanged, this, [this] { HostChanged(); });
    // Switching toggles both buttons, one off and one on; reacting to "on" runs TypeChanged once
    // per switch.
    connect(RadioSerial, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            TypeChanged();
    });
    connect(RadioNet, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            TypeChanged();
    });
    connect(ImageHelp, &QToolButton::clicked, this, [this] { ImageHelpClick(); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QStringList TFormCommPara::ListPorts(bool onlyIdle, const TPortPathMap& portPaths)
{
    QStringList ports;
    for (int n = 1; n <= PortCount; ++n)
        if (!onlyIdle || PortIsIdle(n, portPaths))
            ports << QStringLiteral("COM%1").arg(n);
    return ports;
}

// Collects paths from the adapters' names, the pseudo-terminals, the by-id links and the map.
// Duplicates go by path text, so a by-id link and the ttyUSB file it leads to both stay in the
// list.
QStringList TFormCommPara::ListSerialDevices(const TPortPathMap& portPaths, const QString& devFolder)
{
    QStringList devices;
    const QDir dev(devFolder);
    const QStringList adapters = { "ttyUSB*", "ttyACM*", "ttyAMA*", "ttyXRUSB*", "rfcomm*" };
    // Device nodes are not regular files; QDir lists them under QDir::System, so without that flag
    // they would be missing.
    for (const QString& name : dev.entryList(adapters, QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        devices << dev.filePath(name);
    const QDir pts(dev.filePath(QStringLiteral("pts")));
    for (const QString& name : pts.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        bool number = false;
        name.toInt(&number);
        if (number) // not "ptmx"
            devices << pts.filePath(name);
    }
    const QDir byId(dev.filePath(QStringLiteral("serial/by-id")));
    for (const QString& name : byId.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        devices << byId.filePath(name);
    // Mapped devices are added without a look at the disk, so one that is unplugged is still
    // returned.
    for (const QString& path : portPaths)
        devices << path;
    devices.removeDuplicates();
    // Built-in ports are the "COM" n items already.
    devices.removeIf([&dev](const QString& path) {
        const QString builtIn = dev.filePath(QStringLiteral("ttyS"));
        return path.startsWith(builtIn) && path.size() > builtIn.size();
    });
    std::sort(devices.begin(), devices.end(), NaturalLess);
    return devices;
}

// Finds a number in three steps: the one the map already holds for the path, the natural one of a
// built-in port ("/dev/ttyS3" is 4, with no map entry), or a free one that is then added to the
// map. With an empty map "/dev/ttyUSB0" gets 128, if that number has no device of its own. Asking
// again for the same device uses up no second number.
int TFormCommPara::PortNumberFor(const QString& devicePath, TPortPathMap& portPaths)
{
    for (auto it = portPaths.cbegin(); it != portPaths.cend(); ++it)
        if (it.value() == devicePath)
            return it.key();
    static const QString builtIn = QStringLiteral("/dev/ttyS");
    if (devicePath.startsWith(builtIn)) {
        bool ok = false;
        const int n = devicePath.mid(builtIn.size()).toInt(&ok) + 1;
        // A number that the map leads elsewhere is not used, as it would open the other device;
        // the search below then picks another.
        if (ok && n >= 1 && n <= PortCount && !portPaths.contains(n))
            return n;
    }
    // From the top down: the low numbers are the built-in ports a user knows as COM1, COM2, ...
    for (int n = PortCount; n >= 1; --n) {
        // The empty map asks for the number's own device path: a number is free if it is neither
        // mapped nor backed by an existing device.
        if (!portPaths.contains(n) && !QFileInfo::exists(TSmSerialPort::DevicePath(n, {}))) {
            portPaths.insert(n, devicePath);
            return n;
        }
    }
    return 0;
}

void TFormCommPara::ListDevices()
{
    // Removing and adding items can move the current index; with signals on, PortChanged would
    // take that for a choice and could rename the connection.
    const bool blocked = ComboPortName->blockSignals(true);
    const QVariant chosen = ComboPortName->currentData(DeviceRole);
    const QString chosenText = ComboPortName->currentText();
    for (int i = ComboPortName->count() - 1; i >= 0; --i)
        if (ComboPortName->itemData(i, DeviceRole).isValid())
            ComboPortName->removeItem(i);
    // PortIsIdle wants a port number, so a throwaway map leads number 1 to the path being tried.
    for (const QString& path : ListSerialDevices(Paths)) {
        // Only idle ports: each device is opened and closed again, as the "COM" n ports are; pseudo-
        // terminals are left out, as a terminal's own must never be opened to find out.
        if (OnlyIdlePort
            && (path.startsWith(QLatin1String("/dev/pts/")) || !PortIsIdle(1, TPortPathMap { { 1, path } })))
            continue;
        ComboPortName->addItem(path);
        ComboPortName->setItemData(ComboPortName->count() - 1, path, DeviceRole);
    }
    // A device is found again by its path, a "COM" n item by its text, as it has no data. If the
    // choice is gone, the index stays where the removal left it.
    const int again
        = chosen.isValid() ? ComboPortName->findData(chosen, DeviceRole) : ComboPortName->findText(chosenText);
    if (again >= 0)
        ComboPortName->setCurrentIndex(again);
    ComboPortName->blockSignals(blocked);
}

QString TFormCommPara::PortNameText() const
{
    const QVariant device = ComboPortName->currentData(DeviceRole);
    if (!device.isValid())
        return ComboPortName->currentText();
    // "/dev/ttyUSB0" -> "ttyUSB0", "/dev/pts/4" -> "pts4", a by-id link by its own name.
    QString name = device.toString();
    // The longer prefix must be tried first: with "/dev/" in front, a link would become
    // "serialby-id" plus its name.
    for (const char* prefix : { "/dev/serial/by-id/", "/dev/" })
        if (name.startsWith(QLatin1String(prefix))) {
            name = name.mid(static_cast<int>(qstrlen(prefix)));
            break;
        }
    return name.remove(QLatin1Char('/'));
}

// Not const, because a device without a number gets one here and Paths grows. A "COM12" item
// simply gives 12, and an empty list gives 0.
int TFormCommPara::ChosenPortNumber()
{
    const QVariant device = ComboPortName->currentData(DeviceRole);
    if (device.isValid())
        return PortNumberFor(device.toString(), Paths);
    return ComboPortName->currentText().mid(3).toInt();
}

bool TFormCommPara::PortIsIdle(int portNum, const TPortPathMap& portPaths)
{
    // Our serial port opens exclusively (lock file and TIOCEXCL): a port in use, or one that does not
    // exist, fails here. It is closed again at once.
    const QString path = TSmSerialPort::DevicePath(portNum, portPaths);
    // Most numbers lead to no device at all; asking the serial layer about each costs far more.
    if (!QFileInfo::exists(path))
        return false;
    TSmSerialPort port;
    port.SetPortName(path);
    const bool idle = port.StartComm();
    port.StopComm();
    return idle;
}

void TFormCommPara::SetDefaults()
{
    Loading = true;
    const int com4 = ComboPortName->findText(QStringLiteral("COM4"));
    ComboPortName->setCurrentIndex(com4 >= 0 ? com4 : (ComboPortName->count() > 0 ? 0 : -1));
    ComboBaudrate->setCurrentIndex(BaudRates.indexOf("19200"));
    ComboParity->setCurrentIndex(0);
    EditHost->setText(QStringLiteral("127.0.0.1"));
    EditTcpPort->setText(QStringLiteral("502"));
    EditQueryInterval->setText(QStringLiteral("200"));
    RadioSerial->setChecked(true);
    EditConnName->setText(PortNameText());
    // Name and LastPortName start out equal, which marks the name as not typed over, so it follows
    // the next port choice.
    LastPortName = PortNameText();
    LastHostText = EditHost->text();
    Loading = false;
    ShowDevicePath();
}

// A null start leaves the fields as they are, apart from the refreshed devices; otherwise the
// fields of start's own type are filled and those of the other type keep their contents. The
// caller must leave the connection's own name out of otherNames, or OK would refuse it unchanged.
void TFormCommPara::Prepare(bool isNew, const TConnectionSettings* start, const QStringList& otherNames,
    bool connectionsRunning, bool loggingRunning)
{
    IsNew = isNew;
    OtherNames = otherNames;
    ConnectionsRunning = connectionsRunning;
    setWindowTitle(Text(isNew ? cstMain::SNewConnection : cstMain::SConnectionSettings));
    StartParity = start ? start->Parity : QString();

    Loading = true;
    ListDevices();
    Loading = false;
    if (start) {
        Loading = true;
        if (start->Network) {
            EditHost->setText(start->Host);
            EditTcpPort->setText(QString::number(start->Port));
            EditQueryInterval->setText(QString::number(start->QueryInterval));
            RadioNet->setChecked(true);
        } else {
            // A device picked by its name comes back by its name.
            int port = Paths.contains(start->PortNum) ? ComboPortName->findData(Paths.value(start->PortNum), DeviceRole)
                                                      : -1;
            // No mapping, or a mapped device that is not listed: try the "COM" item of the number,
            // then fall back to the first item.
            if (port < 0)
                port = ComboPortName->findText(QStringLiteral("COM%1").arg(start->PortNum));
            ComboPortName->setCurrentIndex(port >= 0 ? port : (ComboPortName->count() > 0 ? 0 : -1));
            const int baud = ComboBaudrate->findText(QString::number(start->Baudrate));
            ComboBaudrate->setCurrentIndex(baud >= 0 ? baud : 0);
            EditQueryInterval->setText(QString::number(start->QueryInterval));
            ComboParity->setCurrentIndex(ComboParity->findText(start->Parity));
            RadioSerial->setChecked(true);
        }
        EditConnName->setText(start->Name);
        // New reference texts for the handlers: a loaded name that equals its port or host goes on
        // following it, another one stays as it is.
        LastPortName = PortNameText();
        LastHostText = EditHost->text();
        Loading = false;
    }
    // Called outright because ListDevices may have changed the selection with signals blocked.
    ShowDevicePath();
    UpdateControls();
    (RadioNet->isChecked() ? RadioNet : RadioSerial)->setFocus();
    // Logging locks the interval, running connections do not, so it is set here and left alone by
    // UpdateControls.
    EditQueryInterval->setEnabled(!loggingRunning);
}

void TFormCommPara::UpdateControls()
{
    const bool serial = RadioSerial->isChecked();
    for (QWidget* widget : SerialWidgets)
        widget->setVisible(serial);
    for (QWidget* widget : NetworkWidgets)
        widget->setVisible(!serial);
    LabelNoteBaudrate->setVisible(serial);
    LabelNoteMbPort->setVisible(!serial);
    ImageHelp->setToolTip(Text(serial ? cstMain::SHelpComPort : cstMain::SHelpIpAddress));
    // A serial connection needs a port to choose; with an empty list OK stays off until Network is
    // selected.
    ButtonOk->setEnabled(!serial || ComboPortName->count() > 0);

    // While any connection runs only the scan interval can change.
    const bool editable = !ConnectionsRunning;
    for (QWidget* widget :
        QList<QWidget*> { EditConnName, ComboPortName, ComboBaudrate, ComboParity, EditHost, EditTcpPort })
        widget->setEnabled(editable);
    // The checked type stays enabled and the other is greyed out, so the type remains readable but
    // cannot be switched while connections run.
    RadioSerial->setEnabled(editable || serial);
    RadioNet->setEnabled(editable || !serial);
}

// With the name and LastPortName both "COM4", choosing COM7 renames the connection "COM7"; a name
// such as "Boiler" stays. LastPortName moves on in both cases, so the next comparison is with the
// current port.
void TFormCommPara::PortChanged()
{
    ShowDevicePath();
    if (Loading)
        return;
    const QString port = PortNameText();
    if (EditConnName->text() == LastPortName)
        EditConnName->setText(port);
    LastPortName = port;
}

// Runs at each change of the host text, so an untouched name grows along with it. A host has at
// most 32 characters and a name may have 40, so the copy is not cut and the next comparison still
// matches.
void TFormCommPara::HostChanged()
{
    if (Loading)
        return;
    const QString host = EditHost->text();
    if (EditConnName->text() == LastHostText)
        EditConnName->setText(host);
    LastHostText = host;
}

void TFormCommPara::TypeChanged()
{
    if (Loading)
        return;
    if (RadioSerial->isChecked()) {
        if (EditConnName->text() == LastHostText)
            EditConnName->setText(PortNameText());
        LastPortName = PortNameText();
    } else {
        if (EditConnName->text() == LastPortName)
            EditConnName->setText(EditHost->text());
        LastHostText = EditHost->text();
    }
    UpdateControls();
}

void TFormCommPara::ShowDevicePath()
{
    // A "COM3" item shows the path that number 3 leads to under Paths. For a link whose target is
    // gone canonicalFilePath is empty, and so is the label.
    const QString port = ComboPortName->currentText();
    const QVariant device = ComboPortName->currentData(DeviceRole);
    if (device.isValid()) // the item is the device's name already; say where a link leads
        LabelDevicePath->setText(
            QFileInfo(device.toString()).isSymLink() ? QFileInfo(device.toString()).canonicalFilePath() : QString());
    else
        LabelDevicePath->setText(port.isEmpty() ? QString() : TSmSerialPort::DevicePath(port.mid(3).toInt(), Paths));
}

void TFormCommPara::ImageHelpClick()
{
    if (RadioSerial->isChecked())
        Prompts::Message(PromptIcon::Information, Text(cstMain::SHelpComPortCaption), Text(cstMain::SHelpComPort));
    else
        Prompts::Message(PromptIcon::Information, Text(cstMain::SHelpIpAddressCaption), Text(cstMain::SHelpIpAddress));
}

bool TFormCommPara::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditConnName && event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // The length test matters: arrow keys and the like have an empty text, which contains()
        // finds in every string, so they would be refused too.
        if (typed.size() == 1 && RefusedNameChars.contains(typed)) {
            QApplication::beep();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormCommPara::ButtonOkClick()
{
    // Both tests below use the cleaned name, as that is the form that goes into the settings.
    const QString name = CleanConnectionName(EditConnName->text());
    if (name.isEmpty()) {
        Prompts::Message(PromptIcon::Information, Text(cstMain::SCaptionPrompt), Text(cstMain::SInvalidName));
        EditConnName->setFocus();
        return;
    }
    if (OtherNames.contains(name)) {
        Prompts::Message(PromptIcon::Information, Text(cstMain::SCaptionPrompt), Text(cstMain::SNameInUse));
        EditConnName->setFocus();
        return;
    }

    TConnectionSettings settings;
    settings.Name = name;
    settings.Network = RadioNet->isChecked();
    bool ok = false;
    const int interval = ReadInt(EditQueryInterval->text(), ok);
    // A number out of range is pulled to the nearest limit without a message, 70000 to 60000 and
    // -5 to 0; unreadable text gives the recommended 200.
    settings.QueryInterval = ok ? std::clamp(interval, 0, 60000) : 200;
    if (settings.Network) {
        settings.Host = CleanHostText(EditHost->text());
        const int port = ReadInt(EditTcpPort->text(), ok);
        settings.Port = ok && port >= 0 ? port : 502;
        // A network entry keeps the parity text a former serial setting left; a new one has none.
        settings.Parity = IsNew ? QString() : StartParity;
    } else {
        // This can add an entry to Paths, so it comes after the name checks: a refused name leaves
        // the map as it was.
        settings.PortNum = ChosenPortNumber();
        if (settings.PortNum == 0) {
            Prompts::Message(PromptIcon::Information, Text(cstMain::SCaptionPrompt),
                QStringLiteral("No free port number is left for this device: remove a key of [SerialPorts] in "
                               "Logrift.ini."));
            return;
        }
        settings.Baudrate = ComboBaudrate->currentText().toInt();
        settings.Parity = ComboParity->currentText();
    }
    // Set before accept(), which ends the dialog. Cancel does not touch Result, so the caller has
    // to look at the dialog's outcome before using it.
    Result = settings;
    accept();
}
