// The Quorva-P logic form fed the replies of both its register maps (every row of its reply table)
// and any other reply, with and without its device window.

#include "FamilyFormFuzz.h"

#include "frmQuorvaP5.h"
#include "frmQuorvaP5Form.h"
#include "glbQuorvaPDecode.h"

namespace {

const std::vector<TFuzzBlock>& Blocks()
{
    static const std::vector<TFuzzBlock> blocks = FamilyFuzz::BlocksOf(QuorvaPReplyTable());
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
    FamilyFuzz::Run<TFormQuorvaP5Form>(in, 4, DeviceWindowClassOf<TFormQuorvaP5>(), Blocks());
    return 0;
}
