/*
 * Test doubles that let the device framework's forms run without a real connection or main window.
 * MakeDevice builds a device, and Exchange plays one polling turn on it by calling the request and
 * reply hooks directly. TTestRegistry and TTestHost take the place of the connections and the MDI
 * area, and each is reached through the global pointer it installs. TTestPagedWindow supplies
 * small page trees and logs its hook calls in Calls, so a test can check their order.
 * TScopedFamily swaps a family creator in and puts the previous one back when it goes out of
 * scope.
 */
#include "TestFamilyFixture.h"

#include "frmDeviceManager.h"
#include "frmPassword.h"

#include <QMdiArea>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

void TTestMainWindow::RefreshDeviceRow(TModbusDevice& device)
{
    TRecordingMainWindow::RefreshDeviceRow(device);
    TFormDeviceManager::RefreshShownRow(device);
}

// The password gate is set here because the other constructor delegates to this one, so both ways
// of building the device get it.
TTestFamily::TTestFamily(int modelIndex, TDeviceWindowClass windowClass)
    : TTestMeter(modelIndex, std::move(windowClass))
{
    // The program's password prompt, as the device factory installs it.
    SetPasswordGate(&PassDevicePasswordGate);
}

// Without a window a default-constructed TDeviceWindowClass is passed on. With one, the lambda
// runs when the window is created and makes the owner's form its parent.
TTestFamily::TTestFamily(int modelIndex, bool withWindow)
    : TTestFamily(modelIndex,
        withWindow ? TDeviceWindowClass(
            [](TFormDeviceLogic& owner) { return std::make_unique<TTestDeviceWindow>(owner.DeviceForm()); })
                   : TDeviceWindowClass())
{
}

std::unique_ptr<TTestFamily> MakeDevice(std::uint8_t address, bool withWindow)
{
    auto device = std::make_unique<TTestFamily>(0, withWindow);
    // FormCreate comes first, so the address and memo set below replace whatever it put there.
    device->FormCreate();
    device->DeviceAddress = address;
    device->DeviceMemo = QStringLiteral("Meter");
    return device;
}

QString Exchange(TFormDeviceLogic& device, TOutcome outcome)
{
    QString command;
    // The background queue is asked only when the priority call returns false; a priority call
    // that returns true ends the search even if its command is empty.
    if (!device.NextPriorityCommand(command))
        device.NextBackgroundCommand(command);
    // An empty command overrides the outcome the caller asked for, so no reply is ever delivered
    // for a request that was not sent.
    if (command.isEmpty())
        outcome = TOutcome::NoExchange;
    switch (outcome) {
    case TOutcome::Registers:
        device.DeliverRegisters(0x1000, { 1, 2, 3 });
        break;
    case TOutcome::NoReply:
        device.CountResponseError(true);
        break;
    case TOutcome::Damaged:
        device.CountResponseError(false);
        break;
    case TOutcome::Exception:
        device.DeliverException(0x10, 2);
        break;
    case TOutcome::WriteEcho:
        // The function code is the second comma-separated field, read as hex: "05,10,..." gives
        // 0x10. A field that does not parse gives 0.
        device.DeliverOtherReply(static_cast<std::uint8_t>(command.section(',', 1, 1).toUInt(nullptr, 16)));
        break;
    case TOutcome::NotDelivered:
    case TOutcome::NoExchange:
        break;
    }
    // Reached for every outcome, including a dropped reply and an empty turn, so the device can
    // close the turn.
    device.ReplyFinished();
    return command;
}

// ---- Connections, main window host and a paged device window ----

TTestConnection& TTestRegistry::Add(const QString& name, bool network, bool running)
{
    auto connection = std::make_unique<TTestConnection>();
    connection->ConnectionName = name;
    connection->Network = network;
    connection->Running = running;
    Connections.push_back(std::move(connection));
    // The reference stays valid when more connections are added, because the vector moves the
    // owning pointers and not the objects.
    return *Connections.back();
}

QStringList TTestRegistry::ConnectionNames() const
{
    QStringList names;
    for (const auto& c : Connections)
        names << c->ConnectionName;
    return names;
}

TDeviceConnection* TTestRegistry::FindConnection(const QString& name) const
{
    for (const auto& c : Connections)
        if (c->ConnectionName == name)
            return c.get();
    return nullptr;
}

void TTestRegistry::AttachDevice(TDeviceConnection& connection, TModbusDevice& device)
{
    Attached[&connection].append(&device);
    device.SetConnection(&connection);
    // The caption is rebuilt after the connection is set, so it is made from the new state;
    // DetachDevice keeps the same order.
    device.SetCaption(device.DeviceCaption(device.Caption()));
}

void TTestRegistry::DetachDevice(TDeviceConnection& connection, TModbusDevice& device)
{
    Attached[&connection].removeOne(&device);
    device.SetConnection(nullptr);
    device.SetCaption(device.DeviceCaption(device.Caption()));
}

QList<TModbusDevice*> TTestRegistry::Devices(const TDeviceConnection& connection) const
{
    // A connection with nothing attached gives an empty list and gets no map entry. The caller
    // holds its own copy, so it can detach devices while looping over it.
    return Attached.value(&connection);
}

TTestHost::TTestHost()
    : Area(std::make_unique<QMdiArea>())
{
    Area->resize(1000, 700);
    Area->show();
    Install(this);
}

TTestHost::~TTestHost()
{
    // Uninstalled in the destructor body, before the members go, so the installed pointer never
    // refers to a host whose Area is already destroyed.
    Install(nullptr);
}

void TTestHost::UpdateErrorSummary()
{
    ++SummaryUpdates;
    // Totals must be stored before the manager refreshes, since DeviceTotals hands out this stored
    // value.
    Totals = CountDeviceTotals();
    if (TFormDeviceManager* manager = TFormDeviceManager::Shown())
        manager->RefreshDeviceTotals();
}

namespace {

QTreeWidgetItem* Leaf(QTreeWidgetItem* parent, const QString& text, int page)
{
    auto* item = new QTreeWidgetItem(parent, QStringList { text });
    item->setData(0, Qt::UserRole, page);
    return item;
}

QTreeWidgetItem* Leaf(QTreeWidget* tree, const QString& text, int page)
{
    auto* item = new QTreeWidgetItem(tree, QStringList { text });
    item->setData(0, Qt::UserRole, page);
    return item;
}

} // namespace

void TTestPagedWindow::BuildPageTrees()
{
    Calls << QStringLiteral("BuildPageTrees");
    auto* meter = new QTreeWidgetItem(TreeViewData, QStringList { QStringLiteral("Power Meter") });
    Leaf(meter, QStringLiteral("Metering"), 0);
    Leaf(meter, QStringLiteral("Energy"), 1);
    Leaf(TreeViewData, QStringLiteral("Demand"), 2);
    auto* settings = new QTreeWidgetItem(TreeViewSettings, QStringList { QStringLiteral("Power Meter") });
    Leaf(settings, QStringLiteral("General"), 10);
    auto* log = new QTreeWidgetItem(settings, QStringList { QStringLiteral("Log") });
    Leaf(log, QStringLiteral("Data Log 1"), 11);
    Leaf(TreeViewSettings, QStringLiteral("Alarm"), 12);
}

QWidget* TTestPagedWindow::CreatePageFrame(int index)
{
    Calls << QStringLiteral("CreatePageFrame %1").arg(index);
    if (index == 99)
        return nullptr;
    auto* page = new QWidget(PageHost);
    page->setObjectName(QStringLiteral("Page%1").arg(index));
    page->setGeometry(0, 0, 400, 200);
    auto* button = new QPushButton(QStringLiteral("Update Device"), page);
    button->setObjectName(QStringLiteral("ButtonUpdate"));
    button->setGeometry(8, 16, 80, 24);
    return page;
}

void TTestPagedWindow::UpdatePageEnabling()
{
    Calls << QStringLiteral("UpdatePageEnabling");
    if (PageFrame)
        if (auto* button = PageFrame->findChild<QPushButton*>(QStringLiteral("ButtonUpdate")))
            button->setEnabled(IsConnectionRunning());
}

void TTestPagedWindow::TreeViewDataChange(QTreeWidgetItem* node)
{
    // Group nodes carry no page number; without this return their missing data would convert to 0
    // and open the Metering page.
    if (node->childCount() > 0)
        return;
    ShowPage(node->data(0, Qt::UserRole).toInt());
    ShowPagePath(node);
}

void TTestPagedWindow::TreeViewSettingsChange(QTreeWidgetItem* node)
{
    if (node->childCount() > 0)
        return;
    // Logged before ShowPage, so this entry precedes anything the page change itself records.
    Calls << (SelectingByProgram ? QStringLiteral("Settings by program") : QStringLiteral("Settings by user"));
    ShowPage(node->data(0, Qt::UserRole).toInt());
    ShowPagePath(node);
}

void TTestPagedWindow::HandleRegisterReply(std::uint16_t startAddr, const QList<std::uint16_t>& values)
{
    // Both numbers are written in decimal: three registers from 0x1000 are logged as "Registers
    // 4096 3".
    Calls << QStringLiteral("Registers %1 %2").arg(startAddr).arg(values.size());
}

TScopedFamily::TScopedFamily(TDeviceFamilyId family, TDeviceFamilyCreator creator)
    : Family(family)
    , Previous(RegisterDeviceFamily(family, std::move(creator)))
{
}

// Scopes on the same family must end in reverse order of creation, as locals do; otherwise an
// older creator would be put back over a newer one.
TScopedFamily::~TScopedFamily()
{
    RegisterDeviceFamily(Family, std::move(Previous));
}
