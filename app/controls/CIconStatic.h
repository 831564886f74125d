#pragma once

#include <QColor>
#include <QIcon>
#include <QWidget>

// A pane's caption line: bold text on a flat colour, with an optional 16-pixel icon in a
// 20-pixel strip on the left.
class CIconStatic : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kIconStrip = 20;

    explicit CIconStatic(QWidget* parent = nullptr);

    // Replaces the caption; the caller repaints.
    void SetText(const QString& text);
    QString Text() const { return m_strText; }
    void SetIcon(const QIcon& icon);

    QColor m_crBack{205, 205, 205};
    QColor m_crText{Qt::black};

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_strText;
    QIcon m_hIcon;
};
