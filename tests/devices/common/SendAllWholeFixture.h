#pragma once

// Send All is whole or nothing, in every family: a run whose pages all build queues what the pages
// queue one by one, behind what the user had queued; one refused field on the last page queues
// nothing of the run and names the field. Each family brings a rig (SendAllWhole*Test.cpp): a meter
// whose settings pages were all read, so that every page builds; the pages one by one in the order
// Send All takes them (with the answers their own questions take); the answers to Send All's
// questions; a field of its last page spoilt, and the name the message gives it.

#include "FamilyFormFixture.h"
#include "FormatSettings.h"
#include "Prompts.h"
#include "frmDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

// Answers as scripted, and notes what the device had queued whenever it asked something.
class QueueWatchingPrompts : public ScriptedPrompts {
public:
    std::function<QStringList()> Queue;
    QList<QStringList> QueuedAtQuestion;
    // What happens while the question is open (the user at another window).
    std::function<void()> Meanwhile;

protected:
    PromptAnswer DoMessage(PromptIcon icon, const QString& caption, const QString& text, PromptButtons buttons,
        PromptAnswer defaultButton) override
    {
        Note();
        return ScriptedPrompts::DoMessage(icon, caption, text, buttons, defaultButton);
    }
    int DoShowModal(QDialog& dialog) override
    {
        Note();
        return ScriptedPrompts::DoShowModal(dialog);
    }

private:
    void Note()
    {
        if (Queue)
            QueuedAtQuestion += Queue();
        if (Meanwhile)
            std::exchange(Meanwhile, {})();
    }
};

template <class Rig> class SendAllWhole : public FamilyFormFixture<typename Rig::Form, typename Rig::Profile> {
    using Base = FamilyFormFixture<typename Rig::Form, typename Rig::Profile>;
    friend Rig;

protected:
    SendAllWhole()
        : Base(Rig::Options())
    {
    }
    void SetUp() override
    {
        Base::SetUp();
        // The one before goes first: each puts back the prompts it found.
        this->Asked.reset();
        auto watching = std::make_unique<QueueWatchingPrompts>();
        Watch = watching.get();
        Watch->Queue = [this] { return this->Form ? this->Form->CommandQueue : QStringList(); };
        this->Asked = std::move(watching);
    }
    QueueWatchingPrompts* Watch = nullptr;
    QString LastMessage() const
    {
        return this->Asked->Asked().isEmpty() ? QString() : this->Asked->Asked().last().Text;
    }
};

TYPED_TEST_SUITE_P(SendAllWhole);

TYPED_TEST_P(SendAllWhole, QueuesThePagesAsTheyComeOrNothingAtAll)
{
    FormatSettingsOverride neutral { FormatSettings() };
    TypeParam::Prepare(*this);
    auto& form = *this->Form;
    auto& asked = *this->Asked;
    ASSERT_EQ(form.ErrorCount, 0);

    // The pages one by one, as their Update Device buttons queue them.
    form.CommandQueue.clear();
    form.PriorityQueue.clear();
    TypeParam::PageByPage(*this);
    ASSERT_EQ(asked.Pending(), 0);
    const QStringList pages = form.CommandQueue;
    ASSERT_FALSE(pages.isEmpty());

    // Send All queues the same requests in the same order, behind what the user queued before.
    const QString userCommand = QStringLiteral("01,03,01,00,00,01");
    form.CommandQueue = { userCommand };
    asked.ClearAsked();
    TypeParam::Answer(*this);
    this->Watch->QueuedAtQuestion.clear();
    TDeviceFormRef::Of(&form).SendAllSettings();
    // Every question came while nothing of the run was queued.
    for (const QStringList& queued : std::as_const(this->Watch->QueuedAtQuestion))
        EXPECT_EQ(queued, QStringList { userCommand });
    EXPECT_EQ(asked.Pending(), 0);
    for (const AskedQuestion& q : asked.Asked())
        EXPECT_NE(q.Caption, "Error") << q.Text.toStdString();
    EXPECT_EQ(form.CommandQueue, QStringList { userCommand } + pages);
    // Every request the run queued carries its kind, whatever the family puts in its leading field:
    // a write is one (the meter given up drops it), and none is taken for a broadcast.
    int writes = 0;
    for (qsizetype i = 0; i < form.CommandQueue.size(); ++i) {
        const QString& request = form.CommandQueue[i];
        const TRequestKind kind = form.CommandQueue.KindAt(i);
        const bool write = QStringList { "05", "06", "0F", "10", "6A", "B0" }.contains(
            request.section(',', 1, 1).trimmed().toUpper());
        writes += write ? 1 : 0;
        EXPECT_NE(kind, TRequestKind::Broadcast) << request.toStdString();
        EXPECT_EQ(kind == TRequestKind::Write || kind == TRequestKind::Coil, write) << request.toStdString();
    }
    EXPECT_GT(writes, 0);

    // One field of the last page that cannot be written: its name is told, and nothing of the run
    // is queued; the user's command stays.
    const QString field = TypeParam::SpoilLast(*this);
    form.CommandQueue = { userCommand };
    asked.ClearAsked();
    if constexpr (requires { TypeParam::AnswerRefused(*this); }) {
        TypeParam::AnswerRefused(*this);
    } else {
        TypeParam::Answer(*this);
        asked.Answer(PromptAnswer::Ok);
    }
    this->Watch->QueuedAtQuestion.clear();
    TDeviceFormRef::Of(&form).SendAllSettings();
    EXPECT_EQ(form.CommandQueue, QStringList { userCommand });
    ASSERT_FALSE(this->Watch->QueuedAtQuestion.isEmpty());
    for (const QStringList& queued : std::as_const(this->Watch->QueuedAtQuestion))
        EXPECT_EQ(queued, QStringList { userCommand }) << "the refused page is told before anything is queued";
    ASSERT_FALSE(asked.Asked().isEmpty());
    EXPECT_EQ(asked.Asked().last().Caption, "Error");
    EXPECT_TRUE(this->LastMessage().contains(field)) << this->LastMessage().toStdString();
    if constexpr (requires { form.SendStepPath; }) {
        EXPECT_EQ(form.SendStepPath, TypeParam::LastPage);
    }
}

REGISTER_TYPED_TEST_SUITE_P(SendAllWhole, QueuesThePagesAsTheyComeOrNothingAtAll);
