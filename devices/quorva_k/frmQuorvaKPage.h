#pragma once

#include "ListExport.h"
#include "frmDevicePage.h"

#include <QList>

#include <cstdint>
#include <vector>

class TFormQuorvaKForm;

// What a Quorva K page is built with: the window's page host (its parent) and the logic form.
using TQuorvaKPageOwner = TPageOwner<TFormQuorvaKForm>;

// The base of every page frame of the Quorva K device window. A page is built in the window's
// page host and reads and tells the logic form; it never names the window, and keeps no state
// that must outlive it. The window calls the hooks below for the page on show;
// each does nothing unless the page has something to show or enable.
//
// A page's register-reply cases are its own: ShowRegisterReply walks the page's table of
// (start register, word count, handler), so a new page adds its cases without touching the
// window's dispatcher or any other page. The walker, the layout builders and the list Save are
// the framework's (TFrameDevicePage).
class TFrameQuorvaKPage : public TFrameDevicePage {
    Q_OBJECT

public:
    explicit TFrameQuorvaKPage(const TQuorvaKPageOwner& owner);

    TFormQuorvaKForm& Form() const { return FamilyForm; }
    // The word counts the family's reply table decodes the block at `start` with (TableCase).
    static std::vector<int> ReplyTableCounts(std::uint16_t start);

    // A register reply (function 03) while the page is on show.
    virtual void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words);
    // The identification reply has been decoded (firmware text and model known).
    virtual void IdentificationReceived() { }
    // Command buttons follow the connection's polling state.
    virtual void UpdatePageEnabling(bool running) { Q_UNUSED(running); }
    // Module presence (register 0x1036) has changed or the page was created.
    virtual void UpdateModuleDependents() { }
    // The voltage wiring has been decoded or the page was created.
    virtual void UpdateWiringDependentLabels() { }
    // After creation, when the device has a connection.
    virtual void ConnectionKnown(bool network) { Q_UNUSED(network); }
    virtual void ShowCoilStatus(const QList<bool>& values) { Q_UNUSED(values); }
    virtual void ShowInputStatus(const QList<bool>& values) { Q_UNUSED(values); }
    // Settings pages: the logic form's fields to the controls and back.
    virtual void LoadSettings() { }
    virtual void StoreSettings() { }
    // The last sample block of a capture read below "3.01" arrived (the window hands it to the page on
    // show): true when the page took the samples (the waveform log page); else they are dropped.
    virtual bool G1SamplesComplete() { return false; }
    // A log is being read: the page must not be left.
    virtual bool IsReadingLog() const { return false; }
    // The pages' save dialog: the export the answer asks for and the file to write, None when cancelled.
    ListExport::ExportKind AskSaveFile(QString& fileName);

private:
    TFormQuorvaKForm& FamilyForm;
};

// The framework's radio group under the name the Quorva K pages use.
using TQKRadioGroup = TDeviceRadioGroup;
using TQKClickLabel = TDeviceClickLabel;
