/*
 * Wraps a read-only, non-wrapping QPlainTextEdit in a margin-free layout so the text fills the
 * widget; SetText and Text pass plain text straight through.
 */
#include "CTextPreviewDlg.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

CTextPreviewDlg::CTextPreviewDlg(QWidget* parent) : QWidget(parent), m_edit(new QPlainTextEdit(this))
{
    m_edit->setReadOnly(true);
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);
}

void CTextPreviewDlg::SetText(const QString& text)
{
    m_edit->setPlainText(text);
}

QString CTextPreviewDlg::Text() const
{
    return m_edit->toPlainText();
}
