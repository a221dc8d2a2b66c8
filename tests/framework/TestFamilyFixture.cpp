#include "TestFamilyFixture.h"

#include "Messages.h"

void TTestMainWindow::customEvent(QEvent* event)
{
    if (const TMessage* message = Messages::FromEvent(event))
        Received.push_back(*message);
}

void TTestDeviceWindow::HandleExceptionReply(std::uint8_t funcCode, int exceptionCode)
{
    Calls << QStringLiteral("Exception %1 %2").arg(funcCode).arg(exceptionCode);
}

void TTestDeviceWindow::HandleCoilStatus(std::uint16_t startAddr, const QList<bool>& values)
{
    Calls << QStringLiteral("Coils %1 %2").arg(startAddr).arg(values.size());
}

void TTestDeviceWindow::HandleInputStatus(std::uint16_t startAddr, const QList<bool>& values)
{
    Calls << QStringLiteral("Inputs %1 %2").arg(startAddr).arg(values.size());
}

void TTestDeviceWindow::HandleRegisterReply(std::uint16_t startAddr, const QList<std::uint16_t>& values)
{
    Calls << QStringLiteral("Registers %1 %2").arg(startAddr).arg(values.size());
}

void TTestDeviceWindow::HandleWriteReply(std::uint16_t startAddr, std::uint16_t dataCount)
{
    Calls << QStringLiteral("Write %1 %2").arg(startAddr).arg(dataCount);
}

TTestFamily::TTestFamily(int modelIndex, bool withWindow)
    : TFormDeviceLogic(nullptr, modelIndex,
        withWindow
            ? TDeviceWindowClass([](TFormDeviceLogic& owner) { return std::make_unique<TTestDeviceWindow>(&owner); })
            : TDeviceWindowClass())
{
    setWindowTitle(QStringLiteral("(Test Series)"));
}

void TTestFamily::NextCyclicCommand(QString& command)
{
    const QStringList reads = CyclicReads.value(CyclicPageIndex);
    if (reads.isEmpty()) {
        command.clear();
        return;
    }
    command = reads.at(CyclicStep % reads.size());
    ++CyclicStep;
}

bool TTestFamily::QueueIdentifyAndPageReads()
{
    PriorityQueue.append(IdentificationRead);
    return TFormDeviceLogic::QueueIdentifyAndPageReads();
}

bool TTestFamily::StartMonitoringCycle()
{
    PriorityQueue.append(LoggingReads);
    return TFormDeviceLogic::StartMonitoringCycle();
}

std::unique_ptr<TTestFamily> MakeDevice(std::uint8_t address, bool withWindow)
{
    auto device = std::make_unique<TTestFamily>(0, withWindow);
    device->FormCreate();
    device->DeviceAddress = address;
    device->DeviceMemo = QStringLiteral("Meter");
    return device;
}

QString Exchange(TFormDeviceLogic& device, TOutcome outcome)
{
    QString command;
    if (!device.NextPriorityCommand(command))
        device.NextBackgroundCommand(command);
    if (command.isEmpty())
        outcome = TOutcome::NoExchange;
    switch (outcome) {
    case TOutcome::Registers:
        device.DeliverRegisters(0x1000, { 1, 2, 3 });
        break;
    case TOutcome::NoReply:
        device.CountResponseError(true);
        break;
    case TOutcome::Damaged:
        device.CountResponseError(false);
        break;
    case TOutcome::Exception:
        device.DeliverException(0x10, 2);
        break;
    case TOutcome::WriteEcho:
        device.DeliverOtherReply(static_cast<std::uint8_t>(command.section(',', 1, 1).toUInt(nullptr, 16)));
        break;
    case TOutcome::NotDelivered:
    case TOutcome::NoExchange:
        break;
    }
    device.ReplyFinished();
    return command;
}
