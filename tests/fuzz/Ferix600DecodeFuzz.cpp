// The Ferix 600 logic form of either group fed the replies of its register maps (identification,
// hardware, settings, readings, maximum and minimum, record log) and any other reply, with and
// without its device window.

#include "FamilyFormFuzz.h"

#include "frmFerix600.h"
#include "frmFerix600Form.h"

namespace {

// The blocks of both groups, each with every count a group accepts.
constexpr TFuzzBlock Blocks[] = {
    { 0xF000, 9 },
    { 0xF040, 16 },
    { 0xF200, 6 },
    { 0xF200, 9 },
    { 0xF200, 10 },
    { 0xF20A, 1 },
    { 0x0100, 21 },
    { 0x0100, 34 },
    { 0x0115, 2 },
    { 0x0117, 2 },
    { 0x0125, 1 },
    { 0x012A, 6 },
    { 0x0130, 1 },
    { 0x0200, 8 },
    { 0x0200, 10 },
    { 0x0200, 14 },
    { 0x0200, 18 },
    { 0x0280, 4 },
    { 0x0284, 6 },
    { 0x0300, 8 },
    { 0x0300, 16 },
    { 0x0400, 15 },
    { 0x0460, 15 },
    { 0x0500, 37 },
    { 0x0600, 124 },
    { 0x0700, 16 },
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FamilyFuzz::Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    FamilyFuzz::Run<TFormFerix600Form>(in, 2, DeviceWindowClassOf<TFormFerix600>(), Blocks);
    return 0;
}
