#pragma once

#include <QString>
#include <QWebEngineUrlRequestInterceptor>

// The page may load only files of its own folder, inline data and the parts of its own web
// archive; everything else (the network above all) is refused.
class CPageRequestFilter : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    CPageRequestFilter(const QString& folder, QObject* parent);

    bool IsAllowed(const QUrl& url) const;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    QString m_strFolder; // canonical, with a trailing "/"
};
