/*
 * Builds three settings pages for the meter's network modules: QEM-Net, QEM-BACnet and the QEM-Net
 * mail settings. The values live in the form, while the pages hold widgets: LoadSettings copies
 * from the form into the widgets and StoreSettings copies back. The first two pages share
 * TQKIpSettingsGroup for the address mode and the five addresses. Constructors create the widgets
 * first, then name the register blocks the page depends on through ReloadOn, and load last,
 * because loading touches the widgets. Buttons either hand a form write to ConfirmedWrite or, once
 * a question is confirmed, queue a restore followed by a read.
 */
#include "frmQK_NetModuleSettings.h"

#include "WrapRow.h"

#include "IpAddressEdit.h"
#include "cstQuorvaK.h"
#include "frmQuorvaKForm.h"
#include "glbQuorvaKNetModule.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace cstQuorvaK;

namespace {

// Disables the edit and paints its background to match. Both colours are set explicitly, so
// turning grey off brings white back; the text is left alone either way.
void SetGrey(QLineEdit* edit, bool grey)
{
    edit->setEnabled(!grey);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, grey ? QColor(0xF0, 0xF0, 0xF0) : QColor(Qt::white));
    edit->setPalette(palette);
}

// Makes the page's single content panel, capped to the design width. The page must already have a
// layout, and as parent it owns the panel.
QWidget* Content(QWidget* page)
{
    auto* content = new QWidget(page);
    content->setObjectName(QStringLiteral("PanelContent"));
    TFrameDevicePage::CapToDesignWidth(content);
    page->layout()->addWidget(content);
    return content;
}

// A masked edit keeps all that is typed: cut at its length it would drop a character the user
// cannot see, and send a password other than the one typed. Its send refuses a longer one by name.
QLineEdit* Limited(QLineEdit* edit, int length, bool masked = false)
{
    // For a masked edit the length has no effect here; it only states the limit at the call.
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    else
        edit->setMaxLength(length);
    return edit;
}

} // namespace

// ---- IP settings ----

TQKIpSettingsGroup::TQKIpSettingsGroup(QGroupBox* group)
    : QObject(group)
{
    // The group must already have a grid layout. Rows are appended below whatever is in it, so the
    // pages create this object before adding their port and MAC rows. Being a child of the group,
    // the object is deleted along with it.
    auto* grid = static_cast<QGridLayout*>(group->layout());
    RadioAutoIP = new QRadioButton(QStringLiteral("Obtain IP settings automatically"), group);
    RadioAutoIP->setObjectName(QStringLiteral("RadioAutoIP"));
    RadioManualIP = new QRadioButton(QStringLiteral("Use the following IP settings"), group);
    RadioManualIP->setObjectName(QStringLiteral("RadioManualIP"));
    // rowCount() is read afresh for each row, so the second button lands below the first instead
    // of on top of it.
    grid->addWidget(RadioAutoIP, grid->rowCount(), 0, 1, 3);
    grid->addWidget(RadioManualIP, grid->rowCount(), 0, 1, 3);
    // This order is also the index order of MaskEdits, and Load and Store rely on it: address,
    // mask, gateway, first DNS, second DNS. Moving an entry here means moving it in the callers'
    // lists as well.
    const char* names[5] = { "MaskEditIP", "MaskEditSubnet", "MaskEditGateway", "MaskEditDNS1", "MaskEditDNS2" };
    const char* captions[5]
        = { "IP Address:", "Subnet Mask:", "Default Gateway:", "Preferred DNS Server:", "Alternate DNS Server:" };
    for (int k = 0; k < 5; ++k) {
        auto* edit = new QLineEdit(group);
        edit->setObjectName(QString::fromLatin1(names[k]));
        MakeIpAddressEdit(edit);
        // Sized for the longest dotted address, four groups of three digits, so that a full
        // address is not cut off.
        TFrameDevicePage::FitToWidestText(edit, QStringLiteral("000.000.000.000"));
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(QString::fromLatin1(captions[k]), group), row, 0);
        grid->addWidget(edit, row, 1);
        MaskEdits[static_cast<std::size_t>(k)] = edit;
    }
    // One connection is enough: radio buttons with the same parent exclude each other, so choosing
    // the manual button also toggles this one.
    connect(RadioAutoIP, &QRadioButton::toggled, this, &TQKIpSettingsGroup::RadioAutoIPClick);
}

// Reads the button's state instead of taking it from the signal, which lets Load call it directly.
// Greyed edits keep their addresses, so switching to automatic and back loses nothing.
void TQKIpSettingsGroup::RadioAutoIPClick()
{
    for (QLineEdit* edit : MaskEdits)
        SetGrey(edit, RadioAutoIP->isChecked());
}

void TQKIpSettingsGroup::Load(bool autoIP, const std::array<QString, 5>& addresses)
{
    // Both buttons have to be set. Qt ignores setChecked(false) on the checked button of an
    // exclusive set, so with autoIP false and RadioAutoIP checked this line does nothing, and it
    // is checking RadioManualIP that releases it.
    RadioAutoIP->setChecked(autoIP);
    RadioManualIP->setChecked(!autoIP);
    for (std::size_t k = 0; k < MaskEdits.size(); ++k)
        MaskEdits[k]->setText(addresses[k]);
    // toggled fires only on a change. On a first load with autoIP false, RadioAutoIP was unchecked
    // already and no signal comes, so the edits are brought into step here.
    RadioAutoIPClick();
}

// Writes through the caller's pointers, which must be non-null and in the order of MaskEdits. The
// addresses are stored in automatic mode too, so the form keeps them for a later switch to manual.
// The text comes from ShownEditText rather than straight from the edit.
void TQKIpSettingsGroup::Store(bool& autoIP, std::array<QString*, 5> addresses) const
{
    autoIP = RadioAutoIP->isChecked();
    for (std::size_t k = 0; k < MaskEdits.size(); ++k)
        *addresses[k] = ShownEditText(MaskEdits[k]);
}

// ---- QEM-Net ----

TFrameQK_NetModuleSettings::TFrameQK_NetModuleSettings(const TQuorvaKPageOwner& owner)
    : TFrameQuorvaKSettingsPage(owner)
{
    QWidget* content = Content(this);
    auto* grid = new QGridLayout(content);
    QGroupBox* net = AddGroup(grid, QStringLiteral("GroupNet"), QStringLiteral("QEM-Net"), 0, 0);
    Ip = new TQKIpSettingsGroup(net);
    // Five characters hold the largest port number, 65535; the limit is on length, not on value.
    EditModbusPort = Limited(AddEdit(net, QStringLiteral("Modbus Port:"), QStringLiteral("EditModbusPort"), {},
                                 QStringLiteral("Default modbus port: 502")),
        5);
    EditWebPort = Limited(AddEdit(net, QStringLiteral("Web Port (HTTP):"), QStringLiteral("EditWebPort"), {},
                              QStringLiteral("Default http port: 80")),
        5);
    auto* netGrid = static_cast<QGridLayout*>(net->layout());
    // LabelMACAddr carries the fixed wording and LabelMACAddrCaption the address itself, whatever
    // the names suggest. Both are members because LoadSettings shows or hides them.
    LabelMACAddr = new QLabel(QStringLiteral("MAC Address:"), net);
    LabelMACAddr->setObjectName(QStringLiteral("LabelMACAddr"));
    LabelMACAddrCaption = new QLabel(net);
    LabelMACAddrCaption->setObjectName(QStringLiteral("LabelMACAddrCaption"));
    MarkAsValue(LabelMACAddrCaption);
    const int row = netGrid->rowCount();
    netGrid->addWidget(LabelMACAddr, row, 0);
    netGrid->addWidget(LabelMACAddrCaption, row, 1);
    ButtonSetNetModuleSettings
        = AddSendingButton(QStringLiteral("ButtonSetNetModuleSettings"), QStringLiteral("Update Device"), content);
    ButtonResetInitiallization = AddSendingButton(
        QStringLiteral("ButtonResetInitiallization"), QStringLiteral("Restore to Defaults"), content);
    // Both buttons share one grid cell and are kept apart by their alignment, left and right.
    grid->addWidget(ButtonResetInitiallization, 1, 0, Qt::AlignLeft);
    grid->addWidget(ButtonSetNetModuleSettings, 1, 0, Qt::AlignRight);
    connect(ButtonSetNetModuleSettings, &QPushButton::clicked, this,
        &TFrameQK_NetModuleSettings::ButtonSetNetModuleSettingsClick);
    MarkCommandControl(ButtonResetInitiallization);
    connect(ButtonResetInitiallization, &QPushButton::clicked, this,
        &TFrameQK_NetModuleSettings::ButtonResetInitiallizationClick);

    // The module's MAC address is read at 254, on a network connection from "2.01" only.
    TFormQuorvaKForm& form = Form();
    // Both conditions must hold: "2.01" on a network connection shows the address, while the same
    // firmware on another connection hides it. The flags go into the form and must be set before
    // LoadSettings below, which takes the labels' visibility from them.
    const bool mac = FirmwareFrom(form.FirmwareVersion, "2.01") && form.OnNetworkConnection();
    form.MacLabelVisible = mac;
    form.MacValueVisible = mac;
    ReloadOn(0x0102, 13);
    ReloadOn(0xF060, 3);
    AddWidthReference();
    LoadSettings();
}

// Copies the form's values into the widgets, including the MAC text and its two visibility flags,
// which are not part of NetModuleSettings. Edits not yet stored are overwritten.
void TFrameQK_NetModuleSettings::LoadSettings()
{
    const TFormQuorvaKForm& form = Form();
    const TQuorvaKNetModuleSettings& n = form.NetModuleSettings;
    Ip->Load(n.MNet_AutoIP, { n.MNet_IPAddr, n.MNet_SubnetMask, n.MNet_Gateway, n.MNet_DNS1, n.MNet_DNS2 });
    EditModbusPort->setText(n.MNet_ModbusPort);
    EditWebPort->setText(n.MNet_WebPort);
    LabelMACAddrCaption->setText(form.MacAddressText);
    LabelMACAddr->setVisible(form.MacLabelVisible);
    LabelMACAddrCaption->setVisible(form.MacValueVisible);
}

// The reverse of LoadSettings for what the user can edit. The MAC address is display only and is
// not written back. Ports stay text, just as typed.
void TFrameQK_NetModuleSettings::StoreSettings()
{
    TQuorvaKNetModuleSettings& n = Form().NetModuleSettings;
    Ip->Store(n.MNet_AutoIP, { &n.MNet_IPAddr, &n.MNet_SubnetMask, &n.MNet_Gateway, &n.MNet_DNS1, &n.MNet_DNS2 });
    n.MNet_ModbusPort = EditModbusPort->text();
    n.MNet_WebPort = EditWebPort->text();
}

// The write is passed as a callable, so ConfirmedWrite decides whether and when it runs, and the
// form is fetched only at that moment.
void TFrameQK_NetModuleSettings::ButtonSetNetModuleSettingsClick()
{
    ConfirmedWrite([this] { Form().WriteNetModuleSettings(); });
}

// The read is queued right behind the restore, so that the values fetched are those the module
// holds afterwards. Without confirmation neither request is queued.
void TFrameQK_NetModuleSettings::ButtonResetInitiallizationClick()
{
    if (Confirmed(QString::fromLatin1(RestoreNetModuleQuestion)))
        Form().QueueRequests(
            { QString::fromLatin1(QuorvaKNetModuleRestore), QString::fromLatin1(QuorvaKNetModuleRead) });
}

// ---- QEM-BACnet ----

TFrameQKN_BACnetModuleSettings::TFrameQKN_BACnetModuleSettings(const TQuorvaKPageOwner& owner)
    : TFrameQuorvaKSettingsPage(owner)
{
    QWidget* content = Content(this);
    auto* grid = new QGridLayout(content);
    QGroupBox* ethernet = AddGroup(grid, QStringLiteral("GroupEthernet"), QStringLiteral("Ethernet"), 0, 0);
    Ip = new TQKIpSettingsGroup(ethernet);
    EditBACnetPort = Limited(AddEdit(ethernet, QStringLiteral("BACnet Port:"), QStringLiteral("EditBACnetPort"), {},
                                 QStringLiteral("Default BACnet port: 47808")),
        5);
    auto* ethernetGrid = static_cast<QGridLayout*>(ethernet->layout());
    // Unlike on the QEM-Net page, this address is shown regardless of firmware and connection, so
    // its fixed label needs no member.
    LabelMACAddrCaption = new QLabel(ethernet);
    LabelMACAddrCaption->setObjectName(QStringLiteral("LabelMACAddrCaption"));
    MarkAsValue(LabelMACAddrCaption);
    const int row = ethernetGrid->rowCount();
    ethernetGrid->addWidget(new QLabel(QStringLiteral("MAC Address:"), ethernet), row, 0);
    ethernetGrid->addWidget(LabelMACAddrCaption, row, 1);

    QGroupBox* mstp = AddGroup(grid, QStringLiteral("GroupMSTP"), QStringLiteral("MS/TP"), 0, 1);
    EditNodeAddr = AddEdit(
        mstp, QStringLiteral("Node Address"), QStringLiteral("EditNodeAddr"), {}, QStringLiteral("Range: 0~127"));
    // A starting text inside the 0 to 127 range given to AddUpDown; LoadSettings at the end of the
    // constructor replaces it with the form's value. Max Info Frames below starts at "1" for the
    // same reason, as its range begins there.
    EditNodeAddr->setText(QStringLiteral("0"));
    AddUpDown(QStringLiteral("UpDownNodeAddr"), EditNodeAddr, 0, 127);
    ComboBaudrate = AddCombo(mstp, QStringLiteral("Baud Rate"), QStringLiteral("ComboBaudrate"), QuorvaKBACnetBaudRates,
        QStringLiteral("bps"));
    EditMaxInfoFrames = AddEdit(mstp, QStringLiteral("Max Info Frames"), QStringLiteral("EditMaxInfoFrames"), {},
        QStringLiteral("Range: 1~255"));
    EditMaxInfoFrames->setText(QStringLiteral("1"));
    AddUpDown(QStringLiteral("UpDownMaxInfoFrames"), EditMaxInfoFrames, 1, 255);

    ButtonSetBACnetModuleSettings
        = AddSendingButton(QStringLiteral("ButtonSetBACnetModuleSettings"), QStringLiteral("Update Device"), content);
    ButtonResetInitiallization = AddSendingButton(
        QStringLiteral("ButtonResetInitiallization"), QStringLiteral("Restore to Defaults"), content);
    // Under both groups, each button whole: the row wraps where the page is narrower than it.
    auto* buttons = new TWrapRow;
    buttons->setContentsMargins(0, 0, 0, 0);
    grid->addLayout(buttons, 1, 0, 1, 2);
    buttons->addWidget(ButtonResetInitiallization);
    buttons->addStretch();
    buttons->addWidget(ButtonSetBACnetModuleSettings);
    connect(ButtonSetBACnetModuleSettings, &QPushButton::clicked, this,
        &TFrameQKN_BACnetModuleSettings::ButtonSetBACnetModuleSettingsClick);
    MarkCommandControl(ButtonResetInitiallization);
    connect(ButtonResetInitiallization, &QPushButton::clicked, this,
        &TFrameQKN_BACnetModuleSettings::ButtonResetInitiallizationClick);
    // The settings come from one block of 20 words at 0x0400, so a single entry covers the page.
    ReloadOn(0x0400, 20);
    AddWidthReference();
    LoadSettings();
}

// Follows the same pattern as the QEM-Net page, but the MAC text is kept in the BACnet settings
// themselves.
void TFrameQKN_BACnetModuleSettings::LoadSettings()
{
    const TQuorvaKBACnetModuleSettings& b = Form().BACnetModuleSettings;
    Ip->Load(b.AutoIP, { b.IPAddr, b.SubnetMask, b.Gateway, b.DNS1, b.DNS2 });
    EditBACnetPort->setText(b.BACnetPort);
    LabelMACAddrCaption->setText(b.BacnetMacAddressText);
    EditNodeAddr->setText(b.NodeAddr);
    // The rate is held as text, so its position in the list is looked up. A text not in the list
    // gives index -1, which clears the selection instead of leaving an earlier rate on show.
    ComboBaudrate->setCurrentIndex(ComboBaudrate->findText(b.Baudrate, Qt::MatchExactly));
    EditMaxInfoFrames->setText(b.MaxInfoFrames);
}

// Copies the edited values back as text. The baud rate is stored as the shown text, not as an
// index, because LoadSettings finds it again by that text.
void TFrameQKN_BACnetModuleSettings::StoreSettings()
{
    TQuorvaKBACnetModuleSettings& b = Form().BACnetModuleSettings;
    Ip->Store(b.AutoIP, { &b.IPAddr, &b.SubnetMask, &b.Gateway, &b.DNS1, &b.DNS2 });
    b.BACnetPort = EditBACnetPort->text();
    b.NodeAddr = EditNodeAddr->text();
    b.Baudrate = ComboBaudrate->currentText();
    b.MaxInfoFrames = EditMaxInfoFrames->text();
}

void TFrameQKN_BACnetModuleSettings::ButtonSetBACnetModuleSettingsClick()
{
    ConfirmedWrite([this] { Form().WriteBACnetModuleSettings(); });
}

// Restore first, then read, in one queue, as on the QEM-Net page but with the BACnet requests.
void TFrameQKN_BACnetModuleSettings::ButtonResetInitiallizationClick()
{
    if (Confirmed(QString::fromLatin1(RestoreBACnetModuleQuestion)))
        Form().QueueRequests(
            { QString::fromLatin1(QuorvaKBACnetModuleRestore), QString::fromLatin1(QuorvaKBACnetModuleRead) });
}

// ---- QEM-Net mail ----

TFrameQK_NetModuleSettings2::TFrameQK_NetModuleSettings2(const TQuorvaKPageOwner& owner)
    : TFrameQuorvaKSettingsPage(owner)
{
    QWidget* content = Content(this);
    auto* grid = new QGridLayout(content);
    QGroupBox* net = AddGroup(grid, QStringLiteral("GroupNet"), QStringLiteral("QEM-Net"), 0, 0);
    EditDeviceDescription
        = Limited(AddEdit(net, QStringLiteral("Device Description:"), QStringLiteral("EditDeviceDescription")), 40);
    ComboLanguage = AddCombo(net, QStringLiteral("Language:"), QStringLiteral("ComboLanguage"),
        { QStringLiteral("English"), QStringLiteral("Chinese (Simplified)") });
    // The language choice and its caption are hidden, yet the combo is still loaded and stored, so
    // the form's value passes through the page. The caption is looked up by the name derived from
    // the combo's own, and the test covers the case that none is found.
    ComboLanguage->hide();
    if (QWidget* label = net->findChild<QWidget*>(CaptionName(ComboLanguage->objectName())))
        label->hide();
    EditPassword = Limited(AddEdit(net, QStringLiteral("Password:"), QStringLiteral("EditPassword"), {},
                               QStringLiteral("At most 12 chars (ASCII)")),
        12, true);

    QGroupBox* mail = AddGroup(grid, QStringLiteral("GroupMail"), QStringLiteral("Mail Settings"), 1, 0);
    EditMailFrom = Limited(AddEdit(mail, QStringLiteral("Mail From:"), QStringLiteral("EditMailFrom")), 40);
    EditMailTo1 = Limited(AddEdit(mail, QStringLiteral("Mail To #1:"), QStringLiteral("EditMailTo1")), 40);
    EditMailTo2 = Limited(AddEdit(mail, QStringLiteral("Mail To #2:"), QStringLiteral("EditMailTo2")), 40);
    EditMailTo3 = Limited(AddEdit(mail, QStringLiteral("Mail To #3:"), QStringLiteral("EditMailTo3")), 40);
    EditMailSubject = Limited(AddEdit(mail, QStringLiteral("Mail Subject:"), QStringLiteral("EditMailSubject")), 40);
    EditMailInterval = AddEdit(mail, QStringLiteral("Mail Sending Interval:"), QStringLiteral("EditMailInterval"),
        QStringLiteral("Minutes"), QStringLiteral("Range: 5~1440, 0 for disable"));
    EditMailServer = Limited(AddEdit(mail, QStringLiteral("Mail Server:"), QStringLiteral("EditMailServer")), 40);
    EditSMTPUserName
        = Limited(AddEdit(mail, QStringLiteral("SMTP User Name:"), QStringLiteral("EditSMTPUserName")), 40);
    // 32 is the longer of the two limits. Which one applies depends on the firmware, and
    // ApplyFirmware states it in the tool tip.
    EditSMTPUserPassword = Limited(
        AddEdit(mail, QStringLiteral("SMTP User Password:"), QStringLiteral("EditSMTPUserPassword")), 32, true);

    QGroupBox* contents = AddGroup(
        grid, QStringLiteral("GroupContents"), QStringLiteral("Select mail contents  for  time interval type"), 2, 0);
    auto* contentsGrid = static_cast<QGridLayout*>(contents->layout());
    // The position in this list is the index into both CheckMail and the form's MailContents, so
    // reordering the names would attach boxes to the wrong settings. The captions below must keep
    // the same order.
    const char* names[11] = { "CheckRealTimeMetering", "CheckEnergy", "CheckHarmonics", "CheckSequence",
        "CheckMaxandMin", "CheckAlarmRecord", "CheckSOERecord", "CheckTOUCurrMonth", "CheckAlarmEvent", "CheckSOEEvent",
        "CheckTOUBillEvent" };
    const char* captions[11] = { "Meter Parameter", "Energy", "Harmonics", "Sequence", "Max and Min", "Alarm Record",
        "SOE Record", "TOU Current Month", "Alarm Event", "SOE Event", "TOU Billing Event" };
    for (int k = 0; k < 11; ++k) {
        auto* check = new QCheckBox(QString::fromLatin1(captions[k]), contents);
        check->setObjectName(QString::fromLatin1(names[k]));
        // Four boxes to a row: index 7 lands in row 1, column 3, and index 10 in row 2, column 2.
        contentsGrid->addWidget(check, k / 4, k % 4);
        CheckMail[static_cast<std::size_t>(k)] = check;
    }
    // These are the two TOU boxes, CheckTOUCurrMonth and CheckTOUBillEvent. They are hidden but
    // stay in the array, so the indexes of the others do not shift and their own values still go
    // through load and store.
    CheckMail[7]->hide();
    CheckMail[10]->hide();

    ButtonSetNetModuleSettings
        = AddSendingButton(QStringLiteral("ButtonSetNetModuleSettings"), QStringLiteral("Update Device"), content);
    grid->addWidget(ButtonSetNetModuleSettings, 3, 0, Qt::AlignRight);
    connect(ButtonSetNetModuleSettings, &QPushButton::clicked, this,
        &TFrameQK_NetModuleSettings2::ButtonSetNetModuleSettingsClick);
    // The blocks follow each other without a gap: 0x0200 plus 15 is 0x020F, plus 7 is 0x0216, plus
    // 75 is 0x0261. The last block is entered with two lengths, 63 and 73, and both entries are
    // needed for the page to follow either one.
    ReloadOn(0x0200, 15);
    ReloadOn(0x020F, 7);
    ReloadOn(0x0216, 75);
    ReloadOn(0x0261, 63);
    ReloadOn(0x0261, 73);
    AddWidthReference();
    LoadSettings();
    ApplyFirmware();
}

// Brings the password hint and the update button into line with the form's present state. It can
// be called repeatedly, and is run after construction, on a change of the running state and on
// identification.
void TFrameQK_NetModuleSettings2::ApplyFirmware()
{
    EditSMTPUserPassword->setToolTip(QuorvaKLongMailForm(Form().FirmwareVersion)
            ? QStringLiteral("At most 32 chars (ASCII)")
            : QStringLiteral("At most 12 chars (ASCII)"));
    // Needs both conditions: the page is running and the form allows the update. Either one alone
    // leaves the button disabled.
    ButtonSetNetModuleSettings->setEnabled(Running && Form().NetModule2UpdateAllowed);
}

// The base class goes first and ApplyFirmware last, so that the button's extra condition has the
// final word. The state is remembered because IdentificationReceived calls ApplyFirmware without
// being told it.
void TFrameQK_NetModuleSettings2::UpdatePageEnabling(bool running)
{
    TFrameQuorvaKSettingsPage::UpdatePageEnabling(running);
    Running = running;
    ApplyFirmware();
}

// Identification can change the firmware version the hint depends on, so the rules are applied
// again without waiting for the next change of the running state.
void TFrameQK_NetModuleSettings2::IdentificationReceived()
{
    ApplyFirmware();
}

// Fills the widgets from the form, hidden ones included. The language is an index, not a text, and
// goes through ShowListIndex, with StoreListIndex as its counterpart in StoreSettings.
void TFrameQK_NetModuleSettings2::LoadSettings()
{
    const TQuorvaKNetModule2Settings& m = Form().NetModule2Settings;
    EditDeviceDescription->setText(m.DeviceDescription);
    ShowListIndex(ComboLanguage, m.Language);
    EditPassword->setText(m.Password);
    EditMailFrom->setText(m.MailFrom);
    EditMailTo1->setText(m.MailTo1);
    EditMailTo2->setText(m.MailTo2);
    EditMailTo3->setText(m.MailTo3);
    EditMailSubject->setText(m.MailSubject);
    EditMailInterval->setText(m.MailInterval);
    EditMailServer->setText(m.MailServer);
    EditSMTPUserName->setText(m.SMTPUserName);
    EditSMTPUserPassword->setText(m.SMTPUserPassword);
    for (std::size_t k = 0; k < CheckMail.size(); ++k)
        CheckMail[k]->setChecked(m.MailContents[k]);
}

// Copies the widgets back to the form. A masked password is stored in full as typed, even beyond
// its stated limit, since the edit does not cut it; refusing it is left to the send.
void TFrameQK_NetModuleSettings2::StoreSettings()
{
    TQuorvaKNetModule2Settings& m = Form().NetModule2Settings;
    m.DeviceDescription = EditDeviceDescription->text();
    StoreListIndex(ComboLanguage->currentIndex(), m.Language);
    m.Password = EditPassword->text();
    m.MailFrom = EditMailFrom->text();
    m.MailTo1 = EditMailTo1->text();
    m.MailTo2 = EditMailTo2->text();
    m.MailTo3 = EditMailTo3->text();
    m.MailSubject = EditMailSubject->text();
    m.MailInterval = EditMailInterval->text();
    m.MailServer = EditMailServer->text();
    m.SMTPUserName = EditSMTPUserName->text();
    m.SMTPUserPassword = EditSMTPUserPassword->text();
    for (std::size_t k = 0; k < CheckMail.size(); ++k)
        m.MailContents[k] = CheckMail[k]->isChecked();
}

// Uses its own form write, separate from that of the QEM-Net address page, although both pages
// name their button and handler alike.
void TFrameQK_NetModuleSettings2::ButtonSetNetModuleSettingsClick()
{
    ConfirmedWrite([this] { Form().WriteNetModuleSettings2(); });
}
