// The X-series logic form of any model fed the replies of its register map, the answers its own
// requests ask for (pages, trending and waveform logs) and any other reply, with and without its
// device window, in the family form loop.

#include "FamilyFormFuzz.h"

#include "QuorvaRFamily.h"
#include "QuorvaRFuzzBlocks.h"
#include "frmQuorvaR.h"
#include "frmQuorvaRForm.h"

namespace FamilyFuzz {

template <> struct FormSteps<TFormQuorvaRForm> {
    static TDeviceWindowParts* Window(TFormQuorvaRForm& form) { return dynamic_cast<TFormQuorvaR*>(form.DeviceFrame); }
    static void ToggleLoggingCycle(TFormQuorvaRForm& form)
    {
        if (form.MonitoringRoundPending())
            form.EndMonitoringCycle();
        else if (form.LogEnabled)
            form.StartMonitoringCycle();
    }
};

} // namespace FamilyFuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FamilyFuzz::Initialize();
    return 0;
}

// Mode byte: bit 7 network line, bit 6 device window, bit 5 logging cycle (the next byte chooses the
// five logged selections); the model index is 1 + the rest modulo 4.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FamilyFuzz::Initialize();
    ForgetFuzzQuestions();
    FuzzInput in(data, size);
    const std::uint8_t mode = in.Byte();
    FamilyFuzz::Connection connection;
    connection.Network = mode & 0x80;
    auto form = std::make_unique<TFormQuorvaRForm>(
        nullptr, 1 + (mode & 0x1F) % 4, (mode & 0x40) ? QuorvaRWindowClass() : TQuorvaRWindowClass());
    form->FormCreate();
    form->DeviceAddress = 5;
    form->SetConnection(&connection);
    if (mode & 0x20) {
        const std::uint8_t items = in.Byte();
        for (std::size_t k = 0; k < form->LogItems.size(); ++k)
            form->LogItems[k] = items >> k & 1;
        form->LogEnabled = true;
        form->StartMonitoringCycle();
    }
    FamilyFuzz::Steps(*form, in, QuorvaRFuzzBlocks);
    FamilyFuzz::Release(std::move(form));
    return 0;
}
