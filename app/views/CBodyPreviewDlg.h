#pragma once

#include "CMessageUnpacker.h"
#include "ControlIds.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

class CIconStatic;
class CPreviewFolders;
class CWebBrowser2;
class QPlainTextEdit;

// The body of the preview: a message or a status page in the embedded browser, or a plain
// text in its place. A message file is unpacked into a private folder of its own first, so
// the page keeps its pictures when the engine empties its work folder for the next item.
class CBodyPreviewDlg : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kDialogId = ControlIds::BodyPreview::kDialog;

    explicit CBodyPreviewDlg(QWidget* parent = nullptr);
    ~CBodyPreviewDlg() override;

    // Shows the browser with the page: a status page by its name, anything else as a message.
    void Navigate(const QString& path);
    // Hides the browser and shows the text, as text.
    void ShowStatusText(const QString& text);

    // The parts of the message shown last.
    const QList<CMessageUnpacker::Attachment>& Attachments() const { return m_attachments; }
    // A read-only copy of a part in a new private folder, under the part's name made safe;
    // empty when it cannot be made.
    QString CopyAttachment(const CMessageUnpacker::Attachment& part);
    // A name that is one plain file name: no folders, no control characters, not hidden.
    static QString SafeFileName(const QString& name);
    // The page a status page name stands for ("progress.html" and the like, wherever the path
    // puts it), or an empty text when the path names no status page.
    static QString StatusPageAddress(const QString& path);
    // The caption of the (never seen) information bars of the body and the view.
    static QString InfoBarText();

    CWebBrowser2* Browser() const { return m_browser; }
    QPlainTextEdit* TextBox() const { return m_richEdit; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString UnpackMessage(const QString& path);

    QPlainTextEdit* m_edit;
    QPlainTextEdit* m_richEdit;
    CWebBrowser2* m_browser;
    CIconStatic* m_infoBar;
    std::unique_ptr<CPreviewFolders> m_pFolders;
    QList<CMessageUnpacker::Attachment> m_attachments;
};
