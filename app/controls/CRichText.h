#pragma once

#include <QString>
#include <QWidget>

// A hidden rich-text box used to turn RTF into the plain text a reader would see.
class CRichText : public QWidget
{
    Q_OBJECT

public:
    explicit CRichText(QWidget* parent = nullptr);

    void SetRichText(const QString& rtf);
    QString GetText() const { return m_strText; }

private:
    QString m_strText;
};
