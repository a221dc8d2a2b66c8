// The Quorva K logic form with its real device window: a sequence of replies of every kind the
// connection delivers (registers, coils, inputs, write acknowledgements, exceptions, failures), each
// followed by the end of its exchange, as the scheduler hands them over.

#include "FamilyFormFuzz.h"

#include "frmQuorvaK.h"
#include "frmQuorvaKForm.h"
#include "glbQuorvaKDecode.h"

namespace {

// Every row of the family's reply table, with both counts where a block has two forms.
const std::vector<TFuzzBlock>& Blocks()
{
    static const std::vector<TFuzzBlock> blocks = FamilyFuzz::BlocksOf(QuorvaKReplyTable());
    return blocks;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FamilyFuzz::Initialize();
    Blocks();
    return 0;
}

// Mode byte: bit 7 network line; the model is the byte modulo the five models. The window is always built.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    const std::uint8_t mode = in.Byte();
    FamilyFuzz::Connection connection;
    connection.Network = mode & 0x80;
    FamilyFuzz::Exchanges(
        FamilyFuzz::Open<TFormQuorvaKForm>(connection, mode % 5, DeviceWindowClassOf<TFormQuorvaK>(), true), in,
        Blocks());
    return 0;
}
