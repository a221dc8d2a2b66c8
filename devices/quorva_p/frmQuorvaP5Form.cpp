/*
 * Turns the model and firmware of one meter into read requests, and turns the replies into the
 * fields the pages show. Identification drives the rest: its reply stores the firmware and
 * detected model, sizes the monitoring buffers for the register map in use and queues the first
 * reads. A monitoring cycle queues its reads and blanks the buffers, which the reply handlers then
 * fill, setting flags that tell when a group is complete. Several overrides do the family's part
 * around a call to the base class, and the place of that call matters.
 */
#include "frmQuorvaP5Form.h"

#include "Clock.h"
#include "FormatSettings.h"
#include "cstQuorvaP.h"

#include <exception>
#include <limits>

namespace {

// The span only views the list's words and copies nothing, so the list must outlive it.
// RegistersReceived meets this by using the span only while its own argument is alive.
std::span<const std::uint16_t> WordSpan(const QList<std::uint16_t>& values)
{
    return { values.constData(), static_cast<std::size_t>(values.size()) };
}

} // namespace

TFormQuorvaP5Form::TFormQuorvaP5Form(QObject* parent, int modelIndex, TDeviceWindowClass windowClass)
    : TFormDeviceLogic(parent, modelIndex, std::move(windowClass))
{
    SetCaption(QString::fromLatin1(cstQuorvaP::SeriesCaption));
}

TFormQuorvaP5Form::~TFormQuorvaP5Form()
{
    // The device window reads the family's fields while it goes, so it goes first.
    FreeDeviceWindow();
}

void TFormQuorvaP5Form::FormCreate()
{
    TFormDeviceLogic::FormCreate();
    PtRatio = 1.0;
    CtRatio = 1.0;
    NeutralCtRatio = 1.0;
    // The firmware is not identified yet, so the buffers start in the smaller layout;
    // ApplyIdentification sizes them again once it is known.
    SizeMonitoringArrays(false);
    // Pulse inputs and DI counters keep their sizes whatever the firmware.
    MonitoringValues.PulseInput = QList<double>(4, 0.0);
    MonitoringValues.DiCounters = QList<double>(4, 0.0);
    MonitoringValues.DiCounterFlags = QList<bool>(4, true);
    MonitoringValues.DiStates = QList<bool>(4, false);
    PulseInputColumns = QList<TPulseInputColumn>(4);
    PulseInputSettings.Ratio = { 1.0, 1.0, 1.0, 1.0 };
}

// Replaces each list it names with zeros, so values held there are lost. The 32-order lists and
// the phase angles are empty on the first map, and code indexing them must check the size. Energy,
// for example, has 20 slots on the first map and 42 on the second.
void TFormQuorvaP5Form::SizeMonitoringArrays(bool secondMap)
{
    MonitoringTemplateName
        = QString::fromLatin1(secondMap ? cstQuorvaP::MonitoringTemplateName9 : cstQuorvaP::MonitoringTemplateName);
    TMonitoringValues& v = MonitoringValues;
    v.RealTime = QList<double>(secondMap ? 33 : 29, 0.0);
    v.Demand = QList<double>(secondMap ? 14 : 6, 0.0);
    v.Energy = QList<double>(secondMap ? 42 : 20, 0.0);
    v.TouEnergy = QList<double>(secondMap ? 60 : 25, 0.0);
    v.Thd = QList<double>(secondMap ? 33 : 6, 0.0);
    v.VoltageHarmonics = QList<double>(90, 0.0);
    v.CurrentHarmonics = QList<double>(secondMap ? 120 : 90, 0.0);
    v.VoltageHarmonics32 = QList<double>(secondMap ? 96 : 0, 0.0);
    v.CurrentHarmonics32 = QList<double>(secondMap ? 128 : 0, 0.0);
    v.PhaseAngles = QList<double>(secondMap ? 6 : 0, 0.0);
}

void TFormQuorvaP5Form::ApplyPulseInputColumns()
{
    PulseInputColumns.resize(4);
    for (int k = 0; k < 4; ++k) {
        const auto n = static_cast<std::size_t>(k);
        TPulseInputColumn& column = PulseInputColumns[k];
        // Type 0 blanks the name only; category, ratio and unit are copied for every input.
        column.Name = OutputSettings.DIType(k) != 0 ? PulseInputSettings.Name[n] : QString();
        column.Category = PulseInputSettings.Category[n];
        column.Ratio = FloatToStr(PulseInputSettings.Ratio[n]);
        column.Unit = PulseInputSettings.Unit[n];
    }
}

// A snapshot taken anew for each request, so a changed firmware counts from the next call. It
// carries ModelIndex, the model the form works as, not DetectedModelIndex.
TQuorvaPPollState TFormQuorvaP5Form::PollState() const
{
    TQuorvaPPollState state;
    state.Firmware = FirmwareVersion;
    state.ModelIndex = ModelIndex;
    state.NetworkConnection = OnNetworkConnection();
    return state;
}

TQuorvaPFormatInputs TFormQuorvaP5Form::FormatInputs() const
{
    return { PtRatio, CtRatio, NeutralCtRatio, FirmwareVersion };
}

// ---- requests ----

QString TFormQuorvaP5Form::ClockWriteRequest(const QDateTime& now) const
{
    return QuorvaPClockWrite(now, FirmwareVersion, ModelIndex);
}

QStringList TFormQuorvaP5Form::BuildCyclicSequence(int page) const
{
    return QuorvaPCyclicSequence(page, PollState());
}

QString TFormQuorvaP5Form::TakeCyclicStep(const QStringList& sequence, int& step, int page) const
{
    return QuorvaPTakeCyclic(sequence, step, page, PollState());
}

TDeviceExchange::TFieldBits TFormQuorvaP5Form::FieldBitsOf(std::uint16_t reg) const
{
    return FieldBitsIn(QuorvaP::SettingsFieldBits(FirmwareVersion, ModelIndex), reg);
}

// The base decides first: when it declines, no family reads are queued either.
bool TFormQuorvaP5Form::QueuePageReads()
{
    if (!TFormDeviceLogic::QueuePageReads())
        return false;
    CommandQueue += QuorvaPPageReads(PageOnShow(), PollState());
    return true;
}

QStringList TFormQuorvaP5Form::IdentificationReads() const
{
    return { QString::fromLatin1(QuorvaPIdentificationRead) };
}

// Must run before LogItems is turned into reads, as both callers do; otherwise the item could
// still reflect an earlier choice or another meter.
void TFormQuorvaP5Form::DeriveSecondSpectrumItem()
{
    LogItems[liHarmonics32] = LogItems[liHarmonics] && QuorvaPSecondSpectrumBlock(FirmwareVersion, DetectedModelIndex);
}

// Returns false before touching buffers or flags when the device type is wrong or no logged item
// needs a read, so the last values stay.
bool TFormQuorvaP5Form::StartMonitoringCycle()
{
    DeriveSecondSpectrumItem();
    if (WrongDeviceType)
        return false;
    const QStringList reads = QuorvaPMonitoringReads(LogItems, FirmwareVersion, ModelIndex);
    if (reads.isEmpty())
        return false;
    PriorityQueue += reads;
    // Part flags left from an earlier cycle would let a group count as received after only some of
    // its replies.
    MonitoringPartFlags = {};
    // A slot that no reply of this cycle fills (a value the model does not have, a block that did
    // not come) is logged empty, never as a value of an earlier cycle.
    TMonitoringValues& v = MonitoringValues;
    // Filling keeps each list's size, so lists that are empty on the first map stay empty.
    // DiStates and DiCounterFlags hold booleans, which have no NaN, and keep their values.
    for (QList<double>* values :
        { &v.RealTime, &v.Demand, &v.Energy, &v.TouEnergy, &v.PulseInput, &v.DiCounters, &v.Thd, &v.VoltageHarmonics,
            &v.CurrentHarmonics, &v.VoltageHarmonics32, &v.CurrentHarmonics32, &v.PhaseAngles })
        values->fill(std::numeric_limits<double>::quiet_NaN());
    return TFormDeviceLogic::StartMonitoringCycle();
}

// Counts the same list StartMonitoringCycle queues, so both must go on using the same arguments.
int TFormQuorvaP5Form::MonitoringCommandCount()
{
    DeriveSecondSpectrumItem();
    return static_cast<int>(QuorvaPMonitoringReads(LogItems, FirmwareVersion, ModelIndex).size());
}

// ---- replies ----

void TFormQuorvaP5Form::InputStatusReceived(std::uint16_t startAddr, const QList<bool>& values)
{
    if (MonitoringGate(liCounter)) {
        // The three limits keep a short reply in range: with two values, only inputs 0 and 1
        // change.
        for (int k = 0; k < 4 && k < values.size() && k < MonitoringValues.DiStates.size(); ++k)
            MonitoringValues.DiStates[k] = values.at(k);
        // The counter group needs parts 5 and 6. This reply closes the group only if part 6 is
        // already in; otherwise the group stays open here.
        MonitoringPartFlags[5] = true;
        if (MonitoringPartFlags[6])
            CycleGroupReceived[lgCounter] = true;
    }
    TFormDeviceLogic::InputStatusReceived(startAddr, values);
}

void TFormQuorvaP5Form::RegistersReceived(std::uint16_t startAddr, const QList<std::uint16_t>& values)
{
    DecodeThenShowRegisters(startAddr, values, [&] {
        TQuorvaPReply reply { *this, WordSpan(values), FirmwareVersion, ModelIndex, OnNetworkConnection(),
            ReplyCycleOf(*this) };
        const TReplyDispatchResult result
            = DispatchReply(QuorvaPReplyTable(), reply, startAddr, static_cast<int>(values.size()));
        // Password and identification are applied before a failure is rethrown, so a decoding
        // error in one part of the reply does not discard them.
        if (reply.DevicePassword)
            DevicePassword = *reply.DevicePassword;
        if (reply.Identification)
            ApplyIdentification(*reply.Identification);
        if (result.Failure)
            std::rethrow_exception(result.Failure);
    });
}

// A change is judged by characters 0 to 3 and 8 to 11 of the text; a difference only in characters
// 4 to 7 does not mark the model as changed.
void TFormQuorvaP5Form::ApplyIdentification(const TQuorvaPIdentification& id)
{
    // The first identification always counts as a change: the window is rebuilt once the
    // firmware is known.
    if (id.Text.left(4) != IdentificationText.left(4) || id.Text.mid(8, 4) != IdentificationText.mid(8, 4))
        ModelChangePending = true;
    IdentificationText = id.Text;
    FirmwareVersion = id.Firmware;
    DetectedModelIndex = id.DetectedModel;

    // A detected model of -1 means an unknown device. The early return skips the resizing and the
    // first reads, but the text, firmware and -1 are already stored.
    if (!NoteDeviceType(id.DetectedModel != -1, QuorvaPUnknownDeviceText(id.Text))) {
        // Asked again until a meter of the family answers.
        PriorityQueue += QString::fromLatin1(QuorvaPIdentificationRead);
        return;
    }
    // Sizing zeroes the buffers, so a repeated identification of the same meter must not reach it.
    // Firmware below 3.01 gets the first map.
    if (ModelChangePending)
        SizeMonitoringArrays(FirmwareFrom(FirmwareVersion, "3.01"));
    // Clears a type that may remain from a meter with newer firmware, since the settings checks
    // and writes use this field.
    if (!FirmwareFrom(FirmwareVersion, "2.01"))
        CurrentInputType = 0;
    PriorityQueue += QuorvaPFirstReads(FirmwareVersion, id.DetectedModel);
}

void TFormQuorvaP5Form::WriteAcknowledged(std::uint16_t startAddr, std::uint16_t dataCount)
{
    if (startAddr == 0x0100 || startAddr == 0x03CD || startAddr == 0x1000) {
        // The address travels with the write that carries it: a General write moves the device to
        // the address in its own data; the password write, the second-port write and any write
        // queued behind an address change leave the device where it is.
        DeviceAddress = QuorvaP::AddressAfterWrite(LastCommand, DeviceAddress);
        // The meter needs the time to apply its new communication settings.
        Clock::Current().Sleep(2000);
        CaptionRefreshPending = true;
    }
    // Called last, so the base handles the acknowledgement with the new DeviceAddress in place
    // and, for the three blocks above, after the wait.
    TFormDeviceLogic::WriteAcknowledged(startAddr, dataCount);
}
