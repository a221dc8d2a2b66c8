#include "frmQuorvaKForm.h"

#include "Clock.h"
#include "FormatSettings.h"
#include "MainWindowLink.h"
#include "cstQuorvaK.h"

namespace {

std::span<const std::uint16_t> WordSpan(const QList<std::uint16_t>& values)
{
    return { values.constData(), static_cast<std::size_t>(values.size()) };
}

// Sizes of the monitoring value buffers of one cycle.
void SizeMonitoringValues(TMonitoringValues& v)
{
    v.RealTime = QList<double>(32, 0.0);
    v.Demand = QList<double>(6, 0.0);
    v.Energy = QList<double>(24, 0.0);
    v.TouEnergy = QList<double>(25, 0.0);
    v.PulseInput = QList<double>(28, 0.0);
    v.DiCounters = QList<double>(28, 0.0);
    v.DiCounterFlags = QList<bool>(28, true);
    v.DiStates = QList<bool>(28, false);
    v.AnalogInputs = QList<double>(4, 0.0);
    v.Thd = QList<double>(29, 0.0);
    v.VoltageHarmonics = QList<double>(90, 0.0);
    v.CurrentHarmonics = QList<double>(90, 0.0);
    v.VoltageHarmonics32 = QList<double>(96, 0.0);
    v.CurrentHarmonics32 = QList<double>(96, 0.0);
    v.PhaseAngles = QList<double>(6, 0.0);
}

} // namespace

TFormQuorvaKForm::TFormQuorvaKForm(QObject* parent, int modelIndex, TDeviceWindowClass windowClass)
    : TFormDeviceLogic(parent, modelIndex, std::move(windowClass))
{
    SetCaption(QString::fromLatin1(cstQuorvaK::SeriesCaption));
}

TFormQuorvaKForm::~TFormQuorvaKForm()
{
    // The device window reads the family's fields while it goes, so it goes first.
    FreeDeviceWindow();
}

void TFormQuorvaKForm::FormCreate()
{
    TFormDeviceLogic::FormCreate();
    PtRatio = 1.0;
    CtRatio = 1.0;
    NeutralCtRatio = 1.0;
    MonitoringTemplateName = QString::fromLatin1(cstQuorvaK::MonitoringTemplateName);
    SizeMonitoringValues(MonitoringValues);
    PulseInputColumns = QList<TPulseInputColumn>(28);
    AnalogInputColumns = QList<TAnalogInputColumn>(4);
    for (TQuorvaKPulseInput& input : PulseInputSettings)
        input.Ratio = 1.0;
    for (TQuorvaKAnalogInput& input : AnalogInputSettings) {
        input.Ratio = 1.0;
        input.Offset = 0.0;
    }
}

TQuorvaKPollState TFormQuorvaKForm::PollState() const
{
    TQuorvaKPollState state;
    state.Firmware = FirmwareVersion;
    state.ModelIndex = ModelIndex;
    state.NetworkConnection = OnNetworkConnection();
    state.FastSamplingPeriod = FastSamplingPeriod;
    return state;
}

// ---- requests ----

QString TFormQuorvaKForm::ClockWriteRequest(const QDateTime& now) const
{
    return QuorvaKClockWrite(now, FirmwareVersion, ModelIndex);
}

TCyclicPollKey TFormQuorvaKForm::CyclicPollKey(int page) const
{
    // Every part of PollState() is in the key: the base holds the firmware, model and connection,
    // and High-Speed Metering reads the 20 ms block or the 100 ms one.
    TCyclicPollKey key = TFormDeviceLogic::CyclicPollKey(page);
    key.Extra = FastSamplingPeriod;
    return key;
}

QStringList TFormQuorvaKForm::BuildCyclicSequence(int page) const
{
    return QuorvaKCyclicSequence(page, PollState());
}

QString TFormQuorvaKForm::TakeCyclicStep(const QStringList& sequence, int& step, int page) const
{
    Q_UNUSED(page);
    return QuorvaKTakeCyclic(sequence, step);
}

TDeviceExchange::TFieldBits TFormQuorvaKForm::FieldBitsOf(std::uint16_t reg) const
{
    for (int log = 0; log < QuorvaKDataLogCount; ++log) {
        if (reg != QuorvaKDataLogItemsRegister(log))
            continue;
        // The page listed the items by the count the meter's header held when they were read. The
        // header goes out first: the image holds its written count by now, and a count other than
        // the listed one is a list the user changed, written as the builder made it.
        const auto header = MeterImage().constFind(QuorvaKDataLogHeaderRegister(log));
        const int listed = static_cast<int>(DataLogListedRegisters[static_cast<std::size_t>(log)].size());
        if (header == MeterImage().cend() || *header >> 8 != listed)
            return {};
        return QuorvaKDataLogItemsShown(log, listed);
    }
    if (reg == QuorvaKDataLogHeaderRegister(3))
        return QuorvaKDataLog4HeaderShown();
    return FieldBitsIn(QuorvaKSettingsFieldBits(FirmwareVersion), reg);
}

bool TFormQuorvaKForm::QueuePageReads()
{
    if (!TFormDeviceLogic::QueuePageReads())
        return false;
    CommandQueue += QuorvaKPageReads(PageOnShow(), PollState());
    return true;
}

QStringList TFormQuorvaKForm::IdentificationReads() const
{
    return { QString::fromLatin1(QuorvaKIdentificationRead) };
}

void TFormQuorvaKForm::ResetRequestQueues()
{
    for (TQuorvaKDataLogReadState& log : DataLogReadState)
        log.StopRequested = true;
    EventReadStop = false;
    EventReadCount = 0;
    TFormDeviceLogic::ResetRequestQueues();
}

void TFormQuorvaKForm::CommandGivenUp(const QString& command)
{
    if (EndGivenUpWaveformRead(command))
        return;
    // A window of a running event read that the meter never answered ends the read; waiting for
    // it would leave the page reading until Stop.
    if (DataLogCommandGivenUp(command))
        return;
    const QString body = command.mid(2);
    const bool eventWindow = body.startsWith(QLatin1String(",10,8C,FE,00,02,04"), Qt::CaseInsensitive)
        || body.compare(QLatin1String(",03,8C,FD,00,53"), Qt::CaseInsensitive) == 0;
    if (!eventWindow || EventReadCount <= 0)
        return;
    EventReadCount = 0;
    EventReadStop = false;
    if (EventReadGivenUp)
        EventReadGivenUp();
}

bool TFormQuorvaKForm::EndGivenUpWaveformRead(const QString& command)
{
    // A G1 capture is read by one request list: once a part of it is given up, the samples can
    // never be complete, and the page would wait with "Retrieve Waveform" disabled.
    TQuorvaKWaveformLogState& wave = WaveformLogState;
    if (wave.WindowsLeft <= 0 || QuorvaKWaveGeneration(FirmwareVersion) != TQuorvaKWaveGeneration::G1
        || !IsQuorvaKWaveG1Request(command))
        return false;
    wave.WindowsLeft = 0;
    wave.SampleText.clear();
    CommandQueue.removeIf([](const QString& request) { return IsQuorvaKWaveG1SampleRead(request); });
    if (WaveformReadGivenUp)
        WaveformReadGivenUp();
    return true;
}

// ---- replies ----

void TFormQuorvaKForm::InputStatusReceived(std::uint16_t startAddr, const QList<bool>& values)
{
    StoreQuorvaKDiStates(*this, ReplyCycleOf(*this), values);
    TFormDeviceLogic::InputStatusReceived(startAddr, values);
}

void TFormQuorvaKForm::RegistersReceived(std::uint16_t startAddr, const QList<std::uint16_t>& values)
{
    DataLogStatusReceived(startAddr, values);
    TQuorvaKReply reply(startAddr, WordSpan(values), *this, FirmwareVersion, OnNetworkConnection());
    reply.Cycle = ReplyCycleOf(*this);
    const TReplyDispatchResult result = DispatchQuorvaKReply(reply);
    if (result.Outcome == TReplyOutcome::DecodeFailed)
        CountReplyFailure();
    else if (result.Outcome == TReplyOutcome::Decoded)
        ApplyReply(reply);
    // The device window shows every reply, also one that could not be decoded.
    TFormDeviceLogic::RegistersReceived(startAddr, values);
}

void TFormQuorvaKForm::ApplyReply(const TQuorvaKReply& reply)
{
    if (reply.DevicePassword)
        DevicePassword = *reply.DevicePassword;
    if (reply.Identification)
        ApplyIdentification(*reply.Identification);
    if (reply.ColumnNamesChanged)
        ApplyColumnNames();
    if (reply.CounterFlagsChanged) {
        // Inputs in "State" mode log an empty counter column.
        const std::array<int, 28> types = IOModuleSettings.DiTypesInInputOrder();
        MonitoringValues.DiCounterFlags = QList<bool>(28, false);
        for (int k = 0; k < 28; ++k)
            MonitoringValues.DiCounterFlags[k] = types[static_cast<std::size_t>(k)] != 0;
    }
}

void TFormQuorvaKForm::ApplyIdentification(const TQuorvaKIdentification& id)
{
    // The first identification always counts as a change: the window is rebuilt once the
    // firmware is known.
    if (id.Text.left(4) != IdentificationText.left(4) || id.Text.mid(8, 4) != IdentificationText.mid(8, 4))
        ModelChangePending = true;
    IdentificationText = id.Text;
    IdentText = id.Text;
    FirmwareVersion = id.RawFirmware;
    DetectedModelIndex = id.DetectedModel;

    if (!NoteDeviceType(id.DetectedModel != -1, QuorvaKUnknownDeviceText(id.Text))) {
        // Asked again until a meter of the family answers.
        PriorityQueue += QString::fromLatin1(QuorvaKIdentificationRead);
        return;
    }
    FirmwareVersion = id.Firmware;
    NetModule2UpdateAllowed = QuorvaKNetModule2UpdateAllowed(FirmwareVersion, OnNetworkConnection());
    SecondPortPresent = QuorvaKSecondPortPresent(FirmwareVersion);
    if (!FirmwareFrom(FirmwareVersion, "3.01")) {
        CurrentInputType = 0;
        HardwareVariant = 0;
    }
    PriorityQueue += QuorvaKIdentificationFollowUps(FirmwareVersion);
}

void TFormQuorvaKForm::ApplyColumnNames()
{
    const std::array<QString, 28> pulse = QuorvaKPulseColumnNames(*this);
    for (int k = 0; k < PulseInputColumns.size() && k < 28; ++k)
        PulseInputColumns[k].Name = pulse[static_cast<std::size_t>(k)];
    const std::array<QString, 4> analog = QuorvaKAnalogColumnNames(*this);
    for (int k = 0; k < AnalogInputColumns.size() && k < 4; ++k)
        AnalogInputColumns[k].Name = analog[static_cast<std::size_t>(k)];
}

void TFormQuorvaKForm::RebuildInputColumns()
{
    // The column texts are the program's own: "." whatever the regional settings.
    const FormatSettings neutral;
    PulseInputColumns = QList<TPulseInputColumn>(28);
    for (std::size_t k = 0; k < PulseInputSettings.size(); ++k) {
        const TQuorvaKPulseInput& in = PulseInputSettings[k];
        PulseInputColumns[static_cast<qsizetype>(k)] = { {}, in.Category, neutral.FloatToStr(in.Ratio), in.Unit };
    }
    AnalogInputColumns = QList<TAnalogInputColumn>(4);
    for (std::size_t k = 0; k < AnalogInputSettings.size(); ++k) {
        const TQuorvaKAnalogInput& in = AnalogInputSettings[k];
        AnalogInputColumns[static_cast<qsizetype>(k)]
            = { {}, in.Category, neutral.FloatToStr(in.Ratio), in.Unit, neutral.FloatToStr(in.Offset) };
    }
    ApplyColumnNames();
}

void TFormQuorvaKForm::WriteAcknowledged(std::uint16_t startAddr, std::uint16_t dataCount)
{
    switch (QuorvaKWriteAckAction(startAddr, dataCount)) {
    case TQuorvaKWriteAck::AddressChanged:
        // The address travels with the write itself: a later write queued behind it, or a build
        // that was refused, cannot move the device anywhere else.
        DeviceAddress = QuorvaKAddressAfterWrite(LastCommand, DeviceAddress);
        // The meter needs the time to apply its new communication settings.
        Clock::Current().Sleep(2000);
        CaptionRefreshPending = true;
        break;
    case TQuorvaKWriteAck::HolidayPrepared:
        Clock::Current().Sleep(2000);
        break;
    case TQuorvaKWriteAck::WaveformCleared:
        WaveformLogState.NewestRecord = -1;
        CommandQueue.clear();
        break;
    case TQuorvaKWriteAck::EventLogCleared:
        NewestEventRecord = -1;
        CommandQueue.clear();
        break;
    case TQuorvaKWriteAck::None:
        break;
    }
    TFormDeviceLogic::WriteAcknowledged(startAddr, dataCount);
}
