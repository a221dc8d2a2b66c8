/*
 * Gives runtime tests a meter whose traffic is scripted and whose effects can be read back as
 * plain lists. The meter puts its fixed reads into the queue and then hands over to the base
 * class. Replies that reach its window end up as text in Calls, with value lists cut down to their
 * size.
 */
#include "TestMeter.h"

void TRecordingMainWindow::customEvent(QEvent* event)
{
    // The message is copied because Qt deletes a posted event once it has been delivered.
    if (const TMessage* message = Messages::FromEvent(event))
        Received.push_back(*message);
}

void TTestWindowRecorder::HandleExceptionReply(std::uint8_t funcCode, int exceptionCode)
{
    Calls << QStringLiteral("Exception %1 %2").arg(funcCode).arg(exceptionCode);
}

void TTestWindowRecorder::HandleCoilStatus(std::uint16_t startAddr, const QList<bool>& values)
{
    Calls << QStringLiteral("Coils %1 %2").arg(startAddr).arg(values.size());
}

void TTestWindowRecorder::HandleInputStatus(std::uint16_t startAddr, const QList<bool>& values)
{
    Calls << QStringLiteral("Inputs %1 %2").arg(startAddr).arg(values.size());
}

void TTestWindowRecorder::HandleRegisterReply(std::uint16_t startAddr, const QList<std::uint16_t>& values)
{
    Calls << QStringLiteral("Registers %1 %2").arg(startAddr).arg(values.size());
}

void TTestWindowRecorder::HandleWriteReply(std::uint16_t startAddr, std::uint16_t dataCount)
{
    Calls << QStringLiteral("Write %1 %2").arg(startAddr).arg(dataCount);
}

TTestMeter::TTestMeter(int modelIndex, TDeviceWindowClass windowClass)
    : TFormDeviceLogic(nullptr, modelIndex, std::move(windowClass))
{
    SetCaption(QStringLiteral("(Test Series)"));
    // The meter has told who it is, unless a test says otherwise.
    IdentificationText = QStringLiteral("TEST");
}

TTestMeter::TTestMeter(int modelIndex, bool withWindow)
    : TTestMeter(modelIndex,
        withWindow ? TDeviceWindowClass([](TFormDeviceLogic&) { return std::make_unique<TTestWindowRecorder>(); })
                   : TDeviceWindowClass())
{
}

bool TTestMeter::ImportSettingsFile(const QString& fileName)
{
    // Noted before the base class runs, so an import that fails is listed too.
    ImportedFiles.append(fileName);
    return TFormDeviceLogic::ImportSettingsFile(fileName);
}

void TTestMeter::NextCyclicCommand(QString& command)
{
    // A page without an entry yields an empty list, which clears the command and leaves CyclicStep
    // alone. With three reads, steps 0, 1, 2, 3 pick reads 0, 1, 2, 0.
    const QStringList reads = CyclicReads.value(CyclicPageIndex);
    if (reads.isEmpty()) {
        command.clear();
        return;
    }
    command = reads.at(CyclicStep % reads.size());
    ++CyclicStep;
}

bool TTestMeter::QueueIdentifyAndPageReads()
{
    PriorityQueue.append(IdentificationRead);
    return TFormDeviceLogic::QueueIdentifyAndPageReads();
}

bool TTestMeter::StartMonitoringCycle()
{
    // Leaves before anything is queued, so a refused cycle adds no logging reads.
    if (WrongType)
        return false;
    PriorityQueue.append(LoggingReads);
    return TFormDeviceLogic::StartMonitoringCycle();
}
