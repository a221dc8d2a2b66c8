/*
 * Keeps the list of serial and network connections in a tree widget and keeps the connection
 * objects of the host in step with it. Each row holds its settings as text: WriteEntry stores them
 * and EntrySettings reads them back, for the configuration as well as for the connection objects.
 * A new connection goes through the row, then CreateConnection, then TestConnection, since each
 * step reads what the one before left. Rows are addressed by index but connection objects by name,
 * so names have to be distinct, and a rename needs the old name to find its object.
 */
#include "frmPortManager.h"

#include "Prompts.h"
#include "SmModbus.h"
#include "SmModbusTcp.h"
#include "cstMain.h"
#include "frmCommPara.h"
#include "glbMain.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// Translates a shared text in the context "cstMain". The type and status columns store these
// translated texts, so code that tests a cell has to compare with the result of this function, not
// with the raw constant.
QString Text(const char* text)
{
    return QCoreApplication::translate("cstMain", text);
}

// "%s" placeholders of the shared texts, filled in order.
QString Fill(QString pattern, const QStringList& values)
{
    // Each value takes the first placeholder still left: "%s:%s" with "host" and "502" becomes
    // "host:%s" and then "host:502". Surplus values are dropped, and surplus placeholders stay in
    // the text.
    for (const QString& value : values) {
        const int at = pattern.indexOf(QLatin1String("%s"));
        if (at < 0)
            break;
        pattern.replace(at, 2, value);
    }
    return pattern;
}

} // namespace

// host and commPara are kept as references and must outlive the dialog. The list starts empty;
// LoadConnections fills it.
TFormPortManager::TFormPortManager(TConnectionManagerHost& host, TFormCommPara& commPara, QWidget* parent)
    : QDialog(parent)
    , Host(host)
    , Para(commPara)
{
    setObjectName(QStringLiteral("FormPortManager"));
    setWindowTitle(tr("Connection Manager"));

    ListViewPorts = new QTreeWidget(this);
    ListViewPorts->setObjectName(QStringLiteral("ListViewPorts"));
    ListViewPorts->setRootIsDecorated(false);
    ListViewPorts->setSelectionMode(QAbstractItemView::SingleSelection);
    ListViewPorts->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewPorts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Row positions serve as entry indexes and give the order of ConnectionSettingsList, so the
    // view must not reorder the rows.
    ListViewPorts->setSortingEnabled(false);
    ListViewPorts->setColumnCount(ColumnCount);
    ListViewPorts->setHeaderLabels({ tr("Name"), tr("Type"), tr("Status"), tr("Com Port / IP Address"),
        tr("Baud Rate / Modbus Port"), tr("Scan Interval"), tr("Parity") });
    ListViewPorts->header()->setStretchLastSection(false);
    ListViewPorts->setColumnWidth(ColName, 160);
    ListViewPorts->setColumnWidth(ColType, 64);
    // The status column holds its longest text whole, in whatever font the list has.
    int statusWidth = 64;
    for (const QString& status : { tr("Testing"), tr("Available"), tr("Not Available") }) {
        // The style works out the width a cell needs, including its margins, which the bare text
        // width would leave out. The column never gets narrower than 64.
        QStyleOptionViewItem option;
        option.initFrom(ListViewPorts->viewport());
        option.text = status;
        option.features = QStyleOptionViewItem::HasDisplay;
        const QSize size
            = ListViewPorts->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), ListViewPorts);
        statusWidth = std::max(statusWidth, size.width());
    }
    ListViewPorts->setColumnWidth(ColStatus, statusWidth);
    // The settings columns carry data only; the user cannot widen them.
    for (int column = ColPortHost; column < ColumnCount; ++column)
        ListViewPorts->setColumnHidden(column, true);

    ButtonNew = new QPushButton(tr("New..."), this);
    ButtonNew->setObjectName(QStringLiteral("ButtonNew"));
    ButtonDelete = new QPushButton(tr("Delete"), this);
    ButtonDelete->setObjectName(QStringLiteral("ButtonDelete"));
    ButtonEdit = new QPushButton(tr("Edit"), this);
    ButtonEdit->setObjectName(QStringLiteral("ButtonEdit"));
    ButtonClose = new QPushButton(tr("Close"), this);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ButtonNew);
    buttons->addWidget(ButtonDelete);
    buttons->addWidget(ButtonEdit);
    buttons->addStretch();
    buttons->addWidget(ButtonClose);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(ListViewPorts, 1);
    layout->addLayout(buttons);
    resize(480, 280);

    // Delete and Edit depend on the selected row, so every change of selection has to reach
    // UpdateConnectionButtons.
    connect(ListViewPorts, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateConnectionButtons(); });
    connect(ButtonNew, &QPushButton::clicked, this, [this] { ButtonNewClick(); });
    connect(ButtonEdit, &QPushButton::clicked, this, [this] { ButtonEditClick(); });
    connect(ButtonDelete, &QPushButton::clicked, this, [this] { ButtonDeleteClick(); });
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::accept);
}

// Replaces all rows with the given settings, cleaned first. Connection objects are neither made
// nor removed here, and the new rows have an empty status, which EntryNeedsTest takes as not yet
// tested.
void TFormPortManager::LoadConnections(const QList<TConnectionSettings>& connections)
{
    ListViewPorts->clear();
    for (const TConnectionSettings& settings : connections) {
        // Entries beyond the limit are dropped, so a later ConnectionSettingsList does not contain
        // them.
        if (EntryCount() >= MaxConnections)
            break;
        TConnectionSettings cleaned = settings;
        cleaned.Name = CleanConnectionName(settings.Name);
        // A network entry has no parity; clearing it keeps a leftover value from being written
        // back to the configuration.
        if (cleaned.Network) {
            cleaned.Host = CleanHostText(settings.Host);
            cleaned.Parity.clear();
        }
        auto* item = new QTreeWidgetItem(ListViewPorts);
        WriteEntry(item, cleaned);
    }
    if (EntryCount() > 0)
        SelectEntry(0);
    // With no entries nothing gets selected, so the buttons are set here without relying on a
    // selection signal.
    UpdateConnectionButtons();
}

QList<TConnectionSettings> TFormPortManager::ConnectionSettingsList() const
{
    QList<TConnectionSettings> list;
    for (int i = 0; i < EntryCount(); ++i)
        list << EntrySettings(i);
    return list;
}

int TFormPortManager::EntryCount() const
{
    return ListViewPorts->topLevelItemCount();
}

// The range check for all row access: an index of -1, as SelectedIndex returns for no selection,
// gives a null pointer, which the callers test.
QTreeWidgetItem* TFormPortManager::Entry(int index) const
{
    return index >= 0 && index < EntryCount() ? ListViewPorts->topLevelItem(index) : nullptr;
}

// Reverses WriteEntry. An index without a row gives default settings, and the fields of the other
// connection type keep their defaults too.
TConnectionSettings TFormPortManager::EntrySettings(int index) const
{
    TConnectionSettings settings;
    const QTreeWidgetItem* item = Entry(index);
    if (!item)
        return settings;
    settings.Name = item->text(ColName);
    // Anything but the serial text counts as network, so the type cell must be written before the
    // settings are read.
    settings.Network = item->text(ColType) != Text(cstMain::SSerial);
    settings.QueryInterval = item->text(ColInterval).toInt();
    settings.Parity = item->text(ColParity);
    // Two columns have a double meaning: "3" and "9600" are the COM number and baud rate of a
    // serial row, while a network row holds its host and port there.
    if (settings.Network) {
        settings.Host = item->text(ColPortHost);
        settings.Port = item->text(ColBaudPort).toInt();
    } else {
        settings.PortNum = item->text(ColPortHost).toInt();
        settings.Baudrate = item->text(ColBaudPort).toInt();
    }
    return settings;
}

QString TFormPortManager::EntryName(int index) const
{
    const QTreeWidgetItem* item = Entry(index);
    return item ? item->text(ColName) : QString();
}

QString TFormPortManager::EntryStatus(int index) const
{
    const QTreeWidgetItem* item = Entry(index);
    return item ? item->text(ColStatus) : QString();
}

bool TFormPortManager::EntryNeedsTest(int index) const
{
    const QString status = EntryStatus(index);
    // EntryStatus returns an empty string for a missing row too, which would look like an untested
    // one; the check of Entry rules that out.
    return Entry(index) && (status.isEmpty() || status == Text(cstMain::SNotAvailable));
}

int TFormPortManager::SelectedIndex() const
{
    const QList<QTreeWidgetItem*> selected = ListViewPorts->selectedItems();
    return selected.isEmpty() ? -1 : ListViewPorts->indexOfTopLevelItem(selected.first());
}

// An index without a row clears the selection and leaves none, which ButtonDeleteClick uses after
// the last entry is gone.
void TFormPortManager::SelectEntry(int index)
{
    QTreeWidgetItem* item = Entry(index);
    ListViewPorts->clearSelection();
    if (item) {
        item->setSelected(true);
        ListViewPorts->setCurrentItem(item);
    }
}

// Must match EntrySettings column by column, or settings change on their way through the list. The
// status cell is left alone, so an edited row shows its old status until SetStatus is called.
void TFormPortManager::WriteEntry(QTreeWidgetItem* item, const TConnectionSettings& settings)
{
    item->setText(ColName, settings.Name);
    item->setText(ColType, Text(settings.Network ? cstMain::SNetwork : cstMain::SSerial));
    item->setText(ColInterval, QString::number(settings.QueryInterval));
    item->setText(ColParity, settings.Parity);
    if (settings.Network) {
        item->setText(ColPortHost, settings.Host);
        item->setText(ColBaudPort, QString::number(settings.Port));
    } else {
        item->setText(ColPortHost, QString::number(settings.PortNum));
        item->setText(ColBaudPort, QString::number(settings.Baudrate));
    }
}

void TFormPortManager::SetStatus(int index, const QString& status)
{
    if (QTreeWidgetItem* item = Entry(index))
        item->setText(ColStatus, status);
}

// An index of -1 matches no row and so returns all names, as a new connection needs; an edit
// passes its own row to keep its current name out.
QStringList TFormPortManager::NamesExcept(int index) const
{
    QStringList names;
    for (int i = 0; i < EntryCount(); ++i)
        if (i != index)
            names << EntryName(i);
    return names;
}

// The row must be filled before this call: its name identifies the new object, and
// ApplyConnectionSettings reads the rest from it.
void TFormPortManager::CreateConnection(int index)
{
    if (!Entry(index))
        return;
    const QString name = EntryName(index);
    Host.AddConnection(name);
    ApplyConnectionSettings(index, name);
}

// Transfers a row to its connection object. oldName is the name the object still carries, which
// differs from the row's name after a rename. Nothing happens if the row or the object is missing.
void TFormPortManager::ApplyConnectionSettings(int index, const QString& oldName)
{
    if (!Entry(index))
        return;
    // Must come before Rename, as the row may already show a name the host does not know yet.
    TConnectionLink* link = Host.FindConnection(oldName);
    if (!link)
        return;
    const TConnectionSettings settings = EntrySettings(index);
    link->Rename(settings.Name);
    if (settings.Network) {
        // On a change of type the master used so far is closed before the flag switches, so its
        // port does not stay open behind the new one.
        if (!link->IsNetwork()) {
            link->SerialMaster().Close();
            link->SetNetwork(true);
        }
        TSmModbusTcp& master = link->TcpMaster();
        master.SetHost(settings.Host);
        master.SetPort(settings.Port);
        master.BringToNow(); // turns not woken for were counted at the old interval
        master.QueryInterval = settings.QueryInterval;
    } else {
        if (link->IsNetwork()) {
            link->TcpMaster().Close();
            link->SetNetwork(false);
        }
        TSmModbus& master = link->SerialMaster();
        master.SetPortPaths(Para.PortPaths());
        master.SetPortNum(static_cast<std::uint16_t>(settings.PortNum));
        master.SetBaudrate(settings.Baudrate);
        master.BringToNow(); // turns not woken for were counted at the old interval
        master.QueryInterval = settings.QueryInterval;
        // "None 1" / "None 2": no parity with the stop bits named; "Odd"; anything else reads as even.
        const int blank = settings.Parity.indexOf(QLatin1Char(' '));
        // "None 2" has its blank at position 4, so the character at 5 is "2" and two stop bits are
        // set. "Odd", "Even" and an empty text have no blank and get one stop bit.
        if (blank >= 0) {
            master.SetParity(TParity::None);
            master.SetStopBits(settings.Parity.mid(blank + 1, 1) == QLatin1String("1") ? TStopBits::_1 : TStopBits::_2);
        } else if (settings.Parity == QLatin1String("Odd")) {
            master.SetParity(TParity::Odd);
            master.SetStopBits(TStopBits::_1);
        } else {
            master.SetParity(TParity::Even);
            master.SetStopBits(TStopBits::_1);
        }
    }
    // Comes last, so the pages are refreshed with the name, type and line settings all in place.
    link->RefreshDevicePages();
}

// Opens the connection to see whether it works and leaves it open on success. The object is found
// by the row's name, so CreateConnection or ApplyConnectionSettings must have run before.
QString TFormPortManager::TestConnection(int index, bool unattended)
{
    if (!Entry(index))
        return {};
    TConnectionLink* link = Host.FindConnection(EntryName(index));
    // A running connection is left undisturbed. Its status stays as it was, and the empty result
    // is the same as for a success.
    if (!link || link->Running())
        return {};
    // The status is set before the buttons are updated, because UpdateConnectionButtons reads it
    // to disable Edit and Delete for the row under test.
    SetStatus(index, Text(cstMain::STesting));
    UpdateConnectionButtons();

    const TConnectionSettings settings = EntrySettings(index);
    bool available = false;
    QString message;
    // A port of 70000 cut to 16 bits would be 4464. The range test stands before Open in the
    // condition, so Open is not called for it and the entry counts as not available.
    if (settings.Network) {
        // A port number beyond 16 bits would reach another port once truncated: never try it.
        available = settings.Port >= 0 && settings.Port <= 65535 && link->TcpMaster().Open();
        if (!available)
            message = Fill(Text(cstMain::SCannotConnectHost), { settings.Host, QString::number(settings.Port) })
                + QStringLiteral(". ") + Text(cstMain::SCheckHostAdvice);
    } else {
        available = link->SerialMaster().Open();
        if (!available) {
            // The device path and the reason after the program's own text.
            message = Fill(Text(cstMain::SCannotOpenSerialPort), { QStringLiteral("COM%1").arg(settings.PortNum) });
            const QString reason = link->SerialMaster().OpenError();
            if (!reason.isEmpty())
                message += QStringLiteral(" (%1)").arg(reason);
        }
    }
    SetStatus(index, Text(available ? cstMain::SAvailable : cstMain::SNotAvailable));
    if (!available) {
        // The message box is for attended tests only. OpenDisconnected repeats the port range
        // test, since a port out of range also arrives here as a failure.
        if (!unattended)
            Prompts::Message(PromptIcon::Error, Text(cstMain::SCaptionError), message);
        else if (settings.Network && settings.Port >= 0 && settings.Port <= 65535)
            link->TcpMaster().OpenDisconnected();
    }
    UpdateConnectionButtons();
    return message;
}

// A failed entry does not stop the loop, so the result can hold several messages. Rows already
// marked available are not opened again.
QStringList TFormPortManager::TestUntestedConnections()
{
    QStringList messages;
    for (int i = 0; i < EntryCount(); ++i) {
        if (!EntryNeedsTest(i))
            continue;
        const QString message = TestConnection(i, true);
        if (!message.isEmpty())
            messages.append(message);
    }
    return messages;
}

// Removes the connection object but not its row; ButtonDeleteClick takes the row out afterwards,
// because the name is read from it here.
void TFormPortManager::DeleteConnection(int index)
{
    if (!Entry(index))
        return;
    const QString name = EntryName(index);
    TConnectionLink* link = Host.FindConnection(name);
    if (!link)
        return;
    // Both masters are closed whatever the type, so neither is open when the host removes the
    // connection.
    link->SerialMaster().Close();
    link->TcpMaster().Close();
    Host.RemoveConnection(name);
}

// Derives the button states from the host, the row count and the selected row's status, so it has
// to be called after a change to any of them.
void TFormPortManager::UpdateConnectionButtons()
{
    const bool running = Host.AnyConnectionRunning();
    const int selected = SelectedIndex();
    const bool testing = selected >= 0 && EntryStatus(selected) == Text(cstMain::STesting);
    // The set of connections is fixed while one is running, so New and Delete are off. Edit stays
    // available; the dialog it opens is told about the running state through Prepare.
    ButtonNew->setEnabled(!running && EntryCount() < MaxConnections);
    ButtonDelete->setEnabled(!running && selected >= 0 && !testing);
    ButtonEdit->setEnabled(selected >= 0 && !testing);
}

// Connections may have started or stopped while the dialog was hidden, and no signal connected
// here reports that.
void TFormPortManager::showEvent(QShowEvent* event)
{
    UpdateConnectionButtons();
    QDialog::showEvent(event);
}

// Adds a connection with the settings dialog, starting from the selected entry if there is one.
// The limit is tested here too, as the method can be called without its button.
bool TFormPortManager::ButtonNewClick()
{
    if (EntryCount() >= MaxConnections)
        return false;
    const int selected = SelectedIndex();
    // Lives until the modal dialog has closed, so the pointer given to Prepare stays valid. With
    // nothing selected it holds defaults, and a null pointer is passed instead.
    const TConnectionSettings start = EntrySettings(selected);
    Para.Prepare(
        true, selected >= 0 ? &start : nullptr, NamesExcept(-1), Host.AnyConnectionRunning(), Host.LoggingRunning());
    if (Prompts::ShowModal(Para) != QDialog::Accepted)
        return false;
    // Constructing the item with the tree as parent appends it, so its index is the new count
    // minus one.
    auto* item = new QTreeWidgetItem(ListViewPorts);
    const int index = EntryCount() - 1;
    SelectEntry(index);
    WriteEntry(item, Para.Result);
    CreateConnection(index);
    UpdateConnectionButtons();
    TestConnection(index);
    return true;
}

// Changes the selected entry in place. Cancelling leaves both the row and the connection object as
// they were.
bool TFormPortManager::ButtonEditClick()
{
    const int selected = SelectedIndex();
    if (selected < 0)
        return false;
    const TConnectionSettings start = EntrySettings(selected);
    Para.Prepare(false, &start, NamesExcept(selected), Host.AnyConnectionRunning(), Host.LoggingRunning());
    if (Prompts::ShowModal(Para) != QDialog::Accepted)
        return false;
    WriteEntry(Entry(selected), Para.Result);
    // The row already carries the new name, so the object is looked up by the name saved before
    // the dialog opened.
    ApplyConnectionSettings(selected, start.Name);
    TestConnection(selected);
    return true;
}

bool TFormPortManager::ButtonDeleteClick()
{
    const int selected = SelectedIndex();
    if (selected < 0)
        return false;
    if (Prompts::Message(PromptIcon::Confirm, Text(cstMain::SCaptionConfirm), Text(cstMain::SDeleteConnectionQuestion),
            PromptButtons::YesNo)
        != PromptAnswer::Yes)
        return false;
    // The row must still be in the list, as DeleteConnection gets the name from it.
    DeleteConnection(selected);
    // takeTopLevelItem hands over ownership of the row, so it has to be deleted here.
    std::unique_ptr<QTreeWidgetItem> removed(ListViewPorts->takeTopLevelItem(selected));
    removed.reset();
    // Selects the row that moved up, or the new last one. Deleting index 2 of three rows gives
    // min(2, 1) = 1; deleting the only row gives -1 and so no selection.
    SelectEntry(std::min(selected, EntryCount() - 1));
    UpdateConnectionButtons();
    return true;
}
