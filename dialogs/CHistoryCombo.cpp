/*
 * Keeps an editable combo box's list of past texts in the profile and completes typed text from
 * that list. LoadHistory binds the combo to a section and key prefix and fills the list,
 * AddToHistory puts entries on top, and SaveHistory writes the list back under numbered keys and
 * deletes leftover ones; Serialize does the same through a data stream. The key filter records
 * whether the last key pressed deletes text, and OnEditUpdate, run on each user edit, reads that
 * flag to decide whether to complete. The optional transient test keeps chosen texts out of the
 * profile both when reading and when writing.
 */
#include "CHistoryCombo.h"

#include "CProfile.h"

#include <QDataStream>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Keys past this index are never looked at when old entries are deleted.
constexpr int kLastDeletableIndex = 999;

// Only plain spaces are cut, not tabs or other whitespace: "  a b  " gives "a b", and "   " gives
// an empty string.
QString TrimmedBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

} // namespace

CHistoryCombo::CHistoryCombo(bool allowSort, QWidget* parent) : QComboBox(parent), m_bAllowSort(allowSort)
{
    setEditable(true);
    // Completion is our own, and typed text enters the list only through AddToHistory.
    setCompleter(nullptr);
    // Pressing Enter adds nothing by itself, and duplicates are allowed at the widget level
    // because AddToHistory removes repeats itself.
    setInsertPolicy(QComboBox::NoInsert);
    setDuplicatesEnabled(true);
    // The filter sees key presses before the edit changes its text, so m_bDoComplete is already
    // set when textEdited reaches OnEditUpdate.
    lineEdit()->installEventFilter(this);
    connect(lineEdit(), &QLineEdit::textEdited, this, &CHistoryCombo::OnEditUpdate);
}

// With no last key, the current text is stored under the bare prefix. For prefix "Edb File" the
// entries go to "Edb File0", "Edb File1", and so on, and the edit text goes to "Edb File".
QString CHistoryCombo::CurrentTextKey() const
{
    if (!m_strLastKey.isEmpty())
        return m_strLastKey;
    if (!m_strKeyPrefix.isEmpty())
        return m_strKeyPrefix;
    return QStringLiteral("Last");
}

void CHistoryCombo::SelectOrSetText(const QString& text)
{
    // MatchFixedString without MatchCaseSensitive matches the whole text ignoring case, so a
    // stored "/A.OLM" selects an item "/a.olm"; otherwise the text is only put into the edit
    // field.
    const int index = findText(text, Qt::MatchFixedString);
    if (index >= 0)
        setCurrentIndex(index);
    else
        setEditText(text);
}

QString CHistoryCombo::LoadHistory(const QString& section, const QString& keyPrefix, bool restoreLast,
                                   const QString& lastKey)
{
    CProfile* profile = CProfile::Current();
    if (section.isEmpty() || keyPrefix.isEmpty() || profile == nullptr)
        return {};
    clear();
    m_strSection = section;
    m_strKeyPrefix = keyPrefix;
    m_strLastKey = lastKey;
    m_bRestoreLast = restoreLast;

    QString value;
    // Reading stops at the first empty key, so a gap hides every entry after it.
    for (int i = 0; i < m_nMaxHistory; ++i) {
        value = profile->GetProfileString(section, keyPrefix + QString::number(i));
        if (value.isEmpty())
            break;
        // Kept by an earlier version, or by hand: not offered again.
        if (!IsTransient(value))
            addItem(value);
    }
    if (m_bRestoreLast) {
        value = profile->GetProfileString(section, CurrentTextKey());
        if (!value.isEmpty() && !IsTransient(value))
            SelectOrSetText(value);
    }
    // Holds the restored current text when restoreLast is set; otherwise it is the last value the
    // loop read, which is empty if the loop stopped at a missing key.
    return value;
}

bool CHistoryCombo::IsTransient(const QString& text) const
{
    return m_isTransient && m_isTransient(text);
}

void CHistoryCombo::SaveHistory(bool addCurrentFirst)
{
    CProfile* profile = CProfile::Current();
    if (m_strSection.isEmpty() || profile == nullptr)
        return;
    if (addCurrentFirst)
        AddCurrentText(true);
    QStringList entries;
    for (int i = 0; i < this->count(); ++i) {
        if (!IsTransient(itemText(i)))
            entries << itemText(i);
    }
    const int count = qMin(int(entries.size()), m_nMaxHistory + 1);
    for (int i = 0; i < count; ++i)
        profile->WriteProfileString(m_strSection, m_strKeyPrefix + QString::number(i), entries.at(i));
    // Leftover keys from a longer earlier list are deleted until the first one that is already
    // empty. For example, with 3 entries written and old keys 3 to 5 present, keys 3, 4 and 5 are
    // deleted and the loop stops at key 6.
    for (int i = count; i <= kLastDeletableIndex; ++i) {
        const QString key = m_strKeyPrefix + QString::number(i);
        if (profile->GetProfileString(m_strSection, key).isEmpty())
            break;
        profile->DeleteProfileValue(m_strSection, key);
    }
    if (!m_bRestoreLast)
        return;
    if (IsTransient(currentText()))
        profile->DeleteProfileValue(m_strSection, CurrentTextKey());
    else
        profile->WriteProfileString(m_strSection, CurrentTextKey(), currentText());
}

int CHistoryCombo::AddToHistory(const QString& text)
{
    const QString entry = TrimmedBlanks(text);
    // The new entry goes in first, so the duplicate scan starts at 1. With the list [b, A] and
    // text "a ", the list becomes [a, b, A], the scan removes "A" at index 2, and the result is
    // [a, b]. Only the first duplicate found is removed.
    insertItem(0, entry);
    for (int i = 1; i < count(); ++i) {
        if (itemText(i).compare(entry, Qt::CaseInsensitive) == 0) {
            removeItem(i);
            break;
        }
    }
    while (count() > m_nMaxHistory)
        removeItem(m_nMaxHistory);
    setCurrentIndex(0);
    return 0;
}

void CHistoryCombo::AddCurrentText(bool onlyWhenNotEmpty)
{
    const QString text = currentText();
    if (onlyWhenNotEmpty && text.isEmpty())
        return;
    AddToHistory(text);
}

void CHistoryCombo::Serialize(QDataStream& stream, bool storing)
{
    if (storing) {
        AddCurrentText(true);
        // The count is written as 16 bits, so a reader must know the list never holds more than
        // 65535 items.
        stream << quint16(count());
        for (int i = 0; i < count(); ++i)
            stream << itemText(i);
        stream << currentText();
        return;
    }
    clear();
    quint16 entries = 0;
    stream >> entries;
    // Loading stops early once the stream fails, keeping the entries read so far.
    for (quint16 i = 0; i < entries && stream.status() == QDataStream::Ok; ++i) {
        QString entry;
        stream >> entry;
        addItem(entry);
    }
    QString current;
    stream >> current;
    SelectOrSetText(current);
}

bool CHistoryCombo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::KeyPress && m_bAutoComplete) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Deleting must not refill the text it just removed, so completion is turned off until a
        // key other than Delete or Backspace is pressed.
        m_bDoComplete = key != Qt::Key_Delete && key != Qt::Key_Backspace;
    }
    return QComboBox::eventFilter(watched, event);
}

void CHistoryCombo::OnEditUpdate(const QString& typed)
{
    if (!m_bAutoComplete || !m_bDoComplete)
        return;
    QLineEdit* edit = lineEdit();
    // Without a selection the caret counts as an empty one.
    const int selectionStart = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const int selectionEnd = selectionStart + int(edit->selectedText().size());
    // File names are case-sensitive: only an entry that starts with exactly the typed text
    // completes it, so the typed part never changes.
    const int match = typed.isEmpty() ? -1 : findText(typed, Qt::MatchStartsWith | Qt::MatchCaseSensitive);
    if (match >= 0) {
        setCurrentIndex(match);
        edit->setText(itemText(match));
    } else {
        edit->setText(typed);
    }
    // Example: for the entry "/home/u/a.olm", typing "/home/u/a" with the caret at the end gives
    // start = end = 9 = typedEnd, so the text becomes the whole entry and ".olm" is selected; the
    // next typed character replaces it. When the caret is inside the typed text, the earlier caret
    // or selection is restored instead.
    const int typedEnd = int(typed.size());
    if (selectionEnd < typedEnd)
        edit->setSelection(selectionStart, selectionEnd - selectionStart);
    else
        edit->setSelection(typedEnd, int(edit->text().size()) - typedEnd);
}
