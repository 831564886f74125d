/*
 * Finds the help topic for a window by walking from it up the chain of windows it was opened from,
 * stopping at the first one that names a topic of its own; when none does, the result is the
 * index.
 */
#include "CContextHelp.h"

#include "CFindMessageDlg.h"
#include "CFoundMessageWnd.h"
#include "CMirelPropSheet.h"

#include <QMainWindow>

int CContextHelp::TopicOf(const QWidget* window)
{
    // Each step moves to the top-level window of the current one's parent, so child widgets are
    // skipped. A window without a parent ends the walk, and the result falls through to kIndex.
    for (const QWidget* current = window; current != nullptr;
         current = current->parentWidget() != nullptr ? current->parentWidget()->window() : nullptr) {
        if (const int topic = OwnTopic(current->window()); topic >= 0)
            return topic;
    }
    return kIndex;
}

int CContextHelp::OwnTopic(const QWidget* window)
{
    // A wizard's topic comes from its active page together with its two flags.
    if (const auto* sheet = qobject_cast<const CMirelPropSheet*>(window))
        return CMirelPropSheet::HelpTopic(sheet->GetActiveIndex(), sheet->m_bTopicFlag1 != 0,
                                          sheet->m_bTopicFlag2 != 0);
    if (const auto* find = qobject_cast<const CFindMessageDlg*>(window))
        return find->ReportMode() == 0 ? kFindTopic : kReportTopic;
    if (qobject_cast<const CFoundMessageWnd*>(window) != nullptr)
        return kReadingTopic;
    if (qobject_cast<const QMainWindow*>(window) != nullptr)
        return kIndex;
    return -1;
}
