/*
 * Runs the pending UI events while a right-button filter is installed on the application, then
 * lets the engine poll a stop source. A nesting counter makes only the outermost pump install and
 * remove the filter.
 */
#include "PumpMessagesAndCheckStop.h"

#include "CRightButtonFilter.h"
#include "CStopRequestSource.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

int g_pumpDepth = 0;
QPointer<CRightButtonFilter> g_filter;

// Installs the filter for the outermost pump only, so nested pumps share it.
class FilterScope
{
public:
    FilterScope()
    {
        // The counter rises even without an application, so the destructor's decrement stays
        // balanced.
        if (g_pumpDepth++ > 0 || QCoreApplication::instance() == nullptr)
            return;
        // The filter is created once, parented to the application, and reused. QPointer notices if
        // it has been destroyed.
        if (g_filter.isNull())
            g_filter = new CRightButtonFilter(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(g_filter);
    }
    ~FilterScope()
    {
        if (--g_pumpDepth == 0 && QCoreApplication::instance() != nullptr && !g_filter.isNull())
            QCoreApplication::instance()->removeEventFilter(g_filter);
    }
    FilterScope(const FilterScope&) = delete;
    FilterScope& operator=(const FilterScope&) = delete;
};

} // namespace

void PumpMessages()
{
    FilterScope filter;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

unsigned char PumpMessagesAndCheckStop(void* stopSource)
{
    PumpMessages();
    const auto* source = static_cast<const CStopRequestSource*>(stopSource);
    return source != nullptr && source->IsStopRequested() ? 1 : 0;
}
