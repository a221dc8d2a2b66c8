/*
 * Builds the settings page for digital inputs, relays and event alarms, and moves values between
 * its controls and the form's DigitalIOSettings. The constructor creates the controls and then
 * fills them through LoadSettings; register replies fill them again, and StoreSettings carries the
 * entries back to the form. Writing to the device and clearing a counter go through the form after
 * a question to the user. Inputs and Relays bound the loops over the input and relay arrays, so
 * the slots beyond them stay null and must not be touched.
 */
#include "frmOmb850_DIROSettings.h"

#include "cstOmbrel850.h"
#include "frmDeviceSettingsPage.h"
#include "frmOmbrel850Form.h"
#include "glbOmbrel850DigitalIO.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace cstOmbrel850;

namespace {

// The settings hold list indexes, not item texts, so the order of the items given here carries
// meaning. Reordering them would change what a stored value shows.
QComboBox* Combo(const QString& name, const QStringList& items, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->addItems(items);
    return combo;
}

// An edit no wider than the widest number of its range needs, at any text size.
QLineEdit* Edit(const QString& name, const QString& hint, const QString& widest, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setToolTip(hint);
    TFrameDevicePage::HoldToWidestText(edit, widest);
    return edit;
}

// Leaves the third argument of ShowListIndex at its default. The unit lists cannot use this
// helper, because their codes start at 1 and they have to pass that base.
void SelectIndex(QComboBox* combo, int index)
{
    ShowListIndex(combo, index);
}

using DeviceSettingsLayout::Texts;

} // namespace

// The arrays have 18 input slots and 4 relay slots and are indexed without a further check, so
// inputs may be at most 18 and relays at most 4.
TFrameOmbrel850DIROSettingsPage::TFrameOmbrel850DIROSettingsPage(
    const TOmbrel850PageOwner& owner, int inputs, int relays)
    : TFrameOmbrel850Page(owner)
    , Inputs(inputs)
    , Relays(relays)
{
    // The 18-input page is longer than the window: the page's view scrolls down (a box of its own
    // inside it would hide the rows' ends at the larger text sizes instead of letting them wrap).
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel165"));
    TFrameDevicePage::CapToDesignWidth(panel);
    auto* grid = new QGridLayout(panel);
    layout()->addWidget(panel);

    auto* diGroup = new QGroupBox(QStringLiteral("DI Type "), panel);
    diGroup->setObjectName(QStringLiteral("GroupDI"));
    auto* diGrid = new QGridLayout(diGroup);
    // Wider than a blank at every text size: "Pulse = 1" and "1 Unit =" stand side by side.
    diGrid->setHorizontalSpacing(12);
    // A row goes on in a further line where the page is narrower than it.
    MarkWrappingRows(diGroup);
    const QStringList units = Texts({ DiUnits[0], DiUnits[1], DiUnits[2], DiUnits[3], DiUnits[4] });
    for (int n = 1; n <= Inputs; ++n) {
        // Captions and object names count from 1, array slots and grid rows from 0: DI1 sits in
        // slot 0 and row 0, DI18 in slot 17 and row 17.
        const auto k = static_cast<std::size_t>(n - 1);
        const int row = n - 1;
        diGrid->addWidget(new QLabel(QStringLiteral("DI%1").arg(n), diGroup), row, 0);
        ComboDIType[k] = Combo(QStringLiteral("ComboDI%1Type").arg(n), { "State", "Counter" }, diGroup);
        diGrid->addWidget(ComboDIType[k], row, 1);
        EditDIPulse[k] = Edit(
            QStringLiteral("EditDI%1Pulse").arg(n), QStringLiteral("Range: 1~65535"), QStringLiteral("65535"), diGroup);
        diGrid->addWidget(EditDIPulse[k], row, 2);
        diGrid->addWidget(new QLabel(QStringLiteral("Pulse = 1"), diGroup), row, 3);
        diGrid->addWidget(new QLabel(QStringLiteral("1 Unit ="), diGroup), row, 4);
        EditDIdimension[k] = Edit(QStringLiteral("EditDI%1dimension").arg(n), QStringLiteral("Range: 0.00~655.35"),
            QStringLiteral("655.35"), diGroup);
        diGrid->addWidget(EditDIdimension[k], row, 5);
        ComboBoDIUnits[k] = Combo(QStringLiteral("ComboBoDI%1Units").arg(n), units, diGroup);
        diGrid->addWidget(ComboBoDIUnits[k], row, 6);
        ButtonClearDI[k] = new QPushButton(QStringLiteral("Clear DI%1").arg(n), diGroup);
        ButtonClearDI[k]->setObjectName(QStringLiteral("ButtonClearDI%1").arg(n));
        MarkCommandControl(ButtonClearDI[k]);
        diGrid->addWidget(ButtonClearDI[k], row, 7);
        // The activated signal comes only from a choice by the user, so setting the index in
        // LoadSettings does not run ComboDITypeChange. The lambda takes n by value because the
        // loop variable is gone by the time it runs.
        connect(ComboDIType[k], &QComboBox::activated, this, [this, n] { ComboDITypeChange(n); });
        connect(ButtonClearDI[k], &QPushButton::clicked, this, [this, n] { ButtonClearDIClick(n); });
    }
    grid->addWidget(diGroup, 0, 0, 1, 2);

    auto* roGroup = new QGroupBox(QStringLiteral("RO Type"), panel);
    roGroup->setObjectName(QStringLiteral("GroupRO"));
    auto* roGrid = new QGridLayout(roGroup);
    roGrid->addWidget(new QLabel(QStringLiteral("RO Type"), roGroup), 0, 1);
    roGrid->addWidget(new QLabel(QStringLiteral("RO Output Mode"), roGroup), 0, 2);
    // Row 0 holds the headings, so relay r takes row r and the two common fields follow below.
    // With 4 relays they are in rows 5 and 6, with 2 relays in rows 3 and 4.
    for (int r = 1; r <= Relays; ++r) {
        const auto k = static_cast<std::size_t>(r - 1);
        roGrid->addWidget(new QLabel(QStringLiteral("RO%1").arg(r), roGroup), r, 0);
        ComboBoROType[k] = Combo(QStringLiteral("ComboBoRO%1Type").arg(r), { "Relay Control", "Alarm" }, roGroup);
        roGrid->addWidget(ComboBoROType[k], r, 1);
        ComboBoROOutMode[k] = Combo(QStringLiteral("ComboBoRO%1OutMode").arg(r), { "Latch", "Momentary" }, roGroup);
        roGrid->addWidget(ComboBoROOutMode[k], r, 2);
    }
    roGrid->addWidget(new QLabel(QStringLiteral("RO Pulse Width"), roGroup), Relays + 1, 0);
    EditROPulseWidth
        = Edit(QStringLiteral("EditROPulseWidth"), QStringLiteral("Range: 50~3000"), QStringLiteral("3000"), roGroup);
    roGrid->addWidget(EditROPulseWidth, Relays + 1, 1);
    roGrid->addWidget(new QLabel(QStringLiteral("ms"), roGroup), Relays + 1, 2);
    roGrid->addWidget(new QLabel(QStringLiteral("RO Alarm Output Time"), roGroup), Relays + 2, 0);
    EditROOutPutTime
        = Edit(QStringLiteral("EditROOutPutTime"), QStringLiteral("Range: 1~60000"), QStringLiteral("60000"), roGroup);
    roGrid->addWidget(EditROOutPutTime, Relays + 2, 1);
    roGrid->addWidget(new QLabel(QStringLiteral("S"), roGroup), Relays + 2, 2);
    // Room the group gets beside a taller neighbour stays below the rows, not in the heading row.
    roGrid->setAlignment(Qt::AlignTop);
    grid->addWidget(roGroup, 1, 0);

    auto* eventGroup = new QGroupBox(QStringLiteral("System Event Alarm "), panel);
    eventGroup->setObjectName(QStringLiteral("GroupEventAlarm"));
    auto* eventGrid = new QGridLayout(eventGroup);
    eventGrid->addWidget(new QLabel(QStringLiteral("Enable"), eventGroup), 0, 1);
    eventGrid->addWidget(new QLabel(QStringLiteral("Output"), eventGroup), 0, 2);
    // Offers just the relays this model has. Index 0 stands for Relay 1, and that index is what
    // the settings keep.
    QStringList outputs;
    for (int r = 1; r <= Relays; ++r)
        outputs += QStringLiteral("Relay %1").arg(r);
    // SystemEvents has to supply a caption for each of the twelve rows. Event e goes in row e
    // under the headings and uses slot e-1 of both arrays.
    for (int e = 1; e <= 12; ++e) {
        const auto k = static_cast<std::size_t>(e - 1);
        eventGrid->addWidget(new QLabel(QString::fromLatin1(SystemEvents[k]), eventGroup), e, 0);
        CheckEnabledEventAlarmCh[k] = new QCheckBox(eventGroup);
        CheckEnabledEventAlarmCh[k]->setObjectName(QStringLiteral("CheckEnabledEventAlarmCh%1").arg(e));
        eventGrid->addWidget(CheckEnabledEventAlarmCh[k], e, 1);
        CBEventAlarmOutputRO[k] = Combo(QStringLiteral("CBEventAlarmOutputRO_%1").arg(e), outputs, eventGroup);
        eventGrid->addWidget(CBEventAlarmOutputRO[k], e, 2);
    }
    eventGrid->setAlignment(Qt::AlignTop);
    grid->addWidget(eventGroup, 1, 1);

    ButtonSetDIROSettings = new QPushButton(QStringLiteral("Update Device"), panel);
    ButtonSetDIROSettings->setObjectName(QStringLiteral("ButtonSetDIROSettings"));
    MarkCommandControl(ButtonSetDIROSettings);
    grid->addWidget(ButtonSetDIROSettings, 2, 0, Qt::AlignLeft);
    connect(ButtonSetDIROSettings, &QPushButton::clicked, this,
        &TFrameOmbrel850DIROSettingsPage::ButtonSetDIROSettingsClick);
    AddWidthReference();
    // Has to come after the last control is created, since it uses them all. Called from a
    // constructor, it runs this class's LoadSettings even if a derived class overrides it.
    LoadSettings();
}

// Overwrites whatever the user has entered but not stored. It sets values only: whether the
// counter fields are enabled is left to EnableCounterFields.
void TFrameOmbrel850DIROSettingsPage::LoadSettings()
{
    const TOmbrel850DigitalIOSettings& d = Form().DigitalIOSettings;
    for (std::size_t k = 0; k < static_cast<std::size_t>(Inputs); ++k) {
        SelectIndex(ComboDIType[k], d.DIType[k]);
        EditDIPulse[k]->setText(d.DIPulse[k]);
        EditDIdimension[k]->setText(d.DIdimension[k]);
        // Unit codes count from 1.
        ShowListIndex(ComboBoDIUnits[k], d.DIUnits[k], 1);
    }
    // These two belong to all relays together, so they stand outside the relay loop.
    EditROOutPutTime->setText(d.ROOutPutTime);
    EditROPulseWidth->setText(d.ROPulseWidth);
    for (std::size_t k = 0; k < static_cast<std::size_t>(Relays); ++k) {
        SelectIndex(ComboBoROType[k], d.ROType[k]);
        SelectIndex(ComboBoROOutMode[k], d.ROOutMode[k]);
    }
    for (std::size_t k = 0; k < 12; ++k) {
        CheckEnabledEventAlarmCh[k]->setChecked(d.EventAlarmCh[k]);
        SelectIndex(CBEventAlarmOutputRO[k], d.EventAlarmOutputRO[k]);
    }
}

// Collects the controls in the same order as LoadSettings fills them. Edit texts are kept as
// strings, just as typed, and counter fields are stored even while they are disabled.
void TFrameOmbrel850DIROSettingsPage::StoreSettings()
{
    TOmbrel850DigitalIOSettings& d = Form().DigitalIOSettings;
    for (std::size_t k = 0; k < static_cast<std::size_t>(Inputs); ++k) {
        StoreListIndex(ComboDIType[k]->currentIndex(), d.DIType[k]);
        d.DIPulse[k] = EditDIPulse[k]->text();
        d.DIdimension[k] = EditDIdimension[k]->text();
        StoreListIndex(ComboBoDIUnits[k]->currentIndex(), d.DIUnits[k]);
    }
    d.ROOutPutTime = EditROOutPutTime->text();
    d.ROPulseWidth = EditROPulseWidth->text();
    for (std::size_t k = 0; k < static_cast<std::size_t>(Relays); ++k) {
        StoreListIndex(ComboBoROType[k]->currentIndex(), d.ROType[k]);
        StoreListIndex(ComboBoROOutMode[k]->currentIndex(), d.ROOutMode[k]);
    }
    for (std::size_t k = 0; k < 12; ++k) {
        d.EventAlarmCh[k] = CheckEnabledEventAlarmCh[k]->isChecked();
        StoreListIndex(CBEventAlarmOutputRO[k]->currentIndex(), d.EventAlarmOutputRO[k]);
    }
}

// The case table is built on each call because its first entry depends on Inputs: 0x080F with 28
// for 8 inputs, otherwise 0x08B9 with 56. A static table would keep the choice of the first page
// that used it, also for a page of the other model.
void TFrameOmbrel850DIROSettingsPage::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    using P = TFrameOmbrel850DIROSettingsPage;
    // The page's own input block reloads it and sets the counter fields by the meter's DI kinds.
    const TReplyCase<P> cases[] = {
        { static_cast<std::uint16_t>(Inputs == 8 ? 0x080F : 0x08B9), Inputs == 8 ? 28 : 56, 0, &P::ReloadInputs },
        TableCase<P>(0x082D, &P::ReloadEvents),
    };
    Dispatch<P>(*this, cases, start, words);
}

// Takes nothing from its arguments. It reads DigitalIOSettings and DiIsState from the form, so the
// form must have taken in the reply before this runs.
void TFrameOmbrel850DIROSettingsPage::ReloadInputs(std::uint16_t, const QList<std::uint16_t>&)
{
    LoadSettings();
    // An input that counts (DiIsState false) gets its pulse, unit value and unit fields enabled; a
    // state input gets them disabled. The form's DiIsState decides here, not the index shown in
    // the type list.
    for (int n = 1; n <= Inputs; ++n)
        EnableCounterFields(n, !Form().DiIsState[static_cast<std::size_t>(n - 1)]);
}

// Refreshes the whole page, not just the event rows, so unstored entries in the input and relay
// groups are replaced too. The enabled state of the counter fields stays as it was.
void TFrameOmbrel850DIROSettingsPage::ReloadEvents(std::uint16_t, const QList<std::uint16_t>&)
{
    LoadSettings();
}

// Expects the 1-based input number, within 1 to Inputs. The type list and the Clear button are
// left alone, so the user can always switch the type back.
void TFrameOmbrel850DIROSettingsPage::EnableCounterFields(int input, bool counter)
{
    const auto k = static_cast<std::size_t>(input - 1);
    EditDIPulse[k]->setEnabled(counter);
    EditDIdimension[k]->setEnabled(counter);
    ComboBoDIUnits[k]->setEnabled(counter);
}

void TFrameOmbrel850DIROSettingsPage::ComboDITypeChange(int input)
{
    // Numbers outside the page's inputs are ignored, because they would reach a null slot or leave
    // the array. Index 0 is State and disables the counter fields; index 1 is Counter and enables
    // them.
    if (input >= 1 && input <= Inputs)
        EnableCounterFields(input, ComboDIType[static_cast<std::size_t>(input - 1)]->currentIndex() != 0);
}

// Only the buttons that send something to the device follow the running state. The edits and lists
// stay usable, so values can be prepared beforehand.
void TFrameOmbrel850DIROSettingsPage::UpdatePageEnabling(bool running)
{
    for (int n = 1; n <= Inputs; ++n)
        ButtonClearDI[static_cast<std::size_t>(n - 1)]->setEnabled(running);
    ButtonSetDIROSettings->setEnabled(running);
}

// The 1-based number goes into the question and into the request unchanged. A refusal returns
// before anything is queued.
void TFrameOmbrel850DIROSettingsPage::ButtonClearDIClick(int input)
{
    if (!Confirmed(QString::fromLatin1(ClearDiQuestion).arg(input)))
        return;
    Form().QueueRequests({ Ombrel850::ClearDiCounterRequest(input) });
}

// The write is handed over as a callback, so ConfirmedWrite decides whether it runs at all.
void TFrameOmbrel850DIROSettingsPage::ButtonSetDIROSettingsClick()
{
    ConfirmedWrite([this] { Form().WriteDigitalIOSettings(); });
}

// Eight inputs and four relays fill all relay slots and select the reply block at 0x080F.
TFrameOmb850_DIROandEventAlarmSettings::TFrameOmb850_DIROandEventAlarmSettings(const TOmbrel850PageOwner& owner)
    : TFrameOmbrel850DIROSettingsPage(owner, 8, 4)
{
    setObjectName(QStringLiteral("FrameOmb850_DIROandEventAlarmSettings"));
}

// Eighteen inputs fill all input slots and select the reply block at 0x08B9. With two relays,
// slots 2 and 3 of the relay arrays stay null.
TFrameOmb860_DIROandEventAlarmSettings::TFrameOmb860_DIROandEventAlarmSettings(const TOmbrel850PageOwner& owner)
    : TFrameOmbrel850DIROSettingsPage(owner, 18, 2)
{
    setObjectName(QStringLiteral("FrameOmb860_DIROandEventAlarmSettings"));
}
