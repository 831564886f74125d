#pragma once

#include <functional>

class CPreviewTarget;
class CProgressTarget;

// What an engine asks of its owner and reports to while it works, handed to it at construction.
struct CEngineHooks
{
    // Asked at every step of a scan, an index pass, a listing or an export run; the owner may
    // handle its pending window events there. True ends the loop. Unset: loops run to their end.
    std::function<bool()> stop;
    // The progress bar of the scan and the index pass, in percent; borrowed, null: none.
    CProgressTarget* progress = nullptr;
    // The view a previewed item is rendered into; borrowed, null: none.
    CPreviewTarget* preview = nullptr;
};
