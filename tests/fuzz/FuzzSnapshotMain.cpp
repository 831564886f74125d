// libFuzzer entry point: recovery snapshot files.
#include "FuzzProcessFolder.h"
#include "FuzzSnapshot.h"

#include <cstddef>
#include <cstdint>

// Makes the process folder before the first input, so TMPDIR already points at it when the engine
// first asks.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzProcessFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // fromRawData wraps the fuzzer's bytes without copying them, so input is valid only during
    // this call.
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!FuzzSnapshotFile(input, FuzzProcessFolder()))
        FailLeftFiles("fuzz_snapshot");
    return 0;
}
