// libFuzzer entry point: a message unpacked into the preview's folder.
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
    if (!FuzzUnpackMessage(input, FuzzProcessFolder()))
        FailLeftFiles("fuzz_unpack_message");
    return 0;
}
