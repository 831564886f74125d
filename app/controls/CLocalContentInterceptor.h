#pragma once

#include <QString>
#include <QWebEngineUrlRequestInterceptor>

// Lets a page load only the program's own resources, inline data and files inside one
// folder; everything else (the network above all) is refused.
class CLocalContentInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void SetAllowedFolder(const QString& folder);
    bool IsAllowed(const QUrl& url) const;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    QString m_strAllowedFolder; // canonical, with a trailing "/"
};
