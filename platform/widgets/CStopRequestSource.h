#pragma once

// Whatever the message pump reports as "stop": the main frame implements it over its stop flag.
class CStopRequestSource
{
public:
    virtual ~CStopRequestSource() = default;
    virtual bool IsStopRequested() const = 0;
};
