#pragma once

#include <QDialog>
#include <QPointer>

class QTextBrowser;

// The help: one window of pages built into the program, one page per topic id, with an index.
// Pages hold no script and link only to each other.
class CHelpWindow : public QDialog
{
    Q_OBJECT

public:
    // Topics that the pages ask for under an older number.
    static int RemapTopic(int topic);
    // The page of a topic, and the page of the index.
    static QString TopicPage(int topic);
    static QString IndexPage();

    explicit CHelpWindow(QWidget* parent = nullptr);

    // Shows the page; false (nothing shown) when the program has no such page.
    bool ShowPage(const QString& page);
    QString CurrentPage() const;

    // Shows the window over the window it was asked from, with the keyboard; a modal window
    // asking for help does not block it. Closing it gives the keyboard back to that window.
    void ShowOver(QWidget* owner);
    QWidget* Owner() const { return m_owner; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QTextBrowser* m_browser;
    QPointer<QWidget> m_owner;
};
