/*
 * Holds two settings pages for the network module: addresses and ports on the first, description,
 * password and mail on the second. Binding tables pair the object names of the controls with
 * fields of the settings structs kept in the form, and LoadSettings and StoreSettings run the same
 * table in opposite directions. The constructors therefore create all controls first, then load
 * them, and last register the replies for ReloadOn. Write buttons go through ConfirmedWrite, while
 * the restore button queues its requests directly after a question.
 */
#include "frmQPN_NetModule.h"

#include "IpAddressEdit.h"
#include "cstQuorvaP.h"
#include "frmDeviceUI.h"
#include "frmQuorvaP5Form.h"
#include "glbMain.h"
#include "glbQuorvaPWrites.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

using namespace DeviceSettingsLayout;
using N = TQuorvaPNetModuleSettings;
using N2 = TQuorvaPNetModule2Settings;

// These names are used to create the edits and to enable or disable them later. The order must
// match the captions in the constructor, which are paired with them by index.
const char* const AddressEdits[]
    = { "MaskEditIP", "MaskEditSubnet", "MaskEditGateway", "MaskEditDNS1", "MaskEditDNS2" };

// The table is built on the first call and then reused. The strings must equal the object names
// given in the constructor, because they are the only link between a control and its field.
const TDeviceBindings<N>& ModuleBindings()
{
    static const TDeviceBindings<N> b = [] {
        TDeviceBindings<N> t;
        t.Edit("MaskEditIP", &N::MNet_IPAddr)
            .Edit("MaskEditSubnet", &N::MNet_SubnetMask)
            .Edit("MaskEditGateway", &N::MNet_Gateway)
            .Edit("MaskEditDNS1", &N::MNet_DNS1)
            .Edit("MaskEditDNS2", &N::MNet_DNS2)
            .Edit("EditModbusPort", &N::MNet_ModbusPort)
            .Edit("EditWebPort", &N::MNet_WebPort);
        return t;
    }();
    return b;
}

// The mail-content boxes: name, caption, field, shown below "3.01", and their place in the
// group's three columns (row 3 has its third place empty).
struct TMailCheck {
    const char* Name;
    const char* Caption;
    // A pointer to member lets one table entry serve any settings object, for loading as well as
    // storing.
    bool N2::*Field;
    // True for a box that is shown with every firmware; false hides it below 3.01.
    bool Older;
    int Row;
    int Column;
};
// Both the check boxes and their bindings are made from this table, so a new mail content needs
// just one entry here, with a free row and column.
const TMailCheck MailChecks[] = {
    { "CheckRealTimeMetering", "Meter Parameter", &N2::MNet_Mail_RealTimeMetering, true, 0, 0 },
    { "CheckEnergy", "Energy", &N2::MNet_Mail_Energy, true, 0, 1 },
    { "CheckHarmonics", "Harmonics", &N2::MNet_Mail_Harmonics, true, 0, 2 },
    { "CheckMaxandMin", "Max and Min", &N2::MNet_Mail_MaxandMin, true, 1, 0 },
    { "CheckSequence", "Sequence", &N2::MNet_Mail_Sequence, false, 1, 1 },
    { "CheckAlarmRecord", "Alarm Record", &N2::MNet_Mail_AlarmRecord, false, 1, 2 },
    { "CheckSOERecord", "SOE Record", &N2::MNet_Mail_SOERecord, true, 2, 0 },
    { "CheckPQRecord", "PQ Record", &N2::MNet_Mail_PQRecord, false, 2, 1 },
    { "CheckSOEEvent", "SOE Event", &N2::MNet_Mail_SOEEvent, true, 3, 0 },
    { "CheckAlarmEvent", "Alarm Event", &N2::MNet_Mail_AlarmEvent, false, 3, 1 },
    { "CheckPQEvent", "PQ Event", &N2::MNet_Mail_PQEvent, false, 3, 2 },
};

// Built once like ModuleBindings. The check boxes are added from MailChecks, including those the
// page hides for older firmware.
const TDeviceBindings<N2>& Module2Bindings()
{
    static const TDeviceBindings<N2> b = [] {
        TDeviceBindings<N2> t;
        t.Edit("EditDeviceDescription", &N2::MNet_DeviceDescription)
            .Index("ComboLanguage", &N2::MNet_Language)
            .Edit("EditPassword", &N2::MNet_Password)
            .Edit("EditMailFrom", &N2::MNet_MailFrom)
            .Edit("EditMailTo1", &N2::MNet_MailTo1)
            .Edit("EditMailTo2", &N2::MNet_MailTo2)
            .Edit("EditMailTo3", &N2::MNet_MailTo3)
            .Edit("EditMailSubject", &N2::MNet_MailSubject)
            .Edit("EditMailInterval", &N2::MNet_MailInterval)
            .Edit("EditMailServer", &N2::MNet_MailServer)
            .Edit("EditSMTPUserName", &N2::MNet_SMTPUserName)
            .Edit("EditSMTPUserPassword", &N2::MNet_SMTPUserPassword);
        for (const TMailCheck& c : MailChecks)
            t.Check(c.Name, c.Field);
        return t;
    }();
    return b;
}

} // namespace

// ---- Net Module ----

TFrameQPN_NetModuleSettings::TFrameQPN_NetModuleSettings(const TQuorvaPPageOwner& owner)
    : TFrameQuorvaPSettingsPage(owner)
{
    setObjectName(QStringLiteral("FrameQPN_NetModuleSettings"));
    QGridLayout* grid = AddSettingsPanel();
    QGroupBox* net = AddGroup(grid, QStringLiteral("GroupBoxNet"), QStringLiteral("QEM-Net"), 0, 0);
    // The group's layout is used as a grid, so that the radio buttons can span its three columns
    // above the edits.
    auto* netGrid = static_cast<QGridLayout*>(net->layout());
    RadioAutoIP = new QRadioButton(QStringLiteral("Obtain IP settings automatically"), net);
    RadioAutoIP->setObjectName(QStringLiteral("RadioAutoIP"));
    RadioManualIP = new QRadioButton(QStringLiteral("Use the following IP settings"), net);
    RadioManualIP->setObjectName(QStringLiteral("RadioManualIP"));
    netGrid->addWidget(RadioAutoIP, 0, 0, 1, 3);
    netGrid->addWidget(RadioManualIP, 1, 0, 1, 3);
    const char* captions[]
        = { "IP Address:", "Subnet Mask:", "Default Gateway:", "Preferred DNS Server:", "Alternate DNS Server:" };
    // Caption k belongs to edit k: the third pass, for example, joins "Default Gateway:" with
    // MaskEditGateway.
    for (int k = 0; k < 5; ++k)
        MakeIpAddressEdit(AddEdit(net, QString::fromLatin1(captions[k]), QString::fromLatin1(AddressEdits[k])));
    AddEdit(net, QStringLiteral("Modbus Port:"), QStringLiteral("EditModbusPort"), {},
        QStringLiteral("Default modbus port: 502"))
        ->setMaxLength(5);
    AddEdit(net, QStringLiteral("Web Port (HTTP):"), QStringLiteral("EditWebPort"), {},
        QStringLiteral("Default http port: 80"))
        ->setMaxLength(5);
    // The caption and the value swap the usual names.
    LabelMACAddr = new QLabel(QStringLiteral("MAC Address:"), net);
    LabelMACAddr->setObjectName(QStringLiteral("LabelMACAddr"));
    LabelMACAddrCaption = new QLabel(net);
    LabelMACAddrCaption->setObjectName(QStringLiteral("LabelMACAddrCaption"));
    // Read after the edits have been added, so the MAC address comes below them and the buttons
    // one row further down.
    const int macRow = netGrid->rowCount();
    netGrid->addWidget(LabelMACAddr, macRow, 0);
    netGrid->addWidget(LabelMACAddrCaption, macRow, 1);
    // Both labels stay hidden until LoadSettings or ConnectionKnown decides on them.
    LabelMACAddr->hide();
    LabelMACAddrCaption->hide();
    QPushButton* reset
        = AddSendingButton(QStringLiteral("ButtonResetInitiallization"), QStringLiteral("Restore to Defaults"), net);
    QPushButton* send
        = AddSendingButton(QStringLiteral("ButtonSetNetModuleSettings"), QStringLiteral("Update Device"), net);
    netGrid->addWidget(reset, macRow + 1, 0);
    netGrid->addWidget(send, macRow + 1, 1);
    // Watching one button is enough: the two radio buttons share a parent and exclude each other,
    // so choosing either one toggles RadioAutoIP.
    connect(RadioAutoIP, &QRadioButton::toggled, this, &TFrameQPN_NetModuleSettings::RadioAutoIPClick);
    connect(reset, &QPushButton::clicked, this, &TFrameQPN_NetModuleSettings::ButtonResetInitiallizationClick);
    connect(send, &QPushButton::clicked, this, &TFrameQPN_NetModuleSettings::ButtonSetNetModuleSettingsClick);
    AddWidthReference();
    ApplyTextSize(this);
    // Loading looks the controls up by name, so it has to wait until all of them exist.
    LoadSettings();

    // The 13 registers of these settings start at 0x1C03 from firmware 3.01 and at 0x2002 before
    // it.
    ReloadOn(FirmwareFrom(Form().FirmwareVersion, "3.01") ? 0x1C03 : 0x2002, 13);
    ReloadOn(0xF060, 3);
}

void TFrameQPN_NetModuleSettings::LoadSettings()
{
    const N& n = Form().NetModuleSettings;
    ModuleBindings().Load(*this, n);
    (n.MNet_AutoIP ? RadioAutoIP : RadioManualIP)->setChecked(true);
    // Called explicitly because toggled is not emitted when RadioAutoIP already has the loaded
    // state, and the edits would then keep their old enabling.
    RadioAutoIPClick();
    // The two flags are kept separately in the form, 0 for the caption and 1 for the address, so a
    // newly built page shows the labels as they were left.
    LabelMACAddr->setVisible(n.MacAddressVisible[0]);
    LabelMACAddrCaption->setVisible(n.MacAddressVisible[1]);
    LabelMACAddrCaption->setText(n.MacAddressText);
}

void TFrameQPN_NetModuleSettings::StoreSettings()
{
    N& n = Form().NetModuleSettings;
    ModuleBindings().Store(*this, n);
    n.MNet_AutoIP = RadioAutoIP->isChecked();
    n.MacAddressText = LabelMACAddrCaption->text();
    // isHidden reports the label's own setting. isVisible would also be false whenever the page
    // itself is not on screen, and the flags would then be lost on storing.
    n.MacAddressVisible = { !LabelMACAddr->isHidden(), !LabelMACAddrCaption->isHidden() };
}

void TFrameQPN_NetModuleSettings::ConnectionKnown(bool network)
{
    // The MAC is read from the module only on a network connection.
    Form().NetModuleSettings.MacAddressVisible = { network, network };
    LabelMACAddr->setVisible(network);
    LabelMACAddrCaption->setVisible(network);
}

void TFrameQPN_NetModuleSettings::RadioAutoIPClick()
{
    // With automatic addressing the five address edits are locked; the ports stay editable in both
    // modes.
    const bool automatic = RadioAutoIP->isChecked();
    for (const char* name : AddressEdits) {
        auto* edit = findChild<QLineEdit*>(QLatin1String(name));
        edit->setEnabled(!automatic);
        // The button colour makes a locked edit look grey, and it needs the automatic fill to be
        // painted.
        edit->setBackgroundRole(automatic ? QPalette::Button : QPalette::Base);
        edit->setAutoFillBackground(automatic);
    }
}

void TFrameQPN_NetModuleSettings::ButtonSetNetModuleSettingsClick()
{
    // The write is handed over as a callback, so it depends on ConfirmedWrite whether it runs.
    ConfirmedWrite([this] { Form().WriteNetModuleSettings(); });
}

void TFrameQPN_NetModuleSettings::ButtonResetInitiallizationClick()
{
    // Without a confirmation the function returns before anything reaches the queue.
    if (!Confirmed(QString::fromLatin1(cstQuorvaP::RestoreModuleQuestion)))
        return;
    // The read-back reloads the page with the module's factory settings.
    Form().CommandQueue += QuorvaP::NetModuleRestartRequests(Form().FirmwareVersion, true);
}

// ---- Net Module 2 ----

TFrameQPN_NetModuleSettings2::TFrameQPN_NetModuleSettings2(const TQuorvaPPageOwner& owner)
    : TFrameQuorvaPSettingsPage(owner)
{
    setObjectName(QStringLiteral("FrameQPN_NetModuleSettings2"));
    QGridLayout* grid = AddSettingsPanel();
    QGroupBox* net = AddGroup(grid, QStringLiteral("GroupBoxNet"), QStringLiteral("QEM-Net"), 0, 0);
    AddEdit(net, QStringLiteral("Device Description:"), QStringLiteral("EditDeviceDescription"))->setMaxLength(40);
    QComboBox* language = AddCombo(net, QStringLiteral("Language:"), QStringLiteral("ComboLanguage"),
        { QStringLiteral("English"), QStringLiteral("Chinese (Simplified)") });
    // The language choice is hidden but still created, because Module2Bindings loads and stores it
    // by name.
    language->hide();
    findChild<QLabel*>(QStringLiteral("LabelLanguage"))->hide();
    QLineEdit* password = AddEdit(net, QStringLiteral("Password:"), QStringLiteral("EditPassword"), {},
        QStringLiteral("At most 12 chars (ASCII)"));
    password->setMaxLength(12);
    password->setEchoMode(QLineEdit::Password);

    QGroupBox* mail = AddGroup(grid, QStringLiteral("GroupBoxMail"), QStringLiteral("Mail Settings"), 1, 0);
    for (const auto& [caption, name] : { std::pair { "Mail From:", "EditMailFrom" },
             std::pair { "Mail To #1:", "EditMailTo1" }, std::pair { "Mail To #2:", "EditMailTo2" },
             std::pair { "Mail To #3:", "EditMailTo3" }, std::pair { "Mail Subject:", "EditMailSubject" } })
        AddEdit(mail, QString::fromLatin1(caption), QString::fromLatin1(name))->setMaxLength(40);
    AddEdit(mail, QStringLiteral("Mail Sending Interval:"), QStringLiteral("EditMailInterval"),
        QStringLiteral("Minutes"), QStringLiteral("Range: 5~1440, 0 for disable"));
    AddEdit(mail, QStringLiteral("Mail Server:"), QStringLiteral("EditMailServer"))->setMaxLength(40);
    AddEdit(mail, QStringLiteral("SMTP User Name:"), QStringLiteral("EditSMTPUserName"))->setMaxLength(40);
    // Decides the hint for the SMTP password, the mail boxes on show and the registers to reload
    // on.
    const bool gen3 = FirmwareFrom(Form().FirmwareVersion, "3.01");
    QLineEdit* smtp = AddEdit(mail, QStringLiteral("SMTP User Password:"), QStringLiteral("EditSMTPUserPassword"), {},
        gen3 ? QStringLiteral("At most 32 chars (ASCII)") : QStringLiteral("At most 12 chars (ASCII)"));
    smtp->setEchoMode(QLineEdit::Password);

    auto* contents = new QGroupBox(QStringLiteral("Select mail contents  for  time interval type"), mail);
    contents->setObjectName(QStringLiteral("GroupBoxMailContents"));
    auto* contentGrid = new QGridLayout(contents);
    for (const TMailCheck& c : MailChecks) {
        auto* box = new QCheckBox(QString::fromLatin1(c.Caption), contents);
        box->setObjectName(QString::fromLatin1(c.Name));
        contentGrid->addWidget(box, c.Row, c.Column);
        // Fields the older module does not send are kept, not shown.
        if (!gen3 && !c.Older)
            box->hide();
    }
    // rowCount gives the first row below the mail edits, and the box starts in column 0 and spans
    // all three columns.
    static_cast<QGridLayout*>(mail->layout())
        ->addWidget(contents, static_cast<QGridLayout*>(mail->layout())->rowCount(), 0, 1, 3);
    // The parent is the widget that owns the page grid, not one of the groups, so the button
    // stands in row 2 below both.
    QPushButton* send = AddSendingButton(
        QStringLiteral("ButtonSetNetModuleSettings"), QStringLiteral("Update Device"), grid->parentWidget());
    grid->addWidget(send, 2, 0, Qt::AlignRight);
    connect(send, &QPushButton::clicked, this, &TFrameQPN_NetModuleSettings2::ButtonSetNetModuleSettingsClick);
    AddWidthReference();
    ApplyTextSize(this);
    LoadSettings();

    // Four adjoining ranges: 15 registers, then 7 from offset 0x0F (15), 75 from 0x16 (22) and the
    // rest from 0x61 (97). The last has 73 registers from firmware 3.01 and 63 before it, so a
    // change to one length shifts the offsets after it.
    const std::uint16_t base = gen3 ? 0x1D00 : 0x2100;
    ReloadOn(base, 15);
    ReloadOn(static_cast<std::uint16_t>(base + 0x0F), 7);
    ReloadOn(static_cast<std::uint16_t>(base + 0x16), 75);
    ReloadOn(static_cast<std::uint16_t>(base + 0x61), gen3 ? 73 : 63);
}

void TFrameQPN_NetModuleSettings2::LoadSettings()
{
    // Hidden controls are loaded as well, so a later StoreSettings returns their values unchanged
    // instead of clearing them.
    Module2Bindings().Load(*this, Form().NetModule2Settings);
}

void TFrameQPN_NetModuleSettings2::StoreSettings()
{
    Module2Bindings().Store(*this, Form().NetModule2Settings);
}

void TFrameQPN_NetModuleSettings2::ButtonSetNetModuleSettingsClick()
{
    // As on the first page the write is only a callback, here for the settings of the second
    // module block.
    ConfirmedWrite([this] { Form().WriteNetModuleSettings2(); });
}
