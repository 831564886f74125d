#pragma once

// A progress bar that takes a position (a percentage; values above 100 can occur and are
// the bar's to clamp).
class CProgressTarget
{
public:
    virtual ~CProgressTarget() = default;
    virtual void SetPos(int percent) = 0;
};
