/*
 * Holds the meter's logic: it builds requests, decodes replies into its own fields and keeps the
 * state of monitoring, settings files and the record-log read. Identification comes first, since
 * the group and firmware version found there select the later reads. Urgent reads go to
 * PriorityQueue, while page reads and log windows go to CommandQueue. Settings writes pass through
 * TSendAllRun, so a refusal can stop a whole Send All. The log read is a loop driven by replies:
 * StartDataLogRead queues the first window, and DataLogWindowReceived queues the next one until
 * the read ends.
 */
#include "frmFerix600Form.h"

#include "Clock.h"
#include "IniFile.h"
#include "LogFiles.h"
#include "MainWindowLink.h"
#include "Prompts.h"
#include "cstFerix600.h"
#include "glbDataLogWindow.h"
#include "glbFerix600DataLog.h"
#include "glbFerix600Format.h"
#include "glbFerix600Reads.h"
#include "glbFerix600Settings.h"
#include "glbMain.h"
#include "glbSettingsField.h"
#include "glbSettingsFileValues.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>

using namespace cstFerix600;

namespace {

// The span only views the list's storage, so the list must outlive it and stay unchanged
// meanwhile.
std::span<const std::uint16_t> WordSpan(const QList<std::uint16_t>& values)
{
    return { values.constData(), static_cast<std::size_t>(values.size()) };
}

// The address a write at 0x0100 sets: its second register. A write of the password alone
// (one register) leaves the address as it is.
std::optional<std::uint8_t> AddressOfWrite(const QString& command)
{
    // In "01,10,01,00,00,02,04,12,34,00,05" fields 4 and 5 give a count of 2, and fields 9 and 10
    // give address 5. A one-register write has nine fields and is turned away by the size test.
    const QStringList f = command.split(QLatin1Char(','));
    if (f.size() < 11 || f[1] != QLatin1String("10") || f[2] != QLatin1String("01") || f[3] != QLatin1String("00"))
        return std::nullopt;
    bool ok1 = false;
    bool ok2 = false;
    const int count = (f[4] + f[5]).toInt(&ok1, 16);
    const int address = (f[9] + f[10]).toInt(&ok2, 16);
    // 1 to 247 is the Modbus range for a single device; 0 is broadcast and must not become the
    // polled address.
    if (!ok1 || !ok2 || count < 2 || address < 1 || address > 247)
        return std::nullopt;
    return static_cast<std::uint8_t>(address);
}

} // namespace

TFormFerix600Form::TFormFerix600Form(QObject* parent, int modelIndex, TDeviceWindowClass windowClass)
    : TFormDeviceLogic(parent, modelIndex, std::move(windowClass))
{
    SetCaption(QString::fromLatin1(SeriesCaption));
}

TFormFerix600Form::~TFormFerix600Form()
{
    // The device window reads the family's fields while it goes, so it goes first.
    FreeDeviceWindow();
}

void TFormFerix600Form::FormCreate()
{
    TFormDeviceLogic::FormCreate();
    LoggingOptionPresent = false;
    MonitoringTemplateName = QString::fromLatin1(cstFerix600::MonitoringTemplateName);
    // These sizes fix how many values ApplyMonitoring can store: 3 for real time and 8 for energy.
    MonitoringValues.RealTime = QList<double>(3, 0.0);
    MonitoringValues.Energy = QList<double>(8, 0.0);
}

bool TFormFerix600Form::IsRunning() const
{
    return Connection && Connection->IsRunning();
}

// ---- Requests ----

QString TFormFerix600Form::ClockWriteRequest(const QDateTime& now) const
{
    return Ferix600ClockWrite(now.date().year(), now.date().month(), now.date().day(), now.time().hour(),
        now.time().minute(), now.time().second());
}

// The sequence passed in is ignored; the read is chosen from the page, group, firmware version and
// step.
QString TFormFerix600Form::TakeCyclicStep(const QStringList& sequence, int& step, int page) const
{
    Q_UNUSED(sequence);
    return Ferix600CyclicRead(page, Group(), FirmwareVersion, step);
}

TDeviceExchange::TFieldBits TFormFerix600Form::FieldBitsOf(std::uint16_t reg) const
{
    return FieldBitsIn(Ferix600SettingsFieldBits(*this, Group()), reg);
}

bool TFormFerix600Form::QueuePageReads()
{
    // When the base class declines, nothing is added to the queue.
    if (!TFormDeviceLogic::QueuePageReads())
        return false;
    CommandQueue += Ferix600PageReads(PageOnShow(), Group(), FirmwareVersion);
    return true;
}

QStringList TFormFerix600Form::IdentificationReads() const
{
    return { QString::fromLatin1(Ferix600IdentificationRead) };
}

// ---- Replies ----

void TFormFerix600Form::RegistersReceived(std::uint16_t startAddr, const QList<std::uint16_t>& values)
{
    DecodeThenShowRegisters(startAddr, values, [&] {
        // The form itself is passed as the set of fields to decode into. What needs more than
        // storing comes back in optional members, so a reply without such a part leaves that state
        // alone.
        const TFerix600Decoded decoded
            = DecodeFerix600Reply(*this, Group(), OnNetworkConnection(), startAddr, WordSpan(values));
        if (decoded.DevicePassword)
            DevicePassword = *decoded.DevicePassword;
        if (decoded.LoggingOptionChanged)
            ModelChangePending = true;
        if (decoded.Identification)
            ApplyIdentification(*decoded.Identification);
        ApplyMonitoring(decoded);
    });
}

void TFormFerix600Form::ApplyIdentification(const QString& text)
{
    // The comparison must come before the new text is stored, or no change would ever be seen.
    // Only the type and the firmware version count; a different hardware version or date does not
    // ask for a model change.
    if (text.left(4) != IdentificationText.left(4) || text.mid(8, 4) != IdentificationText.mid(8, 4))
        ModelChangePending = true;
    IdentificationText = text;
    FirmwareVersion = text.mid(8, 4);
    // A group of -1 means that the type was not recognised. The reads of the first pages are then
    // skipped, and identification is queued again instead.
    const int group = Ferix600DetectedGroup(text);
    DetectedModelIndex = group;
    if (!NoteDeviceType(group != -1, QString::fromLatin1(UnknownDeviceType).arg(PrintableText(text.left(4))))) {
        // Asked again until a meter of the family answers.
        PriorityQueue += QString::fromLatin1(Ferix600IdentificationRead);
        return;
    }
    // Group 1 firmware before 2.01 gets both counter flags cleared, so values left from another
    // meter or version do not stay in force.
    if (group == 1 && !Ferix600FirmwareFrom(FirmwareVersion, "2.01")) {
        Di1IsCounter = 0;
        Di2IsCounter = 0;
    }
    PriorityQueue += Ferix600FirstReads(group, FirmwareVersion);
}

void TFormFerix600Form::ApplyMonitoring(const TFerix600Decoded& decoded)
{
    // Values that arrive outside an open cycle are not recorded, even though the fields were
    // already decoded.
    if (!MonitoringCycleOpen)
        return;
    if (decoded.RealTime && LogItems[liRealTime]) {
        // Both sizes bound the copy, so a longer reply cannot write past the list and a shorter
        // one leaves the remaining slots as they were. The group is marked as received either way.
        for (int k = 0; k < decoded.RealTime->size() && k < MonitoringValues.RealTime.size(); ++k)
            MonitoringValues.RealTime[k] = decoded.RealTime->at(k);
        CycleGroupReceived[igRealTime] = true;
    }
    if (decoded.Energy && LogItems[liEnergy]) {
        for (int k = 0; k < decoded.Energy->size() && k < MonitoringValues.Energy.size(); ++k)
            MonitoringValues.Energy[k] = decoded.Energy->at(k);
        CycleGroupReceived[igEnergy] = true;
    }
}

void TFormFerix600Form::WriteAcknowledged(std::uint16_t startAddr, std::uint16_t dataCount)
{
    if (startAddr == 0x0100) {
        // The address goes with the write that set it, not with the last one queued.
        if (const std::optional<std::uint8_t> address = AddressOfWrite(LastCommand))
            DeviceAddress = *address;
        // The meter needs the time to apply its new communication settings.
        Clock::Current().Sleep(2000);
        CaptionRefreshPending = true;
    }
    // The base class runs last, so it finds the new device address already in place.
    TFormDeviceLogic::WriteAcknowledged(startAddr, dataCount);
}

// ---- Monitoring ----

bool TFormFerix600Form::StartMonitoringCycle()
{
    // A false result leaves the priority queue untouched. The reads are queued before the base
    // class opens its part of the cycle.
    if (WrongDeviceType)
        return false;
    const QStringList reads
        = Ferix600MonitoringReads(Group(), FirmwareVersion, LogItems[liRealTime], LogItems[liEnergy]);
    if (reads.isEmpty())
        return false;
    PriorityQueue += reads;
    return TFormDeviceLogic::StartMonitoringCycle();
}

int TFormFerix600Form::MonitoringCommandCount()
{
    // One command for each selected group, so the result is 0, 1 or 2.
    return (LogItems[liRealTime] ? 1 : 0) + (LogItems[liEnergy] ? 1 : 0);
}

// ---- Settings file ----

bool TFormFerix600Form::ImportSettingsFile(const QString& fileName)
{
    const IniFile ini(fileName);
    // The file is read into a copy of the fields. An error halfway through then leaves the
    // settings in use as they were.
    TFerix600Fields read = *this;
    try {
        // ImportRefused outlives this call: SendAllSettings checks it and returns early until a
        // later import succeeds in reading its section.
        ImportRefused = !ReadFerix600Settings(ini, Group(), read);
    } catch (const ESettingsFieldError& e) {
        // A value the meter cannot take: nothing of the file is taken, and Send All sends nothing.
        ImportRefused = true;
        Prompts::Message(PromptIcon::Error, QString::fromLatin1(ErrorCaption), QString::fromStdString(e.what()));
        return false;
    }
    if (ImportRefused) {
        // A file of another device type would otherwise blank every setting.
        Prompts::Message(PromptIcon::Error, QString::fromLatin1(ErrorCaption),
            QString::fromLatin1(ImportNoSectionText).arg(QLatin1String(Ferix600Section(Group()))));
        return false;
    }
    // The cast limits the assignment to the settings fields, leaving queues, connection and other
    // form state alone.
    static_cast<TFerix600Fields&>(*this) = read;
    // The address from the file is replaced by that of the device being polled, so a later Send
    // All does not move the meter to another address.
    Address = PolledAddressText(DeviceAddress);
    return TFormDeviceLogic::ImportSettingsFile(fileName);
}

void TFormFerix600Form::ExportSettingsFile(const QString& fileName, bool storeFromPage)
{
    // The base class exports first; the family's values are then added through an IniFile opened
    // on the same name.
    TFormDeviceLogic::ExportSettingsFile(fileName, storeFromPage);
    IniFile ini(fileName);
    WriteFerix600Settings(ini, Group(), *this);
    // The check reads the written values back into a scratch copy. A value that cannot be read
    // throws, as it would on import, and the live fields are not touched.
    const auto check = [this](const IniFile& written) {
        TFerix600Fields scratch = *this;
        ReadFerix600Settings(written, Group(), scratch);
    };
    QString refusal;
    // Either a failed save or a refusal text counts as failure. The refusal is shown if there is
    // one, otherwise the general message with the file name.
    if (const bool saved = UpdateCheckedSettingsFile(ini, check, refusal); !saved || !refusal.isEmpty()) {
        Prompts::Message(PromptIcon::Error, QString::fromLatin1(ErrorCaption),
            refusal.isEmpty() ? QStringLiteral("The file \"%1\" could not be written.").arg(fileName) : refusal);
        return;
    }
}

// ---- Write builders ----

QString TFormFerix600Form::PasswordWord() const
{
    // On a network connection the word is the password last decoded from a reply; on other
    // connections it is the Password field.
    return OnNetworkConnection() ? DevicePassword : Password;
}

void TFormFerix600Form::QueueGeneralWrite(const TFerix600Write& write)
{
    if (write.InvalidAddress) {
        // A page refused under Send All is the whole run refused; its page is on show first.
        if (TSendAllRun::RefuseOpen(*this))
            TFormDeviceLogic::SendAllSettings();
        Prompts::Message(PromptIcon::Information, QString::fromLatin1(PromptCaption),
            SettingsField::RefusalNaming(QString::fromLatin1(InvalidAddressText), QStringLiteral("Address")));
        return;
    }
    // The address is copied into the callback, which therefore does not depend on the write object
    // still existing when it runs.
    TSendAllRun::Queue(*this, write.Requests, [this, address = write.NewAddress] { PendingDeviceAddress = address; });
}

void TFormFerix600Form::WriteDcGeneralSettings()
{
    QueueGeneralWrite(BuildDcGeneralSettings(*this, PasswordWord()));
}

void TFormFerix600Form::WriteDcGeneralSettings640()
{
    QueueGeneralWrite(BuildDcGeneralSettings640(*this, PasswordWord(), FirmwareVersion));
}

void TFormFerix600Form::WriteDataLogSettings()
{
    // A byte takes three characters, a comma and two hex digits, so the first six characters are
    // one register.
    const QString block = BuildDataLogBlock(*this);
    // The enable word (the first register) takes no part in the comparison.
    if (block.mid(6) != DataLogBlockText.mid(6)) {
        // A change beyond the enable word needs the user's consent. Any answer but Yes leaves
        // before a write or the read-back is queued.
        if (Prompts::Message(PromptIcon::Warning, QString::fromLatin1(ConfirmCaption),
                QString::fromLatin1(ClearDataLogText), PromptButtons::YesNo, PromptAnswer::No)
            != PromptAnswer::Yes)
            return;
        // The header names 0x25 registers, which is 37, and 0x4A bytes, which is 74. A change in
        // the block's length must alter both, as well as the read below.
        TSendAllRun::Queue(*this, { QStringLiteral("01,10,05,00,00,25,4A") + block });
    } else if (block.left(6) != DataLogBlockText.left(6)) {
        // Enabled alone changed: the log's set-up stays, so only the enable word is written.
        TSendAllRun::Queue(*this, { QStringLiteral("01,10,05,00,00,01,02") + block.left(6) });
    }
    // The block is read back even when nothing differed and no write was queued.
    TSendAllRun::Queue(*this, { QStringLiteral("01,03,05,00,00,25") });
}

// True means that the builder did not throw, not that it queued something: a builder may refuse or
// be declined by the user and still return normally.
bool TFormFerix600Form::RunBuilder(const std::function<void()>& builder)
{
    try {
        builder();
        return true;
    } catch (const std::exception& e) {
        Prompts::Message(PromptIcon::Error, QString::fromLatin1(ErrorCaption), QString::fromUtf8(e.what()));
    }
    return false;
}

// Group 0 sends the General page alone. Other groups go on to the Data Log page, but only from
// firmware 2.01 and if the first step neither threw nor was refused. The refusal test is separate
// because a bad address shows a message and returns normally.
void TFormFerix600Form::SendAllSettings()
{
    // The settings were not taken from the file: sending them would not send what the user chose.
    if (ImportRefused)
        return;
    // One password question for all the pages.
    if (!CheckDevicePassword())
        return;
    TSendAllRun run(*this);
    const auto step = [this, &run](const char* path, void (TFormFerix600Form::*builder)()) {
        // The path is set before the builder runs, because the base class call made on a failure
        // shows the page of the current step.
        SendStepPath = QLatin1String(path);
        try {
            (this->*builder)();
            return true;
        } catch (const std::exception& e) {
            // The page of the values that failed is shown, then the error; nothing of the run goes.
            run.Refuse();
            TFormDeviceLogic::SendAllSettings();
            Prompts::Message(PromptIcon::Error, QString::fromLatin1(ErrorCaption), QString::fromUtf8(e.what()));
            return false;
        }
    };
    // A refused address refuses the run too: nothing of it goes.
    if (Group() == 0)
        step(Node::General, &TFormFerix600Form::WriteDcGeneralSettings);
    else if (step(Node::General, &TFormFerix600Form::WriteDcGeneralSettings640) && !run.IsRefused()
        && Ferix600FirmwareFrom(FirmwareVersion, "2.01"))
        step(Node::DataLog, &TFormFerix600Form::WriteDataLogSettings);
    // Reached after success and failure alike; the run itself remembers whether it was refused.
    run.Close();
}

// ---- Record-log read ----

void TFormFerix600Form::QueueDataLogWindow(std::int64_t start)
{
    // The order matters: the first command tells the meter which records to put in the window, the
    // second reads that window.
    CommandQueue += DataLogReadRequest(start, RecordsPerWindow);
    CommandQueue += QString::fromLatin1(DataLogWindowRead);
}

bool TFormFerix600Form::StartDataLogRead(int mode, std::int64_t start, QString& refusal)
{
    refusal.clear();
    // No records per window would ask for windows that never move on (and divide the estimate by 0).
    if (RecordsPerWindow <= 0) {
        refusal = QString::fromLatin1(NoWindowText).arg(RecordsPerWindow).arg(LogChannelRegisters.size() / 2);
        return false;
    }
    // Modes outside 0 to 2 are brought to the nearest end.
    DataLogReadMode = qBound(0, mode, 2);
    DataLogRetries = 0;
    DataLogReading = true;
    CommandQueue += QString::fromLatin1(DataLogSettingsRead);
    // Mode 0 replaces the given start with one 49 records before the last. With last record 1200
    // it begins at 1151; with 30 it gives -19, which is raised to 1 below.
    if (DataLogReadMode == 0)
        start = static_cast<std::int64_t>(LastRecordNumber) - 49;
    if (start <= 0)
        start = 1;
    // Record numbers are kept as int, so the start is capped before the narrowing cast.
    start = std::min<std::int64_t>(start, std::numeric_limits<std::int32_t>::max());
    NextRecordNumber = ReadStartRecord = static_cast<int>(start);
    QueueDataLogWindow(start);
    return true;
}

QStringList TFormFerix600Form::DataLogColumnsReceived(QString& refusal)
{
    refusal.clear();
    const TDataLogRecordLayout layout = Ferix600DataLogLayout(LogChannelRegisters);
    const int recordWords = layout.RecordWords;
    // The records of a window must fit into its words. If they do not, the read is stopped but the
    // titles are still returned, so a caller has to look at the refusal text.
    if (RecordsPerWindow <= 0 || RecordsPerWindow * recordWords > DataLogWindowWords) {
        refusal = QString::fromLatin1(NoWindowText).arg(RecordsPerWindow).arg(LogChannelRegisters.size() / 2);
        StopDataLogRead();
    }
    return layout.Titles;
}

// Ends the read from within a reply. Unlike StopDataLogRead it leaves the command queue as it is.
void TFormFerix600Form::EndDataLogRead(TDataLogStep& step)
{
    DataLogReading = false;
    step.Ended = true;
}

TFormFerix600Form::TDataLogStep TFormFerix600Form::DataLogWindowReceived(const QList<std::uint16_t>& words)
{
    TDataLogStep step;
    // Four header words are needed; a shorter reply, or one that comes after the read ended, gives
    // an empty step.
    if (!DataLogReading || words.size() < 4)
        return step;
    // The record number is 32 bits with the high word first: words 0x0001 and 0x0005 give 65541.
    // The next word holds two bytes, so 0x0A03 is an echo of 10 and a count of 3.
    const std::int64_t k = static_cast<std::uint32_t>(words[1]) << 16 | words[2];
    const int echo = words[3] >> 8;
    int n = words[3] & 0xFF;
    const TDataLogRecordLayout layout = Ferix600DataLogLayout(LogChannelRegisters);
    const int recordWords = layout.RecordWords;
    const std::int64_t amount = DataLogReadAmount(DataLogReadMode);
    const std::int64_t lastWanted = ReadStartRecord + amount - 1;
    const auto done100 = [&step] {
        step.Percent = 100;
        step.Remaining = DataLogRemainingText(0);
    };

    // The low byte is either a record count or a status from 253 up. A value between the window
    // size and 253 is neither, and ends the read as an error.
    if (n > RecordsPerWindow && n < 253) {
        step.Message = QString::fromLatin1(UndefinedStatusText);
        step.Error = true;
        EndDataLogRead(step);
        return step;
    }
    // These two statuses end the read with a message but do not set the error mark.
    if (n == 254 || n == 253) {
        step.Message = QString::fromLatin1(n == 254 ? LogErasingText : InvalidStartText);
        EndDataLogRead(step);
        return step;
    }
    // Both the record number and the echoed count must match what was asked for, otherwise rows of
    // another window would be taken.
    if (k != NextRecordNumber || echo != RecordsPerWindow) {
        // Asked again a few times; a meter that keeps answering another record ends the read.
        if (++DataLogRetries > DataLogMaxRetries) {
            step.Message = QString::fromLatin1(WrongWindowText).arg(k).arg(NextRecordNumber);
            step.Error = true;
            EndDataLogRead(step);
            return step;
        }
        QueueDataLogWindow(NextRecordNumber);
        return step;
    }
    // A matching window resets the counter, so the limit applies to wrong windows in a row and not
    // to the whole read.
    DataLogRetries = 0;
    // Status 255 brings no rows: the window is asked for again one record further on, so 120 is
    // followed by 121.
    if (n == 255) {
        NextRecordNumber = static_cast<int>(k + 1);
        QueueDataLogWindow(k + 1);
        return step;
    }
    // A count of zero means that there are no more records, which is a normal end at 100 percent.
    if (n == 0) {
        done100();
        EndDataLogRead(step);
        return step;
    }

    // Only records that lie wholly within the reply are taken.
    n = std::min<int>(n, static_cast<int>((words.size() - 4) / recordWords));
    // Not even one whole record fitted. Going on would ask for the same record again without
    // moving forward.
    if (n <= 0) {
        step.Message = QString::fromLatin1(NoWindowText).arg(RecordsPerWindow).arg(LogChannelRegisters.size() / 2);
        step.Error = true;
        EndDataLogRead(step);
        return step;
    }
    // The last window may reach past the wanted range. With four records from 1198 and 1200 as the
    // last wanted, three rows are taken.
    for (int r = 0; r < n && k + r <= lastWanted; ++r) {
        const qsizetype at = 4 + static_cast<qsizetype>(r) * recordWords;
        QStringList row { QString::number(k + r), PackedDateTimeText(words[at], words[at + 1], words[at + 2]) };
        for (int item = 0; item < layout.Items.size(); ++item) {
            // An item without words in the record gives an empty cell, so the later values stay
            // under their titles.
            const std::span<const std::uint16_t> value = layout.ValueWords(words.constData() + at, item);
            row += value.empty() ? QString() : FormatLogChannelValue(layout.Items[item].Register, value[0], value[1]);
        }
        step.Rows += row;
    }

    const std::int64_t lastInWindow = k + n - 1;
    if (lastInWindow < lastWanted) {
        // The next reply must begin at this number, or it is treated as a wrong window. Only the
        // window read is queued, with no new start request.
        NextRecordNumber += n;
        // The known end of the log has been reached, so the status is read first to find out
        // whether records were added meanwhile.
        if (lastInWindow >= LastRecordNumber)
            CommandQueue += QString::fromLatin1(DataLogStatusRead);
        CommandQueue += QString::fromLatin1(DataLogWindowRead);
        // The total is the smaller of the wanted amount and what the log holds from the start on.
        // It is at least 1, so the progress never divides by zero.
        const std::int64_t total = std::max<std::int64_t>(
            1, std::min<std::int64_t>(amount, std::int64_t(LastRecordNumber) - ReadStartRecord + 1));
        const std::int64_t done = std::int64_t(NextRecordNumber) - ReadStartRecord;
        step.Percent = DataLogProgressPercent(done, total);
        // With 200 records left, 10 per window and 425 ms per query, this gives 8.5 seconds,
        // rounded to 9. If more were read than the total, the rest counts as zero.
        const double seconds
            = double(std::max<std::int64_t>(total - done, 0)) / RecordsPerWindow * DataLogQueryInterval() / 1000.0;
        step.Remaining = DataLogRemainingText(std::llround(seconds));
    } else {
        // The number is set from the wanted range and not from the window, so the description ends
        // at the last row taken, for example (1151~1200).
        NextRecordNumber = static_cast<int>(lastWanted + 1);
        done100();
        EndDataLogRead(step);
    }
    step.Description = QStringLiteral("(%1~%2)").arg(ReadStartRecord).arg(std::int64_t(NextRecordNumber) - 1);
    step.NextStart = NextRecordNumber;
    return step;
}

void TFormFerix600Form::StopDataLogRead()
{
    // A window reply still on its way is then ignored, since DataLogWindowReceived tests this flag
    // first.
    DataLogReading = false;
    // Writes the user has confirmed (settings, clear) stay queued.
    CommandQueue.removeIf([](const QString& command) { return IsDataLogReadCommand(command); });
}

int TFormFerix600Form::DataLogQueryInterval() const
{
    const int interval = Connection ? Connection->QueryIntervalMs() : 0;
    // The interval has a floor of 425 ms on a network and 300 ms otherwise: a setting of 100
    // counts as 425 on a network, while 1000 stays 1000. Without a connection the floor alone
    // applies.
    return std::max(interval, OnNetworkConnection() ? 425 : 300);
}
