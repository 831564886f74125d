#pragma once

class QWidget;

// Which help F1 opens: the topic of the window that has the keyboard. A wizard names the topic
// of its current step, the Find dialog that of a search or of an analysis report, a found
// message that of reading items; any other window has the topic of the window it was opened
// from, and the main window has the index.
class CContextHelp
{
public:
    // The index page rather than a topic.
    static constexpr int kIndex = 0;
    // Old topic numbers, which the help window opens under their present ones.
    static constexpr int kReadingTopic = 1508;
    static constexpr int kFindTopic = 1505;
    static constexpr int kReportTopic = 1507;

    static int TopicOf(const QWidget* window);

private:
    // The window's own topic; -1 when it has none.
    static int OwnTopic(const QWidget* window);
};
