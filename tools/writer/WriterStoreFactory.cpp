// The store this build puts items into.
#include "CUnavailableStore.h"

std::unique_ptr<CWriterStore> MakeWriterStore()
{
    return std::make_unique<CUnavailableStore>();
}
