// The store this build puts items into: a PST file.
#include "CPstWriterStore.h"

std::unique_ptr<CWriterStore> MakeWriterStore()
{
    return std::make_unique<CPstWriterStore>();
}
