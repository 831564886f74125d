#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class CPageRequestFilter;
class QWebEnginePage;
class QWebEngineProfile;

// One page of the browser engine that loads a message page and prints it to PDF the way the
// preview shows it. It prints one page at a time and can be used again for the next.
class CPagePrinter : public QObject
{
    Q_OBJECT

public:
    enum Result
    {
        Printed = 0,
        BadArguments = 2,
        NotLoaded = 3,
        NothingRendered = 4,
        JobFailed = 5,
        TimedOut = 6
    };

    CPagePrinter(QWebEngineProfile* profile, QObject* parent = nullptr);
    ~CPagePrinter() override;

    bool IsBusy() const { return m_bBusy; }
    // Loads the page and prints it; Rendered follows, at the latest when the time limit is over.
    void Print(const QString& pagePath, int timeLimitMs);

Q_SIGNALS:
    // The page's PDF (empty unless `result` is Printed) and the time it took.
    void Rendered(int result, const QByteArray& pdf, qint64 renderMs);

private:
    void OnLoadFinished(bool ok);
    void Finish(int result, const QByteArray& pdf = {});

    QWebEnginePage* m_page;
    CPageRequestFilter* m_filter = nullptr; // owned by the page
    QTimer m_timeLimit;
    QElapsedTimer m_clock;
    bool m_bBusy = false;
};
