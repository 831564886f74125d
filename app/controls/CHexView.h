#pragma once

#include <QAbstractScrollArea>
#include <QByteArray>

// Bytes shown as lines of an offset, sixteen hex bytes and their printable characters. Holds at
// most kMaxBytes; more is cut off.
class CHexView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    static constexpr qsizetype kMaxBytes = 16 * 1024 * 1024;
    static constexpr int kBytesPerLine = 16;

    explicit CHexView(QWidget* parent = nullptr);

    void SetData(const QByteArray& bytes);
    const QByteArray& Data() const { return m_data; }
    // The text of one line, as painted.
    QString LineText(qsizetype line) const;
    qsizetype LineCount() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateScrollBar();

    QByteArray m_data;
};
