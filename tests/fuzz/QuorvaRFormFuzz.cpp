// The X-series logic form of any model fed the replies of its register map, the answers its own
// requests ask for (pages, trending and waveform logs) and any other reply, with and without its
// device window, in the family form loop.

#include "FamilyFormFuzz.h"

#include "QuorvaRFamily.h"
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

namespace {

// The blocks the family decodes, settings and logging alike.
constexpr TFuzzBlock Blocks[] = {
    { 0x0400, 10 },
    { 0x1000, 19 },
    { 0x1009, 22 },
    { 0x1013, 7 },
    { 0x1015, 1 },
    { 0x101A, 3 },
    { 0x101D, 8 },
    { 0x1025, 1 },
    { 0x1027, 2 },
    { 0x1028, 20 },
    { 0x103D, 1 },
    { 0x103E, 2 },
    { 0x1040, 2 },
    { 0x1086, 75 },
    { 0x10D1, 76 },
    { 0x111C, 75 },
    { 0x1167, 76 },
    { 0x14F0, 80 },
    { 0x32A8, 22 },
    { 0x11B2, 18 },
    { 0x4000, 66 },
    { 0x4042, 8 },
    { 0x404A, 102 },
    { 0x40B0, 99 },
    { 0x4124, 108 },
    { 0x4190, 86 },
};

} // namespace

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
    FamilyFuzz::Steps(*form, in, Blocks);
    FamilyFuzz::Release(std::move(form));
    return 0;
}
