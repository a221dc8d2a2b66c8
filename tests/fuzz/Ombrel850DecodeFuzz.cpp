// The Ombrel 850 logic form of any model fed the replies of its register map (every row of its reply
// table), the answers its own requests ask for and any other reply, with and without its device window.

#include "FamilyFormFuzz.h"

#include "frmOmbrel850.h"
#include "frmOmbrel850Form.h"
#include "glbOmbrel850Decode.h"

namespace {

const std::vector<TFuzzBlock>& Blocks()
{
    static const std::vector<TFuzzBlock> blocks = FamilyFuzz::BlocksOf(Ombrel850ReplyTable());
    return blocks;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FamilyFuzz::Initialize();
    Blocks();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    FamilyFuzz::Run<TFormOmbrel850Form>(in, 4, DeviceWindowClassOf<TFormOmbrel850>(), Blocks());
    return 0;
}
