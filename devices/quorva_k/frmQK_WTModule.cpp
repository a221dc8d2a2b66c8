/*
 * Shows a wireless temperature module and its sensors, edits three settings, and runs commands on
 * the sensors listed in a memo. A command click goes through SensorCommand or StatusOrCancel to
 * Send, which notes the sensor and command and queues the requests. ShowOperation judges the reply
 * against that note, drops an accepted memo line and calls the time-out handler, which sends the
 * next line of a confirmed batch. The memo is thus the batch's queue, while the sensor label,
 * OperationMac, PendingOperation and OperationDone carry the state between these steps. Sensor
 * rows are filled only once the sensor count is shown.
 */
#include "frmQK_WTModule.h"

#include "WrapRow.h"

#include "Prompts.h"
#include "cstQuorvaK.h"
#include "frmQuorvaKForm.h"
#include "glbMain.h"
#include "glbQuorvaKFormat.h"
#include "glbQuorvaKWirelessTemp.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace {

constexpr int SensorRows = 18;
constexpr int SensorWords = 15;
constexpr int OperationTimeoutMs = 20000;

// Indexed by command number. CommandButton lists the buttons in the same order, and ShowOperation
// uses one index for both, so the two must stay in step.
const char* const CommandCaptions[5] = { "Status", "Connect", "Disconnect", "Cancel", "Delete" };

const char* const ConnectQuestion = "Are you sure you want to connect these sensors to the network?";
const char* const DisconnectQuestion = "Are you sure you want to disconnect these sensors from the network?";
const char* const DeleteQuestion = "Are you sure you want to delete these sensor nodes WITH FORCE?";
const char* const NotASensorMacText
    = "'%1' is not a sensor MAC address: type eight hexadecimal pairs, such as 00-12-4B-00-0A-0B-0C-01.";

// These work through the memo line by line and are sent again at the time-out; status and cancel
// are sent once.
bool RepeatedCommand(int command)
{
    return command == scConnect || command == scDisconnect || command == scDelete;
}

// The MAC text of a line, or an empty text when the line is not a sensor MAC.
QString LineMacText(const QString& line)
{
    // Parsing and formatting again gives the spelling that SensorMacText uses, so the result can
    // be compared with the sensor label and with a reply's MAC.
    const auto mac = ParseSensorMac(line);
    return mac ? SensorMacText(*mac) : QString();
}

// A framed panel with a grid in a column of the page's bottom strip.
QFrame* Panel(TWrapRow* row, const QString& name)
{
    auto* panel = new QFrame(row->parentWidget());
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* inner = new QGridLayout(panel);
    inner->setContentsMargins(8, 4, 8, 4);
    // As a page's panels: a value stands clear of its caption at every text size.
    inner->setHorizontalSpacing(12);
    inner->setVerticalSpacing(2);
    row->addWidget(panel);
    row->setAlignment(panel, Qt::AlignTop);
    return panel;
}

} // namespace

TFrameQK_WTModule::TFrameQK_WTModule(const TQuorvaKPageOwner& owner)
    : TFrameQuorvaKSettingsPage(owner)
{
    QStringList rows;
    for (int r = 1; r <= SensorRows; ++r)
        rows += QString::number(r);
    ListViewWTModule = AddListView(QStringLiteral("ListViewWTModule"),
        { { "Sensor No.", 72 }, { "MAC Address", 150 }, { "Temperature", 102 }, { "Battery Status", 90 },
            { "Signal Strength", 90 }, { "Update Time", 126 }, { "Software Version", 90 }, { "Hardware Version", 90 } },
        rows);
    connect(ListViewWTModule, &QTreeWidget::itemDoubleClicked, this, &TFrameQK_WTModule::ListViewWTModuleDblClick);

    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("PanelWT"));
    layout()->addWidget(content);
    // The module's panel and the sensor network's side by side, or one under the other where the
    // page is narrower than both.
    auto* grid = new TWrapRow(content);
    grid->setContentsMargins(0, 4, 0, 4);

    // The module and its settings.
    QFrame* module = Panel(grid, QStringLiteral("PanelModule"));
    LabelMACAddressOfModule
        = AddValue(module, QStringLiteral("MAC Address of Module"), QStringLiteral("LabelMACAddressOfModule"), 1);
    LabelPANID = AddValue(module, QStringLiteral("PANID"), QStringLiteral("LabelPANID"), 1);
    LabelChannelNumber = AddValue(module, QStringLiteral("Channel Number"), QStringLiteral("LabelChannelNumber"), 1);
    LabelLocalAddress = AddValue(module, QStringLiteral("Local Address"), QStringLiteral("LabelLocalAddress"), 1);
    LabelNumberOfSensors
        = AddValue(module, QStringLiteral("Number of Available Sensors"), QStringLiteral("LabelNumberOfSensors"), 1);
    auto* moduleGrid = static_cast<QGridLayout*>(module->layout());
    ButtonSave = AddSaveButton(module, ListViewWTModule);
    moduleGrid->addWidget(ButtonSave, moduleGrid->rowCount(), 1, Qt::AlignLeft);
    QGroupBox* settings
        = AddGroup(moduleGrid, QStringLiteral("GroupSettings"), QString(), moduleGrid->rowCount(), 0, 1, 2);
    EditUpdateInterval = AddEdit(settings, QStringLiteral("Update Interval:"), QStringLiteral("EditUpdateInterval"),
        QStringLiteral("min"), QStringLiteral("Range: 1~5"));
    AddUpDown(QStringLiteral("UpDownUpdateInterval"), EditUpdateInterval, 1, 5);
    EditAlarmUpdateInterval = AddEdit(settings, QStringLiteral("Alarm Update Interval:"),
        QStringLiteral("EditAlarmUpdateInterval"), QStringLiteral("min"), QStringLiteral("Range: 1~5"));
    AddUpDown(QStringLiteral("UpDownAlarmUpdateInterval"), EditAlarmUpdateInterval, 1, 5);
    EditAlarmTemp = AddEdit(settings, QStringLiteral("Alarm Temperature:"), QStringLiteral("EditAlarmTemp"),
        DegreeCelsiusSign(), QStringLiteral("Range: 0~125"));
    if (auto* degree = settings->findChild<QLabel*>(QStringLiteral("LabelAlarmTempUnit")))
        degree->setObjectName(QStringLiteral("LabelDegreeC"));
    ButtonSetWTModuleSettings
        = AddSendingButton(QStringLiteral("ButtonSetWTModuleSettings"), QStringLiteral("Update Device"), settings);
    auto* settingsGrid = static_cast<QGridLayout*>(settings->layout());
    settingsGrid->addWidget(ButtonSetWTModuleSettings, settingsGrid->rowCount(), 1, 1, 3, Qt::AlignRight);
    connect(ButtonSetWTModuleSettings, &QPushButton::clicked, this, &TFrameQK_WTModule::ButtonSetWTModuleSettingsClick);

    // The sensor network: the memo of sensor MACs, the result of the last command, the commands.
    QFrame* network = Panel(grid, QStringLiteral("PanelSensorNetwork"));
    auto* networkGrid = static_cast<QGridLayout*>(network->layout());
    LabelOperatingStatus
        = AddValue(network, QStringLiteral("Operating Status"), QStringLiteral("LabelOperatingStatus"), 1);
    LabelNetworkingStatus
        = AddValue(network, QStringLiteral("Networking Status"), QStringLiteral("LabelNetworkingStatus"), 1);
    LabelMACAddressOfSensor
        = AddValue(network, QStringLiteral("MAC Address of Sensor"), QStringLiteral("LabelMACAddressOfSensor"), 1);
    networkGrid->addWidget(
        new QLabel(QStringLiteral("Input MAC Address of Sensors:"), network), networkGrid->rowCount(), 0, 1, 2);
    MemoMACAddressOfSensors = new QPlainTextEdit(network);
    MemoMACAddressOfSensors->setObjectName(QStringLiteral("MemoMACAddressOfSensors"));
    MemoMACAddressOfSensors->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoMACAddressOfSensors->setLineWrapMode(QPlainTextEdit::NoWrap);
    networkGrid->addWidget(MemoMACAddressOfSensors, networkGrid->rowCount(), 0, 1, 2);
    // The commands wrap where the panel is narrower than their row.
    auto* buttons = new TWrapRow;
    buttons->setContentsMargins(0, 0, 0, 0);
    const auto button = [&](const char* name, int command) {
        auto* b = new QPushButton(QString::fromLatin1(CommandCaptions[command]), network);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    ButtonStatus = button("ButtonStatus", scStatus);
    ButtonConnect = button("ButtonConnect", scConnect);
    ButtonDisconnect = button("ButtonDisconnect", scDisconnect);
    ButtonCancel = button("ButtonCancel", scCancel);
    ButtonDelete = button("ButtonDelete", scDelete);
    networkGrid->addLayout(buttons, networkGrid->rowCount(), 0, 1, 2);
    MarkCommandControl(ButtonStatus);
    connect(ButtonStatus, &QPushButton::clicked, this, &TFrameQK_WTModule::ButtonStatusClick);
    MarkCommandControl(ButtonConnect);
    connect(ButtonConnect, &QPushButton::clicked, this, &TFrameQK_WTModule::ButtonConnectClick);
    MarkCommandControl(ButtonDisconnect);
    connect(ButtonDisconnect, &QPushButton::clicked, this, &TFrameQK_WTModule::ButtonDisconnectClick);
    MarkCommandControl(ButtonCancel);
    connect(ButtonCancel, &QPushButton::clicked, this, &TFrameQK_WTModule::ButtonCancelClick);
    MarkCommandControl(ButtonDelete);
    connect(ButtonDelete, &QPushButton::clicked, this, &TFrameQK_WTModule::ButtonDeleteClick);

    // A child of the page: the repeat of a batch ends when the page goes.
    TimerOperatingTimeout = new QTimer(this);
    TimerOperatingTimeout->setObjectName(QStringLiteral("TimerOperatingTimeout"));
    TimerOperatingTimeout->setInterval(OperationTimeoutMs);
    connect(TimerOperatingTimeout, &QTimer::timeout, this, &TFrameQK_WTModule::TimerOperatingTimeoutTimer);

    AddWidthReference();
    ReloadOn(0x9200, 3);
    // LoadSettings and UpdateButtons dereference the edits and buttons, so they have to follow
    // their creation.
    LoadSettings();
    UpdateButtons();
}

// ---- Settings ----

void TFrameQK_WTModule::LoadSettings()
{
    const TQuorvaKWirelessTempSettings& t = Form().WirelessTempSettings;
    EditUpdateInterval->setText(t.WTUpdateInterval);
    EditAlarmUpdateInterval->setText(t.WTAlarmUpdateInterval);
    EditAlarmTemp->setText(t.WTAlarmTemp);
}

void TFrameQK_WTModule::StoreSettings()
{
    TQuorvaKWirelessTempSettings& t = Form().WirelessTempSettings;
    t.WTUpdateInterval = EditUpdateInterval->text();
    t.WTAlarmUpdateInterval = EditAlarmUpdateInterval->text();
    t.WTAlarmTemp = EditAlarmTemp->text();
}

void TFrameQK_WTModule::ButtonSetWTModuleSettingsClick()
{
    // The form refuses, with a message, a value that does not fit its register.
    ConfirmedWrite([this] { Form().WriteWirelessTempSettings(); });
}

// ---- Enabling ----

void TFrameQK_WTModule::UpdatePageEnabling(bool running)
{
    TFrameQuorvaKSettingsPage::UpdatePageEnabling(running);
    Running = running;
    UpdateButtons();
}

void TFrameQK_WTModule::UpdateModuleDependents()
{
    ModuleFitted = Form().ModulePresent[qkWirelessTempModule];
    // Disabling greys the labels but leaves their last texts in place, so the sensor count can
    // still be read back from its label.
    for (QLabel* label : { LabelMACAddressOfModule, LabelPANID, LabelChannelNumber, LabelLocalAddress,
             LabelNumberOfSensors, LabelOperatingStatus, LabelNetworkingStatus })
        label->setEnabled(ModuleFitted);
    UpdateButtons();
}

// Needs both a running connection and a fitted module. While a batch command is held, only
// connect, disconnect and delete go grey; status and cancel stay usable, since they are the user's
// way to end a batch.
void TFrameQK_WTModule::UpdateButtons()
{
    const bool usable = Running && ModuleFitted;
    ButtonStatus->setEnabled(usable);
    ButtonCancel->setEnabled(usable);
    for (QPushButton* b : { ButtonConnect, ButtonDisconnect, ButtonDelete })
        b->setEnabled(usable && !CommandsHeld);
}

QPushButton* TFrameQK_WTModule::CommandButton(int command) const
{
    const std::array<QPushButton*, 5> buttons
        = { ButtonStatus, ButtonConnect, ButtonDisconnect, ButtonCancel, ButtonDelete };
    return command >= 0 && command < 5 ? buttons[static_cast<std::size_t>(command)] : nullptr;
}

// ---- Replies ----

void TFrameQK_WTModule::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // The sensor blocks start 90 words apart: 0x9204, 0x925E, 0x92B8. The middle one has 91 words,
    // so its last word is also the first of the third block; it lies beyond the six sensors that
    // FillWirelessSensorRows reads.
    static const TReplyCase<TFrameQK_WTModule> cases[] = {
        { 0x9100, 7, 0, &TFrameQK_WTModule::ShowModule },
        { 0x9203, 1, 0, &TFrameQK_WTModule::ShowSensorCount },
        { 0x9204, 90, 0, &TFrameQK_WTModule::ShowSensors },
        { 0x925E, 91, 0, &TFrameQK_WTModule::ShowSensors },
        { 0x92B8, 90, 0, &TFrameQK_WTModule::ShowSensors },
        { 0x9400, 7, 0, &TFrameQK_WTModule::ShowOperation },
    };
    if (!Dispatch<TFrameQK_WTModule>(*this, cases, start, words))
        TFrameQuorvaKSettingsPage::ShowRegisterReply(start, words);
}

void TFrameQK_WTModule::ShowModule(std::uint16_t, const QList<std::uint16_t>& words)
{
    // The eight MAC bytes take words 0 to 3, two bytes each, which is why the other figures start
    // at words[4].
    LabelMACAddressOfModule->setText(SensorMacText(words.constData()));
    LabelPANID->setText(FormatHexWord(words[4]));
    LabelChannelNumber->setText(QString::number(words[5]));
    LabelLocalAddress->setText(FormatHexWord(words[6]));
}

void TFrameQK_WTModule::ShowSensorCount(std::uint16_t, const QList<std::uint16_t>& words)
{
    // FillWirelessSensorRows reads the count back from this label, so the label must stay a plain
    // decimal number.
    LabelNumberOfSensors->setText(QString::number(words[0]));
}

void TFrameQK_WTModule::ShowSensors(std::uint16_t start, const QList<std::uint16_t>& words)
{
    FillWirelessSensorRows(start == 0x9204 ? 1 : start == 0x925E ? 7 : 13, words);
}

// Writes six rows from one block and blanks those beyond the sensor count. With a count of 8, the
// block for rows 7 to 12 fills rows 7 and 8 and empties the other four. A label that holds no
// number counts as 0, so sensor rows that arrive before the count stay blank.
void TFrameQK_WTModule::FillWirelessSensorRows(int firstRow, const QList<std::uint16_t>& words)
{
    bool ok = false;
    int count = LabelNumberOfSensors->text().toInt(&ok);
    if (!ok)
        count = 0;
    for (int i = 0; i < 6; ++i) {
        const int row = firstRow + i;
        QTreeWidgetItem* item = ListViewWTModule->topLevelItem(row - 1);
        if (!item)
            continue;
        std::array<QString, 7> texts;
        // The second test keeps the pointer inside a short reply: the sixth sensor needs 6 * 15 =
        // 90 words.
        if (row - 1 < count && (i + 1) * SensorWords <= words.size())
            texts = SensorRowTexts(words.constData() + i * SensorWords);
        for (int c = 0; c < 7; ++c)
            SetCell(item, c + 1, texts[static_cast<std::size_t>(c)]);
    }
}

// Judges a command's result from the status block. A reply for the sensor on show marks the button
// of the reported command and updates both status texts; only a reply for the command still
// pending goes on to settle it. Operating status 1 takes the sensor's line off the memo, status 2
// keeps it. Settling ends in TimerOperatingTimeoutTimer, which frees the buttons and lets a
// confirmed batch go on.
void TFrameQK_WTModule::ShowOperation(std::uint16_t, const QList<std::uint16_t>& words)
{
    const QString q = SensorMacText(words.constData());
    const int command = words[4];
    if (LabelMACAddressOfSensor->text() != q) {
        // The block concerns another sensor.
        for (int c = 0; c < 5; ++c)
            CommandButton(c)->setText(QString::fromLatin1(CommandCaptions[c]));
        LabelOperatingStatus->clear();
        LabelNetworkingStatus->clear();
        // The pending command and its time-out are left as they are, so a reply for another sensor
        // cannot settle it.
        return;
    }
    for (int c = 0; c < 5; ++c) {
        const QString caption = QString::fromLatin1(CommandCaptions[c]);
        CommandButton(c)->setText(c == command ? QStringLiteral("[ ") + caption + QStringLiteral(" ]") : caption);
    }
    const std::uint16_t operating = words[5];
    const std::uint16_t networking = words[6];
    LabelOperatingStatus->setText(SensorOperatingStatusText(operating));
    LabelNetworkingStatus->setText(SensorNetworkingStatusText(networking));
    // A settled command is not settled twice: the same block read again only refreshes the texts
    // above, else it would set off another send.
    if (PendingOperation != command || OperationDone)
        return;
    const bool firstLineIsQ = LineMacText(MemoLine(0)) == q;
    if (operating == 1) {
        TimerOperatingTimeout->stop();
        if (firstLineIsQ && !OperationMac.isEmpty()) {
            QStringList lines = MemoLines();
            lines.removeFirst();
            SetMemoLines(lines);
            // Clearing this limits the removal to one line per command. If the memo holds the same
            // MAC twice and the block is read again before networking is final, the second line
            // stays.
            OperationMac.clear();
        }
        if (!OperationMac.isEmpty())
            return;
        // A connect, disconnect or delete is settled by a final networking status only.
        if (RepeatedCommand(command) && networking != 1 && networking != 2 && networking != 4)
            return;
        // Set before the call: TimerOperatingTimeoutTimer may send the next line, and Send sets
        // the flag back to false.
        OperationDone = true;
        TimerOperatingTimeoutTimer();
    } else if (operating == 2) {
        // The timer keeps running for connect, disconnect and delete, as its time-out sends them
        // again. Their memo line is not removed here, so the same sensor is addressed.
        if (!RepeatedCommand(command))
            TimerOperatingTimeout->stop();
        if (firstLineIsQ && !OperationMac.isEmpty())
            OperationMac.clear();
        if (!OperationMac.isEmpty() || RepeatedCommand(command))
            return; // a rejected connect, disconnect or delete goes again at the time-out
        OperationDone = true;
        TimerOperatingTimeoutTimer();
    }
}

// ---- Memo ----

QStringList TFrameQK_WTModule::MemoLines() const
{
    // An empty memo gives a list with one empty line, not an empty list.
    return MemoMACAddressOfSensors->toPlainText().split(QLatin1Char('\n'));
}

QString TFrameQK_WTModule::MemoLine(int index) const
{
    return MemoLines().value(index);
}

void TFrameQK_WTModule::SetMemoLines(const QStringList& lines)
{
    MemoMACAddressOfSensors->setPlainText(lines.join(QLatin1Char('\n')));
}

bool TFrameQK_WTModule::FirstMemoMac(std::array<std::uint8_t, 8>& mac)
{
    QStringList lines = MemoLines();
    // The memo is rewritten only when it starts with a blank line, as setPlainText drops the undo
    // history. Blank lines further down stay until they reach the front. A memo of blank lines
    // alone ends up empty and gives false without a message.
    if (lines.value(0).trimmed().isEmpty()) {
        while (!lines.isEmpty() && lines.first().trimmed().isEmpty())
            lines.removeFirst();
        SetMemoLines(lines);
    }
    if (lines.isEmpty())
        return false;
    const QString line = lines.first();
    const auto parsed = ParseSensorMac(line);
    if (!parsed) {
        // A typo must not address another sensor.
        Prompts::Message(PromptIcon::Error, QString::fromLatin1(cstQuorvaK::ErrorCaption),
            QString::fromLatin1(NotASensorMacText).arg(line.trimmed()));
        return false;
    }
    // Written only on success; callers must not use mac after false.
    mac = *parsed;
    return true;
}

// ---- Commands ----

void TFrameQK_WTModule::Send(const std::array<std::uint8_t, 8>& mac, int command)
{
    // The label must show this sensor before its replies come in: ShowOperation compares the
    // reply's MAC with it and clears the status texts when they differ.
    OperationMac = SensorMacText(mac);
    LabelMACAddressOfSensor->setText(OperationMac);
    Form().QueueRequests(QuorvaKSensorCommandRequests(mac, command));
    PendingOperation = command;
    OperationDone = false;
}

void TFrameQK_WTModule::EndBatch()
{
    BatchConfirmed = false;
    TimerOperatingTimeout->stop();
    CommandsHeld = false;
    UpdateButtons();
}

void TFrameQK_WTModule::SensorCommand(int command, bool byUser)
{
    // Sends a batch command for the first memo line, either for a click or as the next step of a
    // running batch. A batch ends by itself here: once its last line has been removed,
    // FirstMemoMac finds nothing. A line that is no MAC ends it too.
    std::array<std::uint8_t, 8> mac {};
    if (!FirstMemoMac(mac)) {
        EndBatch();
        return;
    }
    if (byUser) {
        const char* question = command == scConnect ? ConnectQuestion
            : command == scDisconnect               ? DisconnectQuestion
                                                    : DeleteQuestion;
        if (!Confirmed(QString::fromLatin1(question)))
            return;
        BatchConfirmed = true;
    } else if (!BatchConfirmed) {
        return;
    }
    Send(mac, command);
    // start() begins the 20 s anew for each line. The timer would repeat, but its handler stops it
    // first, so it fires at most once per send.
    TimerOperatingTimeout->start();
    CommandsHeld = true;
    UpdateButtons();
}

void TFrameQK_WTModule::StatusOrCancel(int command)
{
    // An accepted line has already left the memo, so a status or cancel would reach the next
    // sensor. With lines A and B and a connect accepted for A, the memo holds only B; A is put
    // back in front and is the one addressed.
    if (RepeatedCommand(PendingOperation) && !LabelMACAddressOfSensor->text().isEmpty()
        && LineMacText(MemoLine(0)) != LabelMACAddressOfSensor->text()) {
        // The sensor of the operation in progress goes back to the front.
        QStringList lines = MemoLines();
        if (lines.size() == 1 && lines.first().isEmpty())
            lines.clear();
        lines.prepend(LabelMACAddressOfSensor->text());
        SetMemoLines(lines);
    }
    std::array<std::uint8_t, 8> mac {};
    if (!FirstMemoMac(mac))
        return;
    // Asked before EndBatch, so a refused password leaves a running batch untouched.
    if (!LogicForm().CheckDevicePassword())
        return;
    // Either ends a running batch: nothing is repeated after it, and the commands are free again.
    EndBatch();
    Send(mac, command);
}

void TFrameQK_WTModule::ButtonStatusClick()
{
    StatusOrCancel(scStatus);
}

void TFrameQK_WTModule::ButtonConnectClick()
{
    SensorCommand(scConnect, true);
}

void TFrameQK_WTModule::ButtonDisconnectClick()
{
    SensorCommand(scDisconnect, true);
}

void TFrameQK_WTModule::ButtonCancelClick()
{
    StatusOrCancel(scCancel);
}

void TFrameQK_WTModule::ButtonDeleteClick()
{
    SensorCommand(scDelete, true);
}

// Called by the timer, and directly by ShowOperation when a command is settled. The first memo
// line decides what is sent: after a removal it is the next sensor, after a rejection or no answer
// the same one again. With a memo of A and B, a settled connect of A sends B; a rejected one sends
// A again.
void TFrameQK_WTModule::TimerOperatingTimeoutTimer()
{
    TimerOperatingTimeout->stop();
    CommandsHeld = false;
    UpdateButtons();
    if (RepeatedCommand(PendingOperation) && BatchConfirmed)
        SensorCommand(PendingOperation, false);
}

void TFrameQK_WTModule::ListViewWTModuleDblClick()
{
    const QList<QTreeWidgetItem*> selected = ListViewWTModule->selectedItems();
    if (selected.isEmpty())
        return;
    // Rows without a sensor have an empty MAC cell, which gives an empty text here and adds
    // nothing to the memo.
    const QString mac = LineMacText(selected.first()->text(1));
    if (!mac.isEmpty())
        MemoMACAddressOfSensors->appendPlainText(mac);
}
