// The data logs of the Quorva K logic form: the settings write of each log and the window by
// window read of its records (glbQuorvaKDataLog holds the rules).

#include "frmQuorvaKForm.h"

#include "Prompts.h"
#include "cstQuorvaK.h"
#include "glbQuorvaKCustomRead.h"

using namespace cstQuorvaK;

namespace {

QString LogText(const char* text, int log)
{
    return QString::fromLatin1(text).replace(QLatin1String("%d"), QString::number(log + 1));
}

// The settings page and the reading page of log 0-3.
bool ShowsLog(int page, int log)
{
    static const int SettingsPages[QuorvaKDataLogCount] = { 23, 24, 25, 35 };
    return page == SettingsPages[log] || page == (log == 3 ? 36 : 14);
}

} // namespace

void TFormQuorvaKForm::WriteDataLogSettings(int log)
{
    if (log < 0 || log >= QuorvaKDataLogCount)
        return;
    const auto n = static_cast<std::size_t>(log);
    TQuorvaKDataLogWords words;
    try {
        words = ConvertQuorvaKDataLogSettings(DataLogSettings[n], DataLogItems[n], log, FirmwareVersion);
    } catch (const EQuorvaKFieldError& error) {
        ShowFieldError(error);
        return;
    }
    if (words.Items.size() != words.Registers) {
        RefuseStep();
        Prompts::Message(PromptIcon::Prompt, QString::fromLatin1(PromptCaption),
            QString::fromLatin1(DataLogRegistersWrongText), PromptButtons::Ok);
        return;
    }
    if (words.Mode == 2)
        DataLogSettings[n].StartTime = words.StartTime;
    TSendAllRun::Queue(*this, QuorvaKDataLogRequests(log, words), [this, n] {
        DataLogReadState[n].SettingsWritten = true;
        // The meter erases the logs: a read started now waits for fresh counts.
        for (TQuorvaKDataLogReadState& state : DataLogReadState) {
            state.UsedRecords = 0;
            state.LastRequestedStart = -1;
        }
    });
}

bool TFormQuorvaKForm::RequestDataLogRecords(int log, int advance)
{
    if (log < 0 || log >= QuorvaKDataLogCount)
        return false;
    TQuorvaKDataLogReadState& s = DataLogReadState[static_cast<std::size_t>(log)];
    TQuorvaKDataLogRead& read = DataLogRead;
    s.WindowStart = read.ReadWindowStart;
    bool queued = false;
    if (!s.StopRequested) {
        bool due = true;
        if (advance > 0) {
            // A window of no records would be asked for again and again: the read ends there.
            if (s.RecordsPerWindow <= 0)
                due = false;
            else
                s.WindowStart += s.RecordsPerWindow;
            if (s.WindowStart > read.ReadLastRecord)
                return false;
        }
        if (due) {
            s.LastRequestedStart = s.WindowStart;
            s.RecordsPerWindow = QuorvaKDataLogWindowSize(s.WindowStart, read.ReadLastRecord, s.RecordSize);
            QueueRequests(QuorvaKDataLogWindowRequests(log, s.WindowStart, s.RecordsPerWindow));
            queued = true;
        }
    }
    read.ReadWindowStart = s.WindowStart;
    read.ReadRecordsPerWindow = s.RecordsPerWindow;
    return queued;
}

bool TFormQuorvaKForm::ContinueDataLogRead(int log, int windows)
{
    if (log < 0 || log >= QuorvaKDataLogCount)
        return false;
    TQuorvaKDataLogReadState& s = DataLogReadState[static_cast<std::size_t>(log)];
    if (s.StopRequested)
        return false;
    s.WindowCounter = windows + 1;
    return s.Reading && RequestDataLogRecords(log, windows + 1);
}

TQuorvaKDataLogFormat TFormQuorvaKForm::DataLogFormat() const
{
    TQuorvaKDataLogFormat format;
    format.Inputs = QuorvaKFormatInputs(*this, FirmwareVersion);
    format.EnergyResolution = EnergyResolution;
    format.AoMilliampere = AoTypeAsRead < 2;
    return format;
}

void TFormQuorvaKForm::DataLogStatusReceived(std::uint16_t start, const QList<std::uint16_t>& values)
{
    // The first status of a log memory after a settings write tells whether the meter took the
    // record size; shown once, on the log's own pages.
    if ((start != 0x6000 && start != 0x6400) || (values.size() != 4 && values.size() != 124))
        return;
    const int status = values[1] & 0xFF;
    const int first = start == 0x6400 ? 3 : 0;
    const int last = start == 0x6400 ? 3 : 2;
    for (int log = first; log <= last; ++log) {
        TQuorvaKDataLogReadState& s = DataLogReadState[static_cast<std::size_t>(log)];
        if (!s.SettingsWritten)
            continue;
        s.SettingsWritten = false;
        if (ShowsLog(PageOnShow(), log) && QuorvaKDataLogSettingError(status, log + 1))
            Prompts::Message(PromptIcon::Prompt, QString::fromLatin1(PromptCaption),
                LogText(DataLogRecordSizeWrongText, log), PromptButtons::Ok);
    }
}

bool TFormQuorvaKForm::DataLogCommandGivenUp(const QString& command)
{
    if (!IsQuorvaKDataLogReadRequest(command))
        return false;
    const int log = DataLogRead.CurrentLog;
    if (log < 0 || log >= QuorvaKDataLogCount)
        return true;
    TQuorvaKDataLogReadState& s = DataLogReadState[static_cast<std::size_t>(log)];
    if (!s.Reading || s.StopRequested)
        return true;
    // Only an info reply asks for the next window: without it the read would never end.
    s.Reading = false;
    s.StopRequested = true;
    s.ContinuePending = false;
    CommandQueue.removeIf([](const QString& request) { return IsQuorvaKDataLogReadRequest(request); });
    if (DataLogReadGivenUp)
        DataLogReadGivenUp();
    return true;
}

void TFormQuorvaKForm::WriteCustomReadSettings()
{
    TQuorvaKCustomReadWords words;
    try {
        words = ConvertQuorvaKCustomReadSettings(CustomReadSettings, CustomReadItems);
    } catch (const EQuorvaKFieldError& error) {
        ShowFieldError(error);
        return;
    }
    if (words.ItemBytes != words.BytesUsed) {
        RefuseStep();
        Prompts::Message(PromptIcon::Prompt, QString::fromLatin1(PromptCaption),
            QString::fromLatin1(CustomReadBytesWrongText), PromptButtons::Ok);
        return;
    }
    TSendAllRun::Queue(*this, QuorvaKCustomReadRequests(words));
}
