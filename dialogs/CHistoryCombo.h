#pragma once

#include <QComboBox>

#include <functional>

class QDataStream;

// An editable combo box that remembers the texts entered, keeps them in the profile under
// a section and key prefix ("<prefix>0", "<prefix>1", ... from the top down, plus one value
// for the text in the edit field) and completes typed text from them.
class CHistoryCombo : public QComboBox
{
    Q_OBJECT

public:
    static constexpr int kMaxHistoryDefault = 10;

    explicit CHistoryCombo(bool allowSort = false, QWidget* parent = nullptr);

    // Binds the combo and fills its list from the profile; returns the value read last (the
    // current text when it is restored). Nothing happens for an empty section or prefix.
    QString LoadHistory(const QString& section, const QString& keyPrefix, bool restoreLast = true,
                        const QString& lastKey = {});
    void SaveHistory(bool addCurrentFirst = true);
    // Puts the text (blanks trimmed) at the top, drops an older equal entry (ignoring case)
    // and the entries past the maximum; returns the new entry's index, 0.
    int AddToHistory(const QString& text);
    void AddCurrentText(bool onlyWhenNotEmpty = true);
    void Serialize(QDataStream& stream, bool storing);

    QString m_strSection;
    QString m_strKeyPrefix;
    QString m_strLastKey;
    bool m_bRestoreLast = true;
    bool m_bAutoComplete = true;
    bool m_bDoComplete = true;
    int m_nMaxHistory = kMaxHistoryDefault;
    bool m_bAllowSort = false;
    // Texts the profile never keeps, such as a path that goes when the process ends: they stay
    // in the list while the combo lives, are not written, and are skipped where they are read.
    std::function<bool(const QString&)> m_isTransient;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnEditUpdate(const QString& typed);
    QString CurrentTextKey() const;
    bool IsTransient(const QString& text) const;
    void SelectOrSetText(const QString& text);
};
