/*
 * Lists the device forms found among the MDI children in a dialog, one row each with identity,
 * communication figures and logging state, and shows totals underneath. A show event rebuilds all
 * rows; in between, RefreshShownRow finds the visible dialog through OnShow and updates one
 * device's row. Row n of the tree and entry n of Forms stand for the same form, and the buttons
 * rely on that match to get from the selected row to its device. The totals come from the current
 * TDeviceHost, apart from the number of devices, which is the row count.
 */
#include "frmDeviceManager.h"

#include "DeviceConnection.h"
#include "Prompts.h"
#include "cstMain.h"
#include "frmDevice.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The visible dialog, or null. It is set by the show event and cleared by the hide event and the
// destructor, so code outside the dialog can reach it without owning it.
TFormDeviceManager* OnShow = nullptr;

QString MainText(const char* text)
{
    return QCoreApplication::translate("cstMain", text);
}

// These values are tree column numbers and also indexes into Columns, so both must keep the same
// order. ColumnCount stays last because it sizes the array.
enum TColumn {
    colType,
    colConnection,
    colAddress,
    colDescription,
    colLogEnabled,
    colStatus,
    colSent,
    colErrors,
    colNoResponse,
    colLost,
    colLostLastRecord,
    ColumnCount
};

struct TColumnSpec {
    const char* Caption;
    int Width;
};

// QT_TRANSLATE_NOOP only marks the captions for translation; the constructor translates them with
// tr(). Width is a minimum, which a longer translated caption may exceed.
constexpr TColumnSpec Columns[ColumnCount] = {
    { QT_TRANSLATE_NOOP("TFormDeviceManager", "Device Type"), 160 },
    { QT_TRANSLATE_NOOP("TFormDeviceManager", "Connection"), 160 },
    { QT_TRANSLATE_NOOP("TFormDeviceManager", "Address"), 64 },
    { QT_TRANSLATE_NOOP("TFormDeviceManager", "Description"), 160 },
    { QT_TRANSLATE_NOOP("TFormDeviceManager", "Log Enabled"), 80 },
    { QT_TRANSLATE_NOOP("TFormDeviceManager", "Com Status"), 80 },
    { QT_TRANSLATE_NOOP("TFormDeviceManager", "Number of data sent"), 120 },
    { QT_TRANSLATE_NOOP("TFormDeviceManager", "Number of errors"), 120 },
    { QT_TRANSLATE_NOOP("TFormDeviceManager", "Number of no response"), 120 },
    { QT_TRANSLATE_NOOP("TFormDeviceManager", "Number of lost data"), 120 },
    { QT_TRANSLATE_NOOP("TFormDeviceManager", "Number of lost data (last log)"), 150 },
};

const QColor Lime(0x00, 0xFF, 0x00);

} // namespace

// A device adds to at most one of the three status totals, while the two logging totals are
// counted independently. A device with status 2, logging on, a connection and LostLastRecord 3
// adds one each to CommFailure, LoggingEnabled and LoggingFailure.
TDeviceTotals CountDeviceTotals()
{
    TDeviceTotals totals;
    for (QWidget* form : MdiChildForms(true)) {
        const TDeviceFormRef ref = TDeviceFormRef::Of(form);
        const TCommFigures figures = ref.Figures();
        if (figures.Status == 1)
            ++totals.CommNormal;
        else if (figures.Status == 2)
            ++totals.CommFailure;
        else if (figures.Status == 3)
            ++totals.NotIdentified;
        // Logging without a connection does not count, which matches the "No" that
        // FillIdentityColumns shows for such a device.
        if (ref.LoggingEnabled() && ref.Connection())
            ++totals.LoggingEnabled;
        // Counts devices, not lost items: a LostLastRecord of 5 still adds one.
        if (figures.LostLastRecord > 0)
            ++totals.LoggingFailure;
    }
    return totals;
}

// Only builds the controls; the list stays empty until the first show event fills it.
TFormDeviceManager::TFormDeviceManager(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormDeviceManager"));
    setWindowTitle(tr("Device Manager"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(529, 464);

    auto* layout = new QVBoxLayout(this);
    ListViewMeters = new QTreeWidget(this);
    ListViewMeters->setObjectName(QStringLiteral("ListViewMeters"));
    ListViewMeters->setRootIsDecorated(false);
    ListViewMeters->setItemsExpandable(false);
    ListViewMeters->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewMeters->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewMeters->setSelectionMode(QAbstractItemView::SingleSelection);
    ListViewMeters->setColumnCount(ColumnCount);
    QStringList headers;
    for (const TColumnSpec& c : Columns)
        headers << tr(c.Caption);
    ListViewMeters->setHeaderLabels(headers);
    // Each column at least as wide as its caption, and the dialog as wide as its columns (within the
    // screen), so that no header or counter opens cut off.
    int columnsWidth = 0;
    for (int i = 0; i < ColumnCount; ++i) {
        // The 24 pixels leave room around the text. A caption measuring 140 becomes 164 and so
        // widens a 120 column, but not a 200 one.
        const int caption = ListViewMeters->header()->fontMetrics().horizontalAdvance(headers[i]) + 24;
        ListViewMeters->setColumnWidth(i, std::max(Columns[i].Width, caption));
        columnsWidth += ListViewMeters->columnWidth(i);
    }
    // The selection stays visible while the list has no focus.
    QPalette palette = ListViewMeters->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    ListViewMeters->setPalette(palette);
    layout->addWidget(ListViewMeters, 1);

    auto* totals = new QGridLayout;
    // Creates a caption and its number and stores both in the members passed by reference. Each
    // pair takes two grid cells, so column 1 lands in cells 2 and 3. An invalid colour keeps the
    // default text colour.
    auto pair = [this, totals](int row, int column, QLabel*& caption, const char* captionName, const QString& text,
                    QLabel*& number, const char* numberName, const QColor& colour) {
        caption = new QLabel(text, this);
        caption->setObjectName(QLatin1String(captionName));
        number = new QLabel(QStringLiteral("0"), this);
        number->setObjectName(QLatin1String(numberName));
        if (colour.isValid()) {
            QPalette p = number->palette();
            p.setColor(QPalette::WindowText, colour);
            number->setPalette(p);
        }
        totals->addWidget(caption, row, column * 2);
        totals->addWidget(number, row, column * 2 + 1);
    };
    pair(0, 0, Label1, "Label1", tr("Devices Total:"), LabelDevTotalNum, "LabelDevTotalNum", QColor());
    pair(1, 0, LabelLoggingEnabled, "LabelLoggingEnabled", tr("Log Enabled Total:"), LabelLoggingEnabledNum,
        "LabelLoggingEnabledNum", QColor());
    pair(0, 1, LabelCommNorm, "LabelCommNorm", tr("Com Normal Total:"), LabelCommNormNum, "LabelCommNormNum", Lime);
    pair(1, 1, LabelCommFail, "LabelCommFail", tr("Com Failure Total:"), LabelCommFailNum, "LabelCommFailNum", Qt::red);
    pair(2, 1, LabelLogFail, "LabelLogFail", tr("Log Failure Total:"), LabelLogFailNum, "LabelLogFailNum", Qt::red);
    layout->addLayout(totals);

    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then
        // press one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    ButtonReset = button("ButtonReset", tr("Reset Counters"));
    buttons->addStretch();
    ButtonProperties = button("ButtonProperties", tr("Properties"));
    ButtonSelect = button("ButtonSelect", tr("Select Window"));
    ButtonCancel = button("ButtonCancel", tr("Close"));
    // Both act on the selected row, so they stay off until the selection handler turns them on.
    ButtonProperties->setEnabled(false);
    ButtonSelect->setEnabled(false);
    layout->addLayout(buttons);

    const QMargins margins = layout->contentsMargins();
    // The frame, the margins and a vertical scroll bar are added to the columns, so that a long
    // list's scroll bar does not cover the last column.
    int wanted = columnsWidth + 2 * ListViewMeters->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent)
        + margins.left() + margins.right();
    // The Width values alone add up to 1334, so a screen 1280 wide limits the dialog to 1240 and
    // the list scrolls sideways.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        wanted = std::min(wanted, screen->availableGeometry().width() - 40);
    resize(std::max(529, wanted), std::max(464, sizeHint().height()));

    connect(ButtonReset, &QPushButton::clicked, this, &TFormDeviceManager::ButtonResetClick);
    connect(ButtonProperties, &QPushButton::clicked, this, &TFormDeviceManager::ButtonPropertiesClick);
    connect(ButtonSelect, &QPushButton::clicked, this, &TFormDeviceManager::ButtonSelectClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListViewMeters, &QTreeWidget::itemDoubleClicked, this, [this] { ListViewMetersDblClick(); });
    // Selection is single, so the first entry is the whole selection. An emptied selection passes
    // null and false, which disables the buttons.
    connect(ListViewMeters, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem*> selected = ListViewMeters->selectedItems();
        ListViewMetersSelectItem(selected.isEmpty() ? nullptr : selected.first(), !selected.isEmpty());
    });
}

// When a visible dialog is destroyed, the base destructors can no longer reach this class's
// hideEvent, so the pointer has to be cleared here. The comparison keeps another dialog's
// registration intact.
TFormDeviceManager::~TFormDeviceManager()
{
    if (OnShow == this)
        OnShow = nullptr;
}

TFormDeviceManager* TFormDeviceManager::Shown()
{
    return OnShow;
}

void TFormDeviceManager::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    OnShow = this;
    FormShow();
}

void TFormDeviceManager::hideEvent(QHideEvent* event)
{
    if (OnShow == this)
        OnShow = nullptr;
    QDialog::hideEvent(event);
}

// Text is written only when it differs. The colour is worked out after the text is stored, because
// it is read back from the cell: "0" changing to "3" in the last-log column turns it from black to
// red.
void TFormDeviceManager::SetCell(QTreeWidgetItem* item, int column, const QString& text)
{
    if (item->text(column) != text)
        item->setText(column, text);
    const QColor colour = ListViewMetersCustomDrawSubItem(item, column);
    if (colour.isValid())
        item->setForeground(column, colour);
}

// Leaves out the device type, which FormShow writes once when it creates the row.
void TFormDeviceManager::FillIdentityColumns(QTreeWidgetItem* item, QWidget* form)
{
    const TDeviceFormRef ref = TDeviceFormRef::Of(form);
    TDeviceConnection* connection = ref.Connection();
    SetCell(item, colConnection, connection ? connection->Name() : QString());
    SetCell(item, colAddress, QString::number(ref.Address()));
    SetCell(item, colDescription, ref.Memo());
    SetCell(item, colLogEnabled, MainText(ref.LoggingEnabled() && connection ? cstMain::SYes : cstMain::SNo));
}

// All cells come from a single Figures() result, so they belong to the same reading.
void TFormDeviceManager::FillStatusColumns(QTreeWidgetItem* item, QWidget* form)
{
    const TCommFigures f = TDeviceFormRef::Of(form).Figures();
    SetCell(item, colStatus, MainText(cstMain::CommStatusText(f.Status)));
    SetCell(item, colSent, QString::number(f.Sent));
    SetCell(item, colErrors, QString::number(f.Errors));
    SetCell(item, colNoResponse, QString::number(f.NoResponse));
    SetCell(item, colLost, QString::number(f.Lost));
    SetCell(item, colLostLastRecord, QString::number(f.LostLastRecord));
}

// Children are walked backwards, so A, B, C become rows C, B, A. The tree and Forms are cleared
// and refilled together to keep their indexes equal.
void TFormDeviceManager::FormShow()
{
    ListViewMeters->clear();
    Forms.clear();
    const QList<QWidget*> children = MdiChildForms();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        const TDeviceFormRef ref = TDeviceFormRef::Of(*it);
        // Forms that are no device must be skipped before a row is made, or the tree and Forms
        // would fall out of step.
        if (!ref.IsDevice())
            continue;
        // Constructing the item with the tree as parent appends it as the last row, matching the
        // append to Forms below.
        auto* item = new QTreeWidgetItem(ListViewMeters);
        item->setText(colType, ref.TypeName());
        FillIdentityColumns(item, *it);
        FillStatusColumns(item, *it);
        Forms.append(*it);
    }
    // Selects the last row, which is the first device in MdiChildForms order. This also fires the
    // selection handler, which enables the buttons.
    if (const int rows = ListViewMeters->topLevelItemCount(); rows > 0)
        ListViewMeters->setCurrentItem(ListViewMeters->topLevelItem(rows - 1));
    // The host goes first, because RefreshDeviceTotals then reads its totals.
    if (TDeviceHost* host = TDeviceHost::Current())
        host->UpdateErrorSummary();
    RefreshDeviceTotals();
}

// Gives null for a row out of range, including the -1 that indexOfTopLevelItem returns for an
// unknown item, and for a form destroyed since the list was built. Such a form keeps its entry, so
// the rows after it still match.
QWidget* TFormDeviceManager::RowForm(int row) const
{
    return row >= 0 && row < Forms.size() ? Forms[row].data() : nullptr;
}

// Does nothing when no dialog is visible, when the device is not a TDeviceFormBase, or when it has
// no form.
void TFormDeviceManager::RefreshShownRow(TModbusDevice& device)
{
    const auto* hosted = dynamic_cast<const TDeviceFormBase*>(&device);
    if (TFormDeviceManager* manager = Shown(); manager && hosted && hosted->DeviceForm())
        manager->RefreshDeviceRow(hosted->DeviceForm());
}

void TFormDeviceManager::RefreshDeviceRow(QWidget* form)
{
    // Needed for more than the call below: the entry of a destroyed form reads as null, so a null
    // argument would match that stale row.
    if (!form)
        return;
    for (int row = 0; row < Forms.size(); ++row) {
        if (Forms[row] != form)
            continue;
        if (QTreeWidgetItem* item = ListViewMeters->topLevelItem(row))
            FillStatusColumns(item, form);
        return;
    }
}

// Without a host the four host totals show 0, while the device total still shows the number of
// rows. A label is touched only when its number changes.
void TFormDeviceManager::RefreshDeviceTotals()
{
    const TDeviceHost* host = TDeviceHost::Current();
    const TDeviceTotals totals = host ? host->DeviceTotals() : TDeviceTotals();
    const auto set = [](QLabel* label, int number) {
        const QString text = QString::number(number);
        if (label->text() != text)
            label->setText(text);
    };
    set(LabelDevTotalNum, ListViewMeters->topLevelItemCount());
    set(LabelCommNormNum, totals.CommNormal);
    set(LabelCommFailNum, totals.CommFailure);
    set(LabelLoggingEnabledNum, totals.LoggingEnabled);
    set(LabelLogFailNum, totals.LoggingFailure);
}

// Resets the counters of all MDI child forms, whatever row is selected. All resets come before any
// redraw, and the host's summary comes before the totals that are read from it. RefreshDeviceRow
// ignores forms that have no row.
void TFormDeviceManager::ButtonResetClick()
{
    if (Prompts::Message(PromptIcon::Confirm, MainText(cstMain::SCaptionConfirm),
            MainText(cstMain::SResetCountersQuestion), PromptButtons::YesNo)
        != PromptAnswer::Yes)
        return;
    const QList<QWidget*> children = MdiChildForms();
    for (QWidget* form : children)
        TDeviceFormRef::Of(form).ResetCounters();
    for (QWidget* form : children)
        RefreshDeviceRow(form);
    if (TDeviceHost* host = TDeviceHost::Current())
        host->UpdateErrorSummary();
    RefreshDeviceTotals();
}

// Cancelling the dialog leaves the list as it was. After accepting, the host and the totals are
// refreshed even if the row's form has gone.
void TFormDeviceManager::ButtonPropertiesClick()
{
    const QList<QTreeWidgetItem*> selected = ListViewMeters->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem* item = selected.first();
    QWidget* form = RowForm(ListViewMeters->indexOfTopLevelItem(item));
    if (!form)
        return;
    TFormDevice dialog(this, form);
    if (Prompts::ShowModal(dialog) != QDialog::Accepted)
        return;
    // The form may have gone while the dialog was open.
    if (const int row = ListViewMeters->indexOfTopLevelItem(item); row >= 0 && RowForm(row))
        FillIdentityColumns(item, RowForm(row));
    // Its connection or logging may have changed: "Log Enabled Total" follows.
    if (TDeviceHost* host = TDeviceHost::Current())
        host->UpdateErrorSummary();
    RefreshDeviceTotals();
}

// Without a usable row, Selected becomes null, BringForward returns at once and the dialog still
// closes as accepted.
void TFormDeviceManager::ButtonSelectClick()
{
    const QList<QTreeWidgetItem*> selected = ListViewMeters->selectedItems();
    QWidget* form = selected.isEmpty() ? nullptr : RowForm(ListViewMeters->indexOfTopLevelItem(selected.first()));
    Selected = form;
    BringForward(form);
    accept();
}

// When RestoreParkedDevice answers true nothing more is done. Otherwise the form must sit directly
// in an MDI sub-window, which is restored, activated, raised and focused in that order. Focus goes
// to the sub-window itself when its last focused widget is missing, outside it or hidden.
void TFormDeviceManager::BringForward(QWidget* form)
{
    // A device parked minimised at start is given its window as from its icon.
    if (!form || RestoreParkedDevice(form))
        return;
    auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    if (!sub)
        return;
    // A minimised device comes back as from the Window list: activating its icon alone leaves it
    // an icon.
    if (sub->isMinimized())
        sub->showNormal();
    if (QMdiArea* area = sub->mdiArea())
        area->setActiveSubWindow(sub);
    sub->raise();
    // The focus goes with it: the main window gives it back to its last focused widget when it
    // is active again, and a widget of another device would bring that one back to the front.
    QWidget* focus = sub->focusWidget();
    (focus && sub->isAncestorOf(focus) && focus->isVisible() ? focus : sub)->setFocus(Qt::OtherFocusReason);
}

// The button's enabled state stands for "a row is selected", so a double click does nothing when
// the button could not be pressed.
void TFormDeviceManager::ListViewMetersDblClick()
{
    if (ButtonProperties->isEnabled())
        ButtonPropertiesClick();
}

void TFormDeviceManager::ListViewMetersSelectItem(QTreeWidgetItem* item, bool selected)
{
    const bool enabled = item && selected;
    ButtonProperties->setEnabled(enabled);
    ButtonSelect->setEnabled(enabled);
}

// Colours follow the displayed text, so the status comparisons must use the same translated
// strings that FillStatusColumns writes. An invalid colour tells SetCell to leave the cell's
// colour alone.
QColor TFormDeviceManager::ListViewMetersCustomDrawSubItem(const QTreeWidgetItem* item, int column)
{
    const QString text = item->text(column);
    switch (column) {
    case colStatus:
        if (text == MainText(cstMain::SStatusNormal))
            return Lime;
        if (text == MainText(cstMain::SStatusFailure) || text == MainText(cstMain::SStatusNotIdentified))
            return Qt::red;
        // Black is returned explicitly, since SetCell skips invalid colours and a cell that was
        // red or lime would otherwise keep that colour under its new text.
        return Qt::black;
    case colSent:
        return Qt::black;
    case colLostLastRecord:
        return text != QLatin1String("0") ? QColor(Qt::red) : QColor(Qt::black);
    default:
        return {};
    }
}
