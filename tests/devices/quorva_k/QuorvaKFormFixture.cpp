/*
 * Plays the connection's part for one form without real traffic. SetUp puts the clock, the model
 * change handler and the scripted prompts in place, and Create then builds the form around a test
 * window. Exchange takes one request from the form and answers it at once, and Drain repeats that
 * until both queues are empty.
 */
#include "QuorvaKFormFixture.h"

QList<int> QuorvaKFormFixture::ModelChanges;

namespace {

// What the device factory does when a meter identifies as another model: the window goes, the
// model of the family is taken, and the window is built again (not while the type is wrong).
void ApplyModel(TFormDeviceLogic& form, int detected)
{
    QuorvaKFormFixture::ModelChanges.append(detected);
    form.FreeDeviceWindow();
    // An unknown model code arrives as -1 and leaves the index as it was.
    if (detected >= 0)
        form.ModelIndex = detected;
    form.ModelChangePending = false;
    form.CreateDeviceWindowFrame();
}

} // namespace

void QuorvaKFormFixture::SetUp()
{
    TimeScope = std::make_unique<ClockScope>(Time);
    ModelChanges.clear();
    TFormDeviceLogic::SetModelChangeHandler(ApplyModel);
    Asked = std::make_unique<ScriptedPrompts>();
}

void QuorvaKFormFixture::TearDown()
{
    // The form goes first, while the handler, prompts and clock are still in place.
    Form.reset();
    TFormDeviceLogic::SetModelChangeHandler(nullptr);
    Asked.reset();
    TimeScope.reset();
}

void QuorvaKFormFixture::Create(int modelIndex, int page)
{
    Page = page;
    Form = std::make_unique<TFormQuorvaKForm>(nullptr, modelIndex, [this](TFormDeviceLogic&) {
        // Runs again at each rebuild, so a new window takes Page as it stands then.
        auto window = std::make_unique<TestWindow>(Page);
        CurrentWindow = window.get();
        return window;
    });
    Form->FormCreate();
    Form->DeviceAddress = 5;
    Form->DeviceMemo = QStringLiteral("Feeder");
    Form->SetConnection(&Connection);
    Form->SetCaption(Form->DeviceCaption(Form->Caption()));
}

QString QuorvaKFormFixture::Exchange()
{
    QString request;
    // A background request is asked for only when no priority command is waiting.
    if (!Form->NextPriorityCommand(request))
        Form->NextBackgroundCommand(request);
    if (request.isEmpty()) {
        Form->ReplyFinished();
        return request;
    }
    Sent += request;
    const QStringList f = request.split(',');
    const int function = f.at(1).toInt(nullptr, 16);
    // Two hex fields make one word: "10" and "3F" give 103F.
    const auto start = static_cast<std::uint16_t>((f.at(2) + f.at(3)).toInt(nullptr, 16));
    const int count = (f.at(4) + f.at(5)).toInt(nullptr, 16);
    switch (function) {
    case 0x01:
        Form->DeliverCoilStatus(start, QList<bool>(count, false));
        break;
    case 0x02:
        Form->DeliverInputStatus(start, QList<bool>(count, false));
        break;
    case 0x03:
        Form->DeliverRegisters(start, Meter.Block(start, count));
        break;
    case 0x10:
        Form->DeliverWriteAck(start, static_cast<std::uint16_t>(count));
        break;
    default:
        Form->DeliverOtherReply(static_cast<std::uint8_t>(function));
        break;
    }
    Form->ReplyFinished();
    return request;
}

QStringList QuorvaKFormFixture::Drain(int limit)
{
    QStringList sent;
    // The limit ends the loop for a form that queues a new request after each answer, as with an
    // unknown model.
    while (limit-- > 0 && (!Form->PriorityQueue.isEmpty() || !Form->CommandQueue.isEmpty()))
        sent += Exchange();
    return sent;
}

void QuorvaKFormFixture::Feed(std::uint16_t start, const QVector<std::uint16_t>& words)
{
    Form->DeliverRegisters(start, words);
}
