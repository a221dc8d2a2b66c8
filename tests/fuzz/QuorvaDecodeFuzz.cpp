// The classic Quorva logic form fed the replies of its register map (identification, settings,
// alarm and monitoring blocks) and any other reply, with and without its device window.

#include "FamilyFormFuzz.h"

#include "frmQuorva.h"
#include "frmQuorvaForm.h"
#include "glbQuorvaDecode.h"

namespace {

// Every block the family decodes, found through its own count table.
const std::vector<TFuzzBlock>& Blocks()
{
    static const std::vector<TFuzzBlock> blocks = [] {
        std::vector<TFuzzBlock> found;
        for (int start = 0; start <= 0xFFFF; ++start)
            if (const int count = Quorva::BlockCount(static_cast<std::uint16_t>(start)); count > 0)
                found.push_back({ static_cast<std::uint16_t>(start), count });
        return found;
    }();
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
    FamilyFuzz::Run<TFormQuorvaForm>(in, 2, DeviceWindowClassOf<TFormQuorva>(), Blocks());
    return 0;
}
