#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QWebEnginePage;
class QWebEngineProfile;

// Loads one page, prints it to PDF the way the preview shows it and sends the result to the
// spooler's default printer as a job. Ends the application with the result code.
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

    explicit CPagePrinter(const QString& pagePath, QObject* parent = nullptr);
    ~CPagePrinter() override;

    void Start(int timeLimitMs);

private:
    void OnLoadFinished(bool ok);
    void OnPrinted(const QByteArray& pdf);
    void Finish(Result result);

    QString m_strPagePath;
    QWebEngineProfile* m_profile;
    QWebEnginePage* m_page;
    QElapsedTimer m_clock;
    bool m_bFinished = false;
};
