#pragma once

#include "frmDevicePage.h"
#include "glbQuorvaRFormat.h"
#include "glbQuorvaRLogs.h"

#include <QList>

#include <cstdint>
#include <vector>

class TFormQuorvaRForm;

// What an X-series page is built with: the window's page host and the logic form.
using TQuorvaRPageOwner = TPageOwner<TFormQuorvaRForm>;

// The base of every page frame of the X-series device window. A page is built with the window's
// PageHost as parent and the logic form it reads and tells, applies the text size in its
// constructor and keeps no state that must outlive it. The window calls the hooks below for the
// page on show; each does nothing unless the page has something to show.
//
// A page's register-reply cases are its own: ShowRegisterReply walks the page's table, so a new
// page adds its cases without touching the window's dispatcher or any other page.
class TFrameQuorvaRPage : public TFrameDevicePage {
    Q_OBJECT

public:
    explicit TFrameQuorvaRPage(const TQuorvaRPageOwner& owner);

    TFormQuorvaRForm& Form() const { return Logic; }
    // The word counts the family's reply table decodes the block at `start` with (TableCase).
    static std::vector<int> ReplyTableCounts(std::uint16_t start);
    QuorvaR::TQuorvaRRatios Ratios() const;

    virtual void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words);
    virtual void ShowCoilStatus(const QList<bool>& values) { Q_UNUSED(values); }
    virtual void ShowInputStatus(const QList<bool>& values) { Q_UNUSED(values); }
    // Command buttons and click labels follow the connection's polling state.
    virtual void UpdatePageEnabling(bool running) { Q_UNUSED(running); }
    // The voltage wiring has been decoded or the page was created.
    virtual void UpdateWiringVisibility(bool wiring2LL) { Q_UNUSED(wiring2LL); }
    // Settings pages: the logic form's fields to the controls and back.
    virtual void LoadSettings() { }
    virtual void StoreSettings() { }
    virtual bool IsSettingsPage() const { return false; }
    // The page of a log the logic form retrieves on request, and the end of that retrieval (its
    // result is in the form).
    virtual bool ShowsLog(QuorvaR::TRetrievedLog log) const
    {
        Q_UNUSED(log);
        return false;
    }
    virtual void LogRetrieved() { }

    // Appends a command to the logic form's command queue once the password and the question passed.
    bool Command(const QString& question, const QString& command);

    // Text of a label, and a label's text only when it changed.
    static void SetText(QLabel* label, const QString& text);

private:
    TFormQuorvaRForm& Logic;
};
