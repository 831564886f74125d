// libFuzzer entry point: what the writer program sends the viewer's link.
#include "FuzzBodies.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!FuzzWriterFrames(input)) {
        std::fprintf(stderr, "fuzz_writer_frames: a reply of the wrong number or size reached the sink\n");
        std::abort();
    }
    return 0;
}
