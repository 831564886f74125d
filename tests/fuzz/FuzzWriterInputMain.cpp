// libFuzzer entry point: what the writer program reads for one item (status file and
// conversion file), converted into every output format.
#include "FuzzBodies.h"
#include "FuzzProcessFolder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzProcessFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!FuzzWriterInput(input, FuzzProcessFolder()))
        FailLeftFiles("fuzz_writer_input");
    return 0;
}
