// libFuzzer entry point: settings files.
#include "FuzzIniFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Wraps libFuzzer's bytes without copying them, so the input lives only for this call.
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!FuzzIniFile(input)) {
        std::fprintf(stderr, "fuzz_ini_file: a section or key does not find itself by its name\n");
        // Aborting makes libFuzzer record this input as a crash.
        std::abort();
    }
    return 0;
}
