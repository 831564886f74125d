#pragma once

#include "ControlIds.h"

#include <QDialog>

class CLinkButton;

// The notice shown when PDF output is chosen but no usable Ghostscript is found: how to get
// it, with a link to the download page.
class CGhostscriptInfoDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr char kDownloadUrl[] = "https://ghostscript.com/releases/gsdnld.html";
    static constexpr int kLinkId = ControlIds::GhostscriptInfo::kLink;

    explicit CGhostscriptInfoDlg(QWidget* parent = nullptr);

    CLinkButton* Link() const { return m_link; }

private:
    CLinkButton* m_link;
};
