#include "SendAllReadFirst.h"

#include "DeviceConnection.h"
#include "DeviceExchange.h"
#include "DeviceFormWidget.h"
#include "Prompts.h"
#include "cstMain.h"
#include "frmDevice.h"
#include "frmDeviceUI.h"
#include "glbSettingsFileKeys.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cstdint>
#include <optional>

namespace {

constexpr char StateName[] = "SendAllReadFirst";
// How often a wait looks whether its reads can still be answered.
constexpr int WatchInterval = 500;

// What the form's last import left to read, kept as a child of the form from its first import
// that lacked a meter's key on.
class TReadFirstState : public QObject {
public:
    explicit TReadFirstState(QWidget& form)
        : QObject(&form)
        , Watch(new QTimer(this))
    {
        setObjectName(QLatin1String(StateName));
        Watch->setInterval(WatchInterval);
    }
    QWidget& Form() const { return *static_cast<QWidget*>(parent()); }

    // The file the fields were taken from, as it was then; the keys it lacked and the pages that
    // read them ("" for a key of no named page). No file: the fields need no read.
    QString File;
    QByteArray Bytes;
    QStringList Missing;
    QStringList Pages;
    // The file is taken again over what the meter answered: that import leaves nothing to read.
    bool Resuming = false;
    // A Send All waits for these reads (as sent, without their address field), queued for this
    // address and connection.
    bool Waiting = false;
    QStringList Awaited;
    std::uint8_t Address = 0;
    const TDeviceConnection* Connection = nullptr;
    // The meter was being asked who it is when the wait began (its reads follow that).
    bool RenewingAtStart = false;
    QTimer* Watch;
};

TReadFirstState* StateOf(QWidget& form)
{
    return dynamic_cast<TReadFirstState*>(
        form.findChild<QObject*>(QLatin1String(StateName), Qt::FindDirectChildrenOnly));
}

QString WithoutAddress(const QString& command)
{
    return command.mid(command.indexOf(QLatin1Char(',')) + 1);
}

bool IsRead(const QString& command)
{
    bool ok = false;
    const int function = command.section(QLatin1Char(','), 1, 1).toInt(&ok, 16);
    return ok && function >= 1 && function <= 4;
}

std::optional<QByteArray> FileBytes(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

void Refuse(TReadFirstState& state, const char* reason)
{
    state.Watch->stop();
    state.Waiting = false;
    state.Awaited.clear();
    Prompts::Message(PromptIcon::Error, QCoreApplication::translate("cstMain", cstMain::SCaptionError),
        QCoreApplication::translate("cstMain", cstMain::SSendAllNotRead)
            .arg(state.File)
            .arg(state.Missing.size())
            .arg(SettingsKeysNamed(state.Missing), QCoreApplication::translate("cstMain", reason)));
}

TDeviceWindowParts* PartsOf(QWidget& form)
{
    for (QWidget* child : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (auto* parts = dynamic_cast<TDeviceWindowParts*>(child))
            return parts;
    return nullptr;
}

// The reads of the settings pages at `pages` (every one for ""), as each page queues them when the
// user shows it; then the page the user had on show is shown again. Empty without a device window.
QStringList QueueSettingsPageReads(QWidget& form, TDeviceExchange& device, const QStringList& pages)
{
    TDeviceWindowParts* parts = PartsOf(form);
    if (!parts || !parts->TreeViewSettings || !parts->PageControlIndex || !parts->TabSheetParaSet)
        return {};
    QTreeWidget* tree = parts->TreeViewSettings;
    QList<QTreeWidgetItem*> leaves;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->childCount() == 0 && (pages.contains(QString()) || pages.contains(TFormDeviceUI::NodePath(*it))))
            leaves.append(*it);
    QWidget* tabOnShow = parts->PageControlIndex->currentWidget();
    QTreeWidgetItem* nodeOnShow = tree->currentItem();
    {
        // The program's own tab switch: no page is built for it.
        const QSignalBlocker blocker(parts->PageControlIndex);
        parts->PageControlIndex->setCurrentWidget(parts->TabSheetParaSet);
    }
    QStringList reads;
    for (QTreeWidgetItem* leaf : std::as_const(leaves)) {
        const qsizetype queued = device.CommandQueue.size();
        const qsizetype priority = device.PriorityQueue.size();
        if (tree->currentItem() == leaf)
            tree->setCurrentItem(nullptr);
        tree->setCurrentItem(leaf);
        for (const QString& request : device.CommandQueue.mid(queued) + device.PriorityQueue.mid(priority))
            if (IsRead(request))
                reads.append(request);
    }
    {
        const QSignalBlocker tabBlocker(parts->PageControlIndex);
        const QSignalBlocker treeBlocker(tree);
        parts->PageControlIndex->setCurrentWidget(tabOnShow);
        tree->setCurrentItem(nodeOnShow);
    }
    ShowSelectedPage(*parts, true);
    return reads;
}

void Resume(TReadFirstState& state)
{
    if (!state.Waiting)
        return;
    state.Watch->stop();
    state.Waiting = false;
    const TDeviceFormRef ref = TDeviceFormRef::Of(&state.Form());
    if (ref.Address() != state.Address || ref.Connection() != state.Connection) {
        Refuse(state, cstMain::SSendAllMoved);
        return;
    }
    if (FileBytes(state.File) != state.Bytes) {
        Refuse(state, cstMain::SSendAllFileChanged);
        return;
    }
    state.Resuming = true;
    const bool taken = ref.ImportSettingsFile(state.File);
    state.Resuming = false;
    // The import said why it refused the file.
    if (!taken) {
        Refuse(state, cstMain::SSendAllFileRefused);
        return;
    }
    // The fields hold the meter's word for every key the file lacks.
    state.File.clear();
    state.Missing.clear();
    state.Pages.clear();
    ref.SendAllSettings();
}

// The reads can still be answered: each is queued or in flight, for the same meter.
void Look(TReadFirstState& state)
{
    if (!state.Waiting) {
        state.Watch->stop();
        return;
    }
    const TDeviceFormRef ref = TDeviceFormRef::Of(&state.Form());
    if (ref.Address() != state.Address || ref.Connection() != state.Connection) {
        Refuse(state, cstMain::SSendAllMoved);
        return;
    }
    if (!state.Connection || !ref.Connection()->IsRunning()) {
        Refuse(state, cstMain::SSendAllNotPolling);
        return;
    }
    const TDeviceExchange* device = ref.Base();
    if (!device)
        return;
    // An outage meanwhile: the device asks the meter who it is again, and holds the reads until it
    // answers, maybe minutes later; a Send All then would be late.
    state.RenewingAtStart = state.RenewingAtStart && device->IdentityRenewal;
    if (device->IdentityRenewal && !state.RenewingAtStart) {
        Refuse(state, cstMain::SSendAllReadFailed);
        return;
    }
    QStringList pending { WithoutAddress(device->LastCommand) };
    for (const QString& request : device->CommandQueue + device->PriorityQueue)
        pending.append(WithoutAddress(request));
    for (const QString& read : std::as_const(state.Awaited))
        if (!pending.contains(read)) {
            // Given up, or dropped with the device's queues.
            Refuse(state, cstMain::SSendAllReadFailed);
            return;
        }
}

} // namespace

void SendAllReadFirst::Imported(QWidget& form, const QString& fileName, const TSettingsFileKeysMissing& missing)
{
    TReadFirstState* state = StateOf(form);
    if (state && state->Resuming)
        return;
    // Another file taken while a Send All waited: that one is not sent.
    if (state && state->Waiting)
        Refuse(*state, cstMain::SSendAllOtherFile);
    if (!missing.MeterKeys) {
        if (state)
            state->File.clear();
        return;
    }
    if (!state) {
        state = new TReadFirstState(form);
        QObject::connect(state->Watch, &QTimer::timeout, state, [state] { Look(*state); });
    }
    state->File = fileName;
    state->Bytes = FileBytes(fileName).value_or(QByteArray());
    state->Missing = missing.Keys;
    state->Pages = missing.MeterPages;
}

bool SendAllReadFirst::TakeOver(QWidget& form)
{
    TReadFirstState* state = StateOf(form);
    if (!state || state->File.isEmpty() || state->Resuming)
        return false;
    // A Send All asked again while the reads are on their way: one follows them.
    if (state->Waiting)
        return true;
    const TDeviceFormRef ref = TDeviceFormRef::Of(&form);
    TDeviceExchange* device = ref.Base();
    const TDeviceConnection* connection = ref.Connection();
    if (!device || !connection || !connection->IsRunning()) {
        Refuse(*state, cstMain::SSendAllNotPolling);
        return true;
    }
    const QStringList reads = QueueSettingsPageReads(form, *device, state->Pages);
    if (reads.isEmpty()) {
        Refuse(*state, cstMain::SSendAllNoWindow);
        return true;
    }
    state->Awaited.clear();
    for (const QString& read : reads)
        if (!state->Awaited.contains(WithoutAddress(read)))
            state->Awaited.append(WithoutAddress(read));
    state->Waiting = true;
    state->Address = ref.Address();
    state->Connection = connection;
    state->RenewingAtStart = device->IdentityRenewal;
    state->Watch->start();
    return true;
}

void SendAllReadFirst::ReadAnswered(QWidget& form, const QString& command)
{
    TReadFirstState* state = StateOf(form);
    if (!state || !state->Waiting || !state->Awaited.removeAll(WithoutAddress(command)) || !state->Awaited.isEmpty())
        return;
    // After the reply that brought the last of them has been handled.
    state->Watch->stop();
    QMetaObject::invokeMethod(
        state, [state] { Resume(*state); }, Qt::QueuedConnection);
}

void SendAllReadFirst::ReadGivenUp(QWidget& form, const QString& command)
{
    TReadFirstState* state = StateOf(form);
    if (!state || !state->Waiting || !state->Awaited.contains(WithoutAddress(command)))
        return;
    // Told after the exchange, not from within it.
    state->Watch->stop();
    QMetaObject::invokeMethod(
        state,
        [state] {
            if (state->Waiting)
                Refuse(*state, cstMain::SSendAllReadFailed);
        },
        Qt::QueuedConnection);
}
