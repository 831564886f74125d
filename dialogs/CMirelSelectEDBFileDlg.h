#pragma once

#include "CMirelPropPage.h"
#include "ControlIds.h"

#include <QStringList>

class CBrowseEdit;
class CHistoryCombo;
class CLinkButton;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

// The wizard page where the user names one archive (typed, browsed or found by a search) or
// a list of archives. Next checks everything and, for one archive, makes its work folder.
class CMirelSelectEDBFileDlg : public CMirelPropPage
{
    Q_OBJECT

public:
    static constexpr int kDialogId = ControlIds::SelectFile::kDialog;
    // The archive picker's file filter.
    static const QString kBrowseFilter;

    explicit CMirelSelectEDBFileDlg(QWidget* parent = nullptr);

    // The archive the frame opened last: it passes the in-use test although the frame holds it.
    void SetOpenArchivePaths(const QString& stmPath, const QString& olmPath);

    void OnInitDialog() override;
    void OnSetActive() override;
    int OnWizardNext() override;
    bool OnWizardFinish() override { return true; }
    bool ClearsEnterAndEscape() const override { return true; }

    void OnSingleMode();
    void OnMultipleMode();
    void OnBrowse();
    void OnSearch();
    void OnAddFiles();
    void OnRemoveFiles();
    void OnLoadSnapshotOnly();
    void OnOK();

    // True for an empty path, or when the upper-cased path holds the extension anywhere.
    static bool PathContainsExtension(const QString& path, const QString& extension);
    bool IsFileInUse(const QString& path) const;
    // The folder (ending in "/") and its first "*.stm" file; empty when it has none.
    static QString FindCompanionStm(const QString& folder);

    // Read by the frame after Finish.
    QStringList m_fileList;
    unsigned char m_bMultiple = 0;
    QString m_strLogPath;
    QString m_strOlmPath;
    QString m_strStmPath;
    QString m_strWorkFolder;
    QString m_strOpenStmPath;
    QString m_strOpenOlmPath;

    QLabel* m_wndHeader;
    QRadioButton* m_btnSingle;
    CHistoryCombo* m_cmbOlmPath;
    QPushButton* m_btnBrowse;
    QPushButton* m_btnSearch;
    QRadioButton* m_btnMultiple;
    QTableWidget* m_lstFiles;
    QPushButton* m_btnAddFiles;
    QPushButton* m_btnRemoveFiles;
    CHistoryCombo* m_cmbLogPath;
    CHistoryCombo* m_cmbStmPath;
    CHistoryCombo* m_cmbTempPath;
    CBrowseEdit* m_wndBrowseEdit;
    QPushButton* m_btnBrowseLog;
    QPushButton* m_btnBrowseStm;
    QPushButton* m_btnBrowseTemp;
    CLinkButton* m_wndHelpLink;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;
    QRadioButton* m_btnSnapshot;
    QCheckBox* m_chk1052;
    QCheckBox* m_chk1084;
    QLabel* m_lblSource;
    QLabel* m_lblBrowseHint;
    QLabel* m_lblTempHint;

private:
    void BuildControls();
    void Layout();
    void SetModeControls(bool multiple);
    void FillCompanionFields(const QString& archivePath);
    void BrowseFolderInto(CHistoryCombo* combo);
    void CopyFieldsFromControls();
    bool CheckMultiple();
    bool CheckSingle();
    bool MakeWorkFolderAndSaveHistory();
    bool Fail(const QString& text);
    QStringList ListedPaths() const;
    void RebuildList(const QStringList& paths, const QStringList& seconds);
};
