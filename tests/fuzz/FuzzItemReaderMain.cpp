// libFuzzer entry point: the item reader on one item file.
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
    if (!FuzzItemReader(input))
        FailLeftFiles("fuzz_item_reader");
    return 0;
}
