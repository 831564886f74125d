// libFuzzer entry point: the whole open path on an archive given as bytes.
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
    if (!FuzzOpenArchive(input, FuzzProcessFolder()))
        FailLeftFiles("fuzz_open_archive");
    return 0;
}
