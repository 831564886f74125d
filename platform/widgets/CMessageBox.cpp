/*
 * Shows message boxes through QMessageBox or, in test mode, records each text and icon and answers
 * from a queue instead. The queue and records are globals in this file, shared by every call.
 * Tests switch on test mode, queue answers with SetNextAnswer in the order the boxes will appear,
 * then read ShownTexts and ShownIcons. The icon mapping runs through ShownIcon in both modes, so
 * the recorded icon matches the one a real box would show.
 */
#include "CMessageBox.h"

#include "WindowCaption.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSpacerItem>

#include <deque>

namespace {

// Answers queued by SetNextAnswer, taken from the front, so the first queued answers the first
// box.
bool g_messageBoxTestMode = false;
std::deque<CMessageBox::Answer> g_answers;
QStringList g_shownTexts;
QList<CMessageBox::Icon> g_shownIcons;

QMessageBox::StandardButtons StandardButtons(CMessageBox::Buttons buttons)
{
    // Buttons::Ok reaches the single-button return below.
    switch (buttons) {
    case CMessageBox::Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case CMessageBox::Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case CMessageBox::Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case CMessageBox::Buttons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

CMessageBox::Icon ShownIcon(CMessageBox::Icon icon, CMessageBox::Buttons buttons)
{
    // Only a Default icon with the OK-only box is replaced; every other pairing keeps its icon.
    if (icon == CMessageBox::Icon::Default && buttons == CMessageBox::Buttons::Ok)
        return CMessageBox::Icon::Warning;
    return icon;
}

QMessageBox::Icon StandardIcon(CMessageBox::Icon icon, CMessageBox::Buttons buttons)
{
    switch (ShownIcon(icon, buttons)) {
    case CMessageBox::Icon::Information:
        return QMessageBox::Information;
    case CMessageBox::Icon::Warning:
        return QMessageBox::Warning;
    case CMessageBox::Icon::Question:
        return QMessageBox::Question;
    case CMessageBox::Icon::Critical:
        return QMessageBox::Critical;
    // Default with any other buttons ends as NoIcon.
    case CMessageBox::Icon::Default:
        break;
    }
    return QMessageBox::NoIcon;
}

CMessageBox::Answer AnswerOf(int button)
{
    // Any other button result, Ok included, maps to Ok.
    switch (button) {
    case QMessageBox::Yes:
        return CMessageBox::Answer::Yes;
    case QMessageBox::No:
        return CMessageBox::Answer::No;
    case QMessageBox::Cancel:
        return CMessageBox::Answer::Cancel;
    default:
        return CMessageBox::Answer::Ok;
    }
}

// A short text makes a narrow box, whose title bar cuts off the caption. The box sets its own
// fixed size from its layout, so the room goes into the layout.
void ReserveCaptionRoom(QMessageBox& box)
{
    // When the box's layout is not a grid, nothing is reserved and the caption may be cut off.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr)
        return;
    // A zero-height spacer in a new last row spanning every column widens the box to the room the
    // caption needs.
    grid->addItem(new QSpacerItem(CaptionRoomWidth(box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace

CMessageBox::Answer CMessageBox::Show(QWidget* parent, const QString& text, Buttons buttons, Icon icon)
{
    // In test mode nothing is shown: the text and the icon the box would show are recorded first,
    // then an answer is taken.
    if (g_messageBoxTestMode) {
        g_shownTexts.append(text);
        g_shownIcons.append(ShownIcon(icon, buttons));
        // With no queued answer the box's default button answers.
        if (g_answers.empty())
            return DefaultAnswer(buttons);
        const Answer answer = g_answers.front();
        g_answers.pop_front();
        return answer;
    }
    QMessageBox box(StandardIcon(icon, buttons), QGuiApplication::applicationDisplayName(), text,
                    StandardButtons(buttons), parent);
    // Texts often hold paths, which must never be read as markup.
    box.setTextFormat(Qt::PlainText);
    // Done before exec, since the box computes its fixed size from the layout when it is shown.
    ReserveCaptionRoom(box);
    return AnswerOf(box.exec());
}

void CMessageBox::SetTestMode(bool on)
{
    g_messageBoxTestMode = on;
    // Queued answers are dropped, but recorded texts and icons stay until ClearShownTexts.
    g_answers.clear();
}

bool CMessageBox::IsTestMode()
{
    return g_messageBoxTestMode;
}

void CMessageBox::SetNextAnswer(Answer answer)
{
    g_answers.push_back(answer);
}

QStringList CMessageBox::ShownTexts()
{
    return g_shownTexts;
}

QList<CMessageBox::Icon> CMessageBox::ShownIcons()
{
    return g_shownIcons;
}

void CMessageBox::ClearShownTexts()
{
    g_shownTexts.clear();
    g_shownIcons.clear();
}

CMessageBox::Answer CMessageBox::DefaultAnswer(Buttons buttons)
{
    // Yes for the two Yes/No kinds, Ok for OK-only and OK/Cancel.
    return buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel ? Answer::Yes : Answer::Ok;
}
