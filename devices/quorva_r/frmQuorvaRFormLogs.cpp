// Retrieval of the meter's trending and waveform logs through the command queue. The state lives
// in the form, so a retrieval goes on while its page is freed; its page shows the result when it is
// on show at the end.
#include "frmQuorvaRForm.h"

#include "Prompts.h"
#include "glbMain.h"
#include "glbQuorvaRLogs.h"

using namespace QuorvaR;

void TFormQuorvaRForm::StartTrendRetrieval()
{
    TrendText.clear();
    // The pointer read counts until it has planned the blocks, so that its loss ends the retrieval.
    TrendPendingReads = 1;
    CommandQueue.append(QString::fromLatin1(TrendPointerRead));
}

bool TFormQuorvaRForm::StartWaveRetrieval(int record)
{
    const QStringList plan = WaveReadPlan(record);
    if (plan.isEmpty())
        return false;
    WaveRecordIndex = record;
    WaveText.clear();
    WavePendingReads = static_cast<int>(plan.size());
    CommandQueue.append(plan);
    return true;
}

void TFormQuorvaRForm::TakeLogRetrievalReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    if (start == TrendPointerRegister && words.size() == 1) {
        // Only the pointer read of a retrieval plans blocks.
        if (TrendPendingReads <= 0)
            return;
        const int pointer = words[0] == 0 ? TrendRecordCount : words[0];
        TrendPendingReads = 0;
        if (pointer > TrendRecordCount) {
            // Outside the ring: no plan can cover it.
            TrendPendingReads = 1;
            CommandQueue.removeAll(QString::fromLatin1(TrendPointerRead));
            return;
        }
        TrendPointer = pointer;
        const QStringList plan = TrendReadPlan(pointer);
        CommandQueue.append(QString::fromLatin1(TrendTimeRead));
        CommandQueue.append(plan);
        TrendPendingReads = static_cast<int>(plan.size());
        return;
    }
    if (start == TrendTimeRegister && words.size() == 6) {
        TrendNewestTime = ParseDateTimeText(DateTimeText(words[0], words[1], words[2], words[3], words[4], words[5]));
        return;
    }
    if (start > TrendTimeRegister && start < TrendRingEnd) {
        // A block while no retrieval waits for one is not part of any.
        if (TrendPendingReads <= 0)
            return;
        TrendText.prepend(TrendBlockText(words, PtRatio, CtRatio));
        if (--TrendPendingReads == 0)
            FinishTrendRetrieval();
        return;
    }
    if (start > WaveStart && start < 0x2971 && words.size() == WaveBlockSize) {
        if (WavePendingReads <= 0)
            return;
        WaveText += WaveBlockText(start, words, PtRatio, CtRatio);
        if (--WavePendingReads == 0)
            FinishWaveRetrieval();
    }
}

void TFormQuorvaRForm::FinishTrendRetrieval()
{
    TrendText.remove(0, 1);
    TQuorvaRWindowHooks* window = WindowHooks();
    if (!window || !window->LogRetrieved(TRetrievedLog::Trend))
        TrendText.clear();
}

void TFormQuorvaRForm::FinishWaveRetrieval()
{
    WaveText.remove(0, 1);
    TQuorvaRWindowHooks* window = WindowHooks();
    if (!window || !window->LogRetrieved(TRetrievedLog::Wave))
        WaveText.clear();
}

void TFormQuorvaRForm::CheckLogRetrievalFailure()
{
    if (!CommandQueue.isEmpty())
        return;
    if (TrendPendingReads > 0) {
        TrendPendingReads = 0;
        Prompts::Message(PromptIcon::Error, QStringLiteral("Error"), QStringLiteral("Failed to retrieve Trending Log"));
        if (TQuorvaRWindowHooks* window = WindowHooks())
            window->LogRetrievalFailed(TRetrievedLog::Trend);
    }
    if (WavePendingReads > 0) {
        WavePendingReads = 0;
        Prompts::Message(PromptIcon::Error, QStringLiteral("Error"), QStringLiteral("Failed to retrieve Waveform Log"));
        if (TQuorvaRWindowHooks* window = WindowHooks())
            window->LogRetrievalFailed(TRetrievedLog::Wave);
    }
}
