/*
 * Builds the Ghostscript notice: an explanatory label, the download link button, a reminder to
 * start the conversion again, and OK and Cancel buttons that close the dialog through accept or
 * reject.
 */
#include "CGhostscriptInfoDlg.h"

#include "CLinkButton.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CGhostscriptInfoDlg::CGhostscriptInfoDlg(QWidget* parent)
    : QDialog(parent), m_link(new CLinkButton(QString::fromLatin1(kDownloadUrl), this))
{
    setObjectName(QStringLiteral("CGhostscriptInfoDlg"));
    setWindowTitle(QStringLiteral("Information"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("Ghostscript needs to be installed to convert PST file(s) to PDF. Download "
                                            "the Ghostscript from the following url :"),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    // The object name is "link" followed by kLinkId, giving the control a fixed name to look up.
    m_link->setObjectName(QStringLiteral("link%1").arg(kLinkId));
    m_link->SetUrl(QString::fromLatin1(kDownloadUrl));
    layout->addWidget(m_link, 0, Qt::AlignLeft);
    auto* again = new QLabel(QStringLiteral("Start the conversion again after installing Ghostscript."), this);
    again->setWordWrap(true);
    layout->addWidget(again);
    // Both buttons only close the dialog, leaving Accepted or Rejected as its result.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}
