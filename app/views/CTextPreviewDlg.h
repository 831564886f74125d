#pragma once

#include <QWidget>

class QPlainTextEdit;

// A text tab of the property view: a read-only plain text that fills the page.
class CTextPreviewDlg : public QWidget
{
    Q_OBJECT

public:
    explicit CTextPreviewDlg(QWidget* parent = nullptr);
    void SetText(const QString& text);
    QString Text() const;

private:
    QPlainTextEdit* m_edit;
};
