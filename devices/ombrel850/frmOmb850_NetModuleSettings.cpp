/*
 * Builds two pages that edit the network module's settings: addresses and ports on the first,
 * description, language, password and mail on the second. The form's settings structures are the
 * shared state. LoadSettings copies them into the controls, once at the end of building and again
 * after a matching register reply, and StoreSettings copies the controls back. The Update buttons
 * hand a form write to ConfirmedWrite. The pages do not decode register words themselves, so the
 * form's settings must be up to date before a reply reaches them. Model index and firmware version
 * decide which controls are hidden.
 */
#include "frmOmb850_NetModuleSettings.h"

#include "IpAddressEdit.h"
#include "cstOmbrel850.h"
#include "frmDeviceSettingsPage.h"
#include "frmOmbrel850Form.h"
#include "glbMain.h"
#include "glbOmbrel850Writes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace cstOmbrel850;

namespace {

// A maxLength of 0 leaves QLineEdit's own default limit. A limit set here also cuts text put in by
// setText, so a longer stored value is shown shortened.
QLineEdit* Edit(const QString& name, int maxLength, QWidget* parent, const QString& hint = {})
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    if (!hint.isEmpty())
        edit->setToolTip(hint);
    return edit;
}

// Appends a line of caption, control and optional unit, and returns the caption so that the caller
// can name or hide it. The next line is the grid's row count: on the first page the radio buttons
// fill rows 0 and 1, so the IP address goes to row 2 and the Modbus port to row 7. The grid must
// already belong to a widget, which becomes the labels' parent.
QLabel* Row(QGridLayout* grid, const QString& caption, QWidget* control, const QString& unit = {})
{
    const int row = grid->rowCount();
    auto* label = new QLabel(caption, grid->parentWidget());
    grid->addWidget(label, row, 0);
    grid->addWidget(control, row, 1);
    if (!unit.isEmpty())
        grid->addWidget(new QLabel(unit, grid->parentWidget()), row, 2);
    return label;
}

QGroupBox* Group(const QString& name, const QString& caption, QWidget* parent)
{
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(name);
    auto* grid = new QGridLayout(group);
    grid->setVerticalSpacing(2);
    return group;
}

// The cast is unchecked, so this is only for widgets whose layout is a QGridLayout, such as those
// made by Group.
QGridLayout* GridOf(QWidget* w)
{
    return static_cast<QGridLayout*>(w->layout());
}

} // namespace

// ---- Net Module ----

TFrameOmb850_NetModuleSettings::TFrameOmb850_NetModuleSettings(const TOmbrel850PageOwner& owner)
    : TFrameOmbrel850Page(owner)
{
    setObjectName(QStringLiteral("FrameOmb850_NetModuleSettings"));
    QFrame* panel = AddPanel(QStringLiteral("Panel1"));
    QGroupBox* net = Group(QStringLiteral("GroupBoxNet"), QStringLiteral("QEM-Net"), panel);
    QGridLayout* grid = GridOf(net);
    RadioAutoIP = new QRadioButton(QStringLiteral("Obtain IP settings automatically"), net);
    RadioAutoIP->setObjectName(QStringLiteral("RadioAutoIP"));
    RadioManualIP = new QRadioButton(QStringLiteral("Use the following IP settings"), net);
    RadioManualIP->setObjectName(QStringLiteral("RadioManualIP"));
    grid->addWidget(RadioAutoIP, 0, 0, 1, 2);
    grid->addWidget(RadioManualIP, 1, 0, 1, 2);
    // The toggled signal also fires when the program changes the button. The slot uses the five
    // address edits, so the button must not change before they exist; LoadSettings is the first to
    // set it.
    connect(RadioAutoIP, &QRadioButton::toggled, this, &TFrameOmb850_NetModuleSettings::RadioAutoIPClick);
    // The table holds the addresses of the member pointers so that the loop can fill them in. The
    // limit of 15 fits the longest dotted address, 255.255.255.255.
    const std::pair<QLineEdit**, std::pair<const char*, const char*>> addresses[]
        = { { &MaskEditIP, { "MaskEditIP", "IP Address:" } }, { &MaskEditSubnet, { "MaskEditSubnet", "Subnet Mask:" } },
              { &MaskEditGateway, { "MaskEditGateway", "Default Gateway:" } },
              { &MaskEditDNS1, { "MaskEditDNS1", "Preferred DNS Server:" } },
              { &MaskEditDNS2, { "MaskEditDNS2", "Alternate DNS Server:" } } };
    for (const auto& [edit, texts] : addresses) {
        *edit = Edit(QString::fromLatin1(texts.first), 15, net);
        MakeIpAddressEdit(*edit);
        Row(grid, QString::fromLatin1(texts.second), *edit);
    }
    EditModbusPort = Edit(QStringLiteral("EditModbusPort"), 5, net, QStringLiteral("Default modbus port: 502"));
    Row(grid, QStringLiteral("Modbus Port:"), EditModbusPort);
    EditWebPort = Edit(QStringLiteral("EditWebPort"), 5, net, QStringLiteral("Default http port: 80"));
    Row(grid, QStringLiteral("Web Port (HTTP):"), EditWebPort);
    LabelMACAddrCaption = new QLabel(net);
    LabelMACAddrCaption->setObjectName(QStringLiteral("LabelMACAddrCaption"));
    // The two names are crossed against their use: LabelMACAddrCaption shows the address itself,
    // and LabelMACAddr is the caption that Row returns.
    LabelMACAddr = Row(grid, QStringLiteral("MAC Address:"), LabelMACAddrCaption);
    LabelMACAddr->setObjectName(QStringLiteral("LabelMACAddr"));
    GridOf(panel)->addWidget(net, 0, 0);

    GroupBoxWiFi = Group(QStringLiteral("GroupBoxWiFi"), QString(), panel);
    LabelWiFiIPAddr = new QLabel(GroupBoxWiFi);
    LabelWiFiIPAddr->setObjectName(QStringLiteral("LabelWiFiIPAddr"));
    Row(GridOf(GroupBoxWiFi), QStringLiteral("WiFi IP Address:"), LabelWiFiIPAddr);
    LabelIPAddr2 = new QLabel(GroupBoxWiFi);
    LabelIPAddr2->setObjectName(QStringLiteral("LabelIPAddr2"));
    Label7 = Row(GridOf(GroupBoxWiFi), QStringLiteral("IP Address 2:"), LabelIPAddr2);
    Label7->setObjectName(QStringLiteral("Label7"));
    GridOf(panel)->addWidget(GroupBoxWiFi, 1, 0);

    ButtonUpdate = new QPushButton(QStringLiteral("Update Device"), panel);
    ButtonUpdate->setObjectName(QStringLiteral("ButtonUpdate"));
    MarkCommandControl(ButtonUpdate);
    ButtonResetInitiallization = new QPushButton(QStringLiteral("Restore to Defaults"), panel);
    ButtonResetInitiallization->setObjectName(QStringLiteral("ButtonResetInitiallization"));
    MarkCommandControl(ButtonResetInitiallization);
    GridOf(panel)->addWidget(ButtonUpdate, 2, 0, Qt::AlignLeft);
    GridOf(panel)->addWidget(ButtonResetInitiallization, 2, 1, Qt::AlignLeft);
    connect(ButtonUpdate, &QPushButton::clicked, this, &TFrameOmb850_NetModuleSettings::ButtonUpdateClick);
    connect(ButtonResetInitiallization, &QPushButton::clicked, this,
        &TFrameOmb850_NetModuleSettings::ButtonResetInitiallizationClick);
    AddWidthReference();
    // LoadSettings writes to the controls unchecked, so it has to wait until they have been
    // created.
    LoadSettings();

    const TFormOmbrel850Form& form = Form();
    // Models 0 and 1 never show the second IP address, and show the WiFi group only from firmware
    // 2.60. A model 1 meter with 2.60 thus shows the WiFi address alone; models from index 2 keep
    // both lines whatever the firmware.
    if (form.ModelIndex <= 1) {
        if (!FirmwareFrom(form.FirmwareVersion, "2.60"))
            GroupBoxWiFi->hide();
        Label7->hide();
        LabelIPAddr2->hide();
    }
    // Without a connection object the test is false, so the MAC address stays hidden as for a
    // connection that is not a network one.
    ConnectionKnown(form.Connection && form.Connection->IsNetworkConnection());
}

// LoadSettings and StoreSettings pair these edits by index with their own lists of setting texts,
// so a change of order here must be made in both.
std::array<QLineEdit*, 5> TFrameOmb850_NetModuleSettings::Addresses() const
{
    return { MaskEditIP, MaskEditSubnet, MaskEditGateway, MaskEditDNS1, MaskEditDNS2 };
}

void TFrameOmb850_NetModuleSettings::ConnectionKnown(bool network)
{
    LabelMACAddr->setVisible(network);
    LabelMACAddrCaption->setVisible(network);
}

// Disabling keeps the typed addresses, so they are still there when the user goes back to manual.
// The ports stay editable in both modes.
void TFrameOmb850_NetModuleSettings::RadioAutoIPClick()
{
    for (QLineEdit* edit : Addresses())
        edit->setEnabled(!RadioAutoIP->isChecked());
}

// Replaces whatever the controls hold, including edits that were not stored yet.
void TFrameOmb850_NetModuleSettings::LoadSettings()
{
    const TFormOmbrel850Form& form = Form();
    const TOmbrel850NetModuleSettings& n = form.NetModuleSettings;
    RadioAutoIP->setChecked(n.MNet_AutoIP);
    // Both calls are needed. Qt does not let the checked button of an exclusive pair be unchecked
    // directly, so a change from automatic to manual happens only here, when checking the manual
    // button releases the other.
    RadioManualIP->setChecked(!n.MNet_AutoIP);
    // Called directly because toggled is not sent when the state stays the same: on a new page
    // with manual settings the automatic button was never checked, so the slot would not run.
    RadioAutoIPClick();
    const QString* texts[] = { &n.MNet_IPAddr, &n.MNet_SubnetMask, &n.MNet_Gateway, &n.MNet_DNS1, &n.MNet_DNS2 };
    const auto edits = Addresses();
    for (std::size_t k = 0; k < edits.size(); ++k)
        edits[k]->setText(*texts[k]);
    EditModbusPort->setText(n.MNet_ModbusPort);
    EditWebPort->setText(n.MNet_WebPort);
    LabelMACAddrCaption->setText(form.MacAddressText);
    LabelWiFiIPAddr->setText(form.WifiIpAddressText);
    LabelIPAddr2->setText(form.IpAddress2Text);
}

// Only the editable values go back; the MAC, WiFi and second IP address are display texts that the
// form keeps.
void TFrameOmb850_NetModuleSettings::StoreSettings()
{
    TOmbrel850NetModuleSettings& n = Form().NetModuleSettings;
    n.MNet_AutoIP = RadioAutoIP->isChecked();
    QString* texts[] = { &n.MNet_IPAddr, &n.MNet_SubnetMask, &n.MNet_Gateway, &n.MNet_DNS1, &n.MNet_DNS2 };
    const auto edits = Addresses();
    for (std::size_t k = 0; k < edits.size(); ++k)
        *texts[k] = ShownEditText(edits[k]);
    n.MNet_ModbusPort = EditModbusPort->text();
    n.MNet_WebPort = EditWebPort->text();
}

// The words are not read here; start and length only tell which block has arrived. Both must
// match: 13 words from 0x0102 reload the page, another length from the same start does not.
void TFrameOmb850_NetModuleSettings::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    if ((start == 0x0102 && words.size() == 13) || (start == 0x0110 && words.size() == 4)
        || (start == 0x02B0 && words.size() == 2) || (start == 0xF060 && words.size() == 3))
        LoadSettings();
}

void TFrameOmb850_NetModuleSettings::UpdatePageEnabling(bool running)
{
    ButtonUpdate->setEnabled(running);
    ButtonResetInitiallization->setEnabled(running);
}

void TFrameOmb850_NetModuleSettings::ButtonUpdateClick()
{
    ConfirmedWrite([this] { Form().WriteNetModuleSettings(); });
}

// Only queues the restore requests. The controls keep their values until a matching reply makes
// LoadSettings run.
void TFrameOmb850_NetModuleSettings::ButtonResetInitiallizationClick()
{
    if (!Confirmed(QString::fromLatin1(RestoreNetModuleQuestion)))
        return;
    Form().QueueRequests(Ombrel850NetModuleRestoreRequests());
}

// ---- Net Module 2 ----

TFrameOmb850_NetModuleSettings2::TFrameOmb850_NetModuleSettings2(const TOmbrel850PageOwner& owner)
    : TFrameOmbrel850Page(owner)
{
    setObjectName(QStringLiteral("FrameOmb850_NetModuleSettings2"));
    QFrame* panel = AddPanel(QStringLiteral("Panel1"));
    QGroupBox* net = Group(QStringLiteral("GroupBoxNet"), QStringLiteral("QEM-Net"), panel);
    QGridLayout* grid = GridOf(net);
    EditDeviceDescription = Edit(QStringLiteral("EditDeviceDescription"), 40, net);
    Row(grid, QStringLiteral("Device Description:"), EditDeviceDescription);
    ComboLanguage = new QComboBox(net);
    ComboLanguage->setObjectName(QStringLiteral("ComboLanguage"));
    ComboLanguage->addItems({ "English", "Chinese (Simplified)" });
    QLabel* language = Row(grid, QStringLiteral("Language:"), ComboLanguage);
    EditPassword = Edit(QStringLiteral("EditPassword"), 12, net, QStringLiteral("At most 12 chars (ASCII)"));
    // The module's password is not shown in the clear.
    EditPassword->setEchoMode(QLineEdit::Password);
    QLabel* password = Row(grid, QStringLiteral("Password:"), EditPassword);

    GroupMail = Group(QStringLiteral("GroupMail"), QStringLiteral("Mail Settings"), net);
    QGridLayout* mail = GridOf(GroupMail);
    EditMailFrom = Edit(QStringLiteral("EditMailFrom"), 40, GroupMail);
    Row(mail, QStringLiteral("Mail From:"), EditMailFrom);
    // The names and captions count from 1 and the array from 0, so EditMailTo[0] is EditMailTo1
    // with the caption Mail To #1.
    for (int k = 0; k < 3; ++k) {
        EditMailTo[static_cast<std::size_t>(k)] = Edit(QStringLiteral("EditMailTo%1").arg(k + 1), 40, GroupMail);
        Row(mail, QStringLiteral("Mail To #%1:").arg(k + 1), EditMailTo[static_cast<std::size_t>(k)]);
    }
    EditMailSubject = Edit(QStringLiteral("EditMailSubject"), 40, GroupMail);
    Row(mail, QStringLiteral("Mail Subject:"), EditMailSubject);
    EditMailInterval
        = Edit(QStringLiteral("EditMailInterval"), 0, GroupMail, QStringLiteral("Range: 5~1440, 0 for disable"));
    Row(mail, QStringLiteral("Mail Sending Interval:"), EditMailInterval, QStringLiteral("Minutes"));
    EditMailServer = Edit(QStringLiteral("EditMailServer"), 40, GroupMail);
    Row(mail, QStringLiteral("Mail Server:"), EditMailServer);
    EditSMTPUserName = Edit(QStringLiteral("EditSMTPUserName"), 40, GroupMail);
    Row(mail, QStringLiteral("SMTP User Name:"), EditSMTPUserName);
    EditSMTPUserPassword = Edit(QStringLiteral("EditSMTPUserPassword"), 0, GroupMail);
    EditSMTPUserPassword->setEchoMode(QLineEdit::Password);
    Row(mail, QStringLiteral("SMTP User Password:"), EditSMTPUserPassword);
    QGroupBox* contents = Group(QStringLiteral("GroupMailContents"),
        QStringLiteral("Select mail contents  for  time interval type"), GroupMail);
    // The order must match MailFlags, because loading and storing pair box and flag by index. A
    // new entry in one without the other would tie boxes to the wrong flags.
    static const std::pair<const char*, const char*> Boxes[11]
        = { { "CheckRealTimeMetering", "Meter Parameter" }, { "CheckEnergy", "Energy" },
              { "CheckHarmonics", "Harmonics" }, { "CheckDemand", "Demand" }, { "CheckSystemRecord", "System Record" },
              { "CheckAlarmRecord", "Alarm Record" }, { "CheckSOERecord", "SOE Record" },
              { "CheckTOUCurrMonth", "TOU Current Month" }, { "CheckSystemEvent", "System Event" },
              { "CheckAlarmEvent", "Alarm Event" }, { "CheckSOEEvent", "SOE Event" } };
    for (std::size_t k = 0; k < CheckMail.size(); ++k) {
        CheckMail[k] = new QCheckBox(QString::fromLatin1(Boxes[k].second), contents);
        CheckMail[k]->setObjectName(QString::fromLatin1(Boxes[k].first));
        // Four boxes to a row: index 7 lands in row 1, column 3, and index 10 in row 2, column 2.
        GridOf(contents)->addWidget(CheckMail[k], static_cast<int>(k) / 4, static_cast<int>(k) % 4);
    }
    // Index 7 is TOU Current Month. The hidden box is still loaded and stored, so its flag passes
    // through with the value it had.
    CheckMail[7]->hide();
    mail->addWidget(contents, mail->rowCount(), 0, 1, 3);
    grid->addWidget(GroupMail, grid->rowCount(), 0, 1, 3);
    GridOf(panel)->addWidget(net, 0, 0);

    ButtonUpdate = new QPushButton(QStringLiteral("Update Device"), panel);
    ButtonUpdate->setObjectName(QStringLiteral("ButtonUpdate"));
    MarkCommandControl(ButtonUpdate);
    GridOf(panel)->addWidget(ButtonUpdate, 1, 0, Qt::AlignLeft);
    connect(ButtonUpdate, &QPushButton::clicked, this, &TFrameOmb850_NetModuleSettings2::ButtonUpdateClick);
    AddWidthReference();
    LoadSettings();

    const TFormOmbrel850Form& form = Form();
    const bool model01 = form.ModelIndex <= 1;
    // The hint says 12 characters only for models 0 and 1 below firmware 2.20; model 1 with 2.10
    // gets 12, model 2 gets 32 whatever its firmware.
    EditSMTPUserPassword->setToolTip(model01 && !FirmwareFrom(form.FirmwareVersion, "2.20")
            ? QStringLiteral("At most 12 chars (ASCII)")
            : QStringLiteral("At most 32 chars (ASCII)"));
    // The other models keep only the device description. The captions of the language and password
    // rows are hidden along with their controls, which is why Row's results were kept.
    if (!model01) {
        for (QWidget* w :
            std::initializer_list<QWidget*> { language, ComboLanguage, password, EditPassword, GroupMail })
            w->hide();
    }
}

// Returns pointers into the form's settings, so writing through them changes the settings
// directly, even though this method is const. They are fetched afresh for each load or store and
// must not outlive the form.
std::array<bool*, 11> TFrameOmb850_NetModuleSettings2::MailFlags() const
{
    TOmbrel850NetModule2Settings& m = Form().NetModule2Settings;
    return { &m.MNet_Mail_RealTimeMetering, &m.MNet_Mail_Energy, &m.MNet_Mail_Harmonics, &m.MNet_Mail_Demand,
        &m.MNet_Mail_SystemRecord, &m.MNet_Mail_AlarmRecord, &m.MNet_Mail_SOERecord, &m.MNet_Mail_TOUCurrMonth,
        &m.MNet_Mail_SystemEvent, &m.MNet_Mail_AlarmEvent, &m.MNet_Mail_SOEEvent };
}

void TFrameOmb850_NetModuleSettings2::LoadSettings()
{
    const TOmbrel850NetModule2Settings& m = Form().NetModule2Settings;
    EditDeviceDescription->setText(m.MNet_DeviceDescription);
    ShowListIndex(ComboLanguage, m.MNet_Language);
    EditPassword->setText(m.MNet_Password);
    EditMailFrom->setText(m.MNet_MailFrom);
    for (std::size_t k = 0; k < 3; ++k)
        EditMailTo[k]->setText(m.MNet_MailTo[k]);
    EditMailSubject->setText(m.MNet_MailSubject);
    EditMailInterval->setText(m.MNet_MailInterval);
    EditMailServer->setText(m.MNet_MailServer);
    EditSMTPUserName->setText(m.MNet_SMTPUserName);
    EditSMTPUserPassword->setText(m.MNet_SMTPUserPassword);
    const auto flags = MailFlags();
    for (std::size_t k = 0; k < flags.size(); ++k)
        CheckMail[k]->setChecked(*flags[k]);
}

// Hidden controls are read as well, so on models that hide the mail group its fields go back as
// LoadSettings left them.
void TFrameOmb850_NetModuleSettings2::StoreSettings()
{
    TOmbrel850NetModule2Settings& m = Form().NetModule2Settings;
    m.MNet_DeviceDescription = EditDeviceDescription->text();
    StoreListIndex(ComboLanguage->currentIndex(), m.MNet_Language);
    m.MNet_Password = EditPassword->text();
    m.MNet_MailFrom = EditMailFrom->text();
    for (std::size_t k = 0; k < 3; ++k)
        m.MNet_MailTo[k] = EditMailTo[k]->text();
    m.MNet_MailSubject = EditMailSubject->text();
    m.MNet_MailInterval = EditMailInterval->text();
    m.MNet_MailServer = EditMailServer->text();
    m.MNet_SMTPUserName = EditSMTPUserName->text();
    m.MNet_SMTPUserPassword = EditSMTPUserPassword->text();
    const auto flags = MailFlags();
    for (std::size_t k = 0; k < flags.size(); ++k)
        *flags[k] = CheckMail[k]->isChecked();
}

// The four blocks join without a gap: 0x0200 plus 15 words is 0x020F, plus 7 is 0x0216, plus 75 is
// 0x0261. The last block is accepted in two lengths, 63 and 73 words. Any one of them reloads the
// whole page, not just the fields of that block.
void TFrameOmb850_NetModuleSettings2::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    const qsizetype n = words.size();
    if ((start == 0x0200 && n == 15) || (start == 0x020F && n == 7) || (start == 0x0216 && n == 75)
        || (start == 0x0261 && (n == 63 || n == 73)))
        LoadSettings();
}

void TFrameOmb850_NetModuleSettings2::UpdatePageEnabling(bool running)
{
    ButtonUpdate->setEnabled(running);
}

void TFrameOmb850_NetModuleSettings2::ButtonUpdateClick()
{
    ConfirmedWrite([this] { Form().WriteNetModuleSettings2(); });
}
