#pragma once

#include <QPushButton>

// A button drawn as a link: only its text, in the link colour, underlined under the mouse.
// With an address set, a click opens it on the desktop.
class CLinkButton : public QPushButton
{
    Q_OBJECT

public:
    explicit CLinkButton(const QString& text = {}, QWidget* parent = nullptr);

    void SetUrl(const QString& url);
    QString Url() const { return m_strUrl; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void OpenUrl();

    QString m_strUrl;
    bool m_bHover = false;
    QRect m_lastPaintRect;
};
