/*
 * Holds the logic side of one meter: it queues the reads for the page on show, decodes replies
 * into its own fields and reacts to acknowledged writes. Decoders reached through the reply table
 * write most fields directly, but a password or an identification comes back in the reply object
 * and is applied afterwards. A recognised identification queues the general block, which brings
 * the ratios; an unrecognised one is asked for again. Logging queues its own reads and fills the
 * monitoring arrays.
 */
#include "frmQuorvaForm.h"

#include "Clock.h"
#include "MainWindowLink.h"
#include "cstQuorva.h"
#include "glbQuorvaReads.h"
#include "glbQuorvaWrites.h"

#include <exception>

using namespace Quorva;

TFormQuorvaForm::TFormQuorvaForm(QObject* parent, int modelIndex, TDeviceWindowClass windowClass)
    : TFormDeviceLogic(parent, modelIndex, std::move(windowClass))
{
    SetCaption(QString::fromLatin1(cstQuorva::SeriesCaption));
}

TFormQuorvaForm::~TFormQuorvaForm()
{
    // The device window reads the family's fields while it goes, so it goes first.
    FreeDeviceWindow();
}

void TFormQuorvaForm::FormCreate()
{
    TFormDeviceLogic::FormCreate();
    // Neutral ratios, kept until a general block brings ones that can be computed.
    PtRatio = 1.0;
    CtRatio = 1.0;
    MonitoringTemplateName = QString::fromLatin1(cstQuorva::MonitoringTemplateName);
    // The log decoders skip slots beyond an array's size, so these sizes must cover their tables:
    // Thd has slots 0 to 28, and each spectrum takes 3 phases of 30 harmonics, 90 in all.
    MonitoringValues.RealTime = QList<double>(32, 0.0);
    MonitoringValues.Demand = QList<double>(3, 0.0);
    MonitoringValues.Energy = QList<double>(8, 0.0);
    MonitoringValues.Thd = QList<double>(29, 0.0);
    MonitoringValues.VoltageHarmonics = QList<double>(90, 0.0);
    MonitoringValues.CurrentHarmonics = QList<double>(90, 0.0);
}

// ---- requests ----

QString TFormQuorvaForm::ClockWriteRequest(const QDateTime& now) const
{
    return ClockWrite(now);
}

QStringList TFormQuorvaForm::BuildCyclicSequence(int page) const
{
    return CyclicSequence(page);
}

QString TFormQuorvaForm::TakeCyclicStep(const QStringList& sequence, int& step, int page) const
{
    Q_UNUSED(page);
    return TakeCyclic(sequence, step);
}

TDeviceExchange::TFieldBits TFormQuorvaForm::FieldBitsOf(std::uint16_t reg) const
{
    return FieldBitsIn(Quorva::SettingsFieldBits(), reg);
}

bool TFormQuorvaForm::QueuePageReads()
{
    if (!TFormDeviceLogic::QueuePageReads())
        return false;
    CommandQueue += PageReads(PageOnShow());
    return true;
}

QStringList TFormQuorvaForm::IdentificationReads() const
{
    return { QString::fromLatin1(IdentificationRead) };
}

// ---- replies ----

void TFormQuorvaForm::RegistersReceived(std::uint16_t startAddr, const QList<std::uint16_t>& values)
{
    DecodeThenShowRegisters(startAddr, values, [&] { Decode(startAddr, values); });
}

void TFormQuorvaForm::Decode(std::uint16_t startAddr, const QList<std::uint16_t>& values)
{
    TReply reply { *this, values, OnNetworkConnection(), ReplyCycleOf(*this) };
    const TReplyDispatchResult result = DispatchReply(ReplyTable(), reply, startAddr, static_cast<int>(values.size()));
    // Set only when the block just decoded carried a password; the same holds for the
    // identification below.
    if (reply.DevicePassword)
        DevicePassword = *reply.DevicePassword;
    if (reply.Identification)
        ApplyIdentification(*reply.Identification);
    // Rethrown last, so that whatever the decoder did deliver has been applied first.
    if (result.Failure)
        std::rethrow_exception(result.Failure);
}

void TFormQuorvaForm::ApplyIdentification(const TIdentification& id)
{
    // The first identification always counts as a change (the stored text is empty).
    if (id.Text.mid(4, 4) != IdentificationText.mid(4, 4) || id.Text.left(4) != IdentificationText.left(4))
        ModelChangePending = true;
    // Stored after the comparison above, which needs the previous text.
    IdentificationText = id.Text;
    FirmwareVersion = id.Firmware;
    DetectedModelIndex = id.DetectedModel;
    CtSecondary = id.CtSecondary;

    if (NoteDeviceType(id.DetectedModel >= 0,
            QString::fromLatin1(cstQuorva::UnknownDeviceType).replace(QLatin1String("%s"), PrintableCode(id.Text)))) {
        // CtSecondary has just been set and the CT ratio is computed from it, so the general block
        // is read after the identification.
        PriorityQueue += QString::fromLatin1(GeneralBlockRead);
        return;
    }
    // Asked again until a meter of the family answers.
    PriorityQueue += QString::fromLatin1(IdentificationRead);
}

void TFormQuorvaForm::WriteAcknowledged(std::uint16_t startAddr, std::uint16_t dataCount)
{
    // The pending address comes from the callback queued with the General writes. It is adopted
    // only on this acknowledgement; 0 or 248, for example, would leave the old address in use.
    if (startAddr == 0x0100) {
        // Only a real slave address: a pending address never set must not make the device unreachable.
        if (PendingDeviceAddress >= 1 && PendingDeviceAddress <= 247)
            DeviceAddress = PendingDeviceAddress;
        // The meter needs the time to take its new communication settings.
        Clock::Current().Sleep(2000);
        CaptionRefreshPending = true;
    }
    TFormDeviceLogic::WriteAcknowledged(startAddr, dataCount);
}

// ---- logging ----

bool TFormQuorvaForm::OnlyLogThd() const
{
    const TMainWindowLink* main = TMainWindowLink::Current();
    return main && main->OnlyLogTHD();
}

bool TFormQuorvaForm::StartMonitoringCycle()
{
    if (WrongDeviceType)
        return false;
    const QStringList reads = MonitoringReads(LogItems, OnlyLogThd());
    if (reads.isEmpty())
        return false;
    PriorityQueue += reads;
    // THD values come from up to three blocks. Clearing them keeps a value of an earlier cycle
    // from being logged again when its block is not read.
    MonitoringValues.Thd.fill(0.0);
    return TFormDeviceLogic::StartMonitoringCycle();
}

int TFormQuorvaForm::MonitoringCommandCount()
{
    // Must ask for the reads with the same arguments as StartMonitoringCycle, or the count would
    // differ from what is queued.
    return static_cast<int>(MonitoringReads(LogItems, OnlyLogThd()).size());
}
