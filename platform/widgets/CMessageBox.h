#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// The program's message box. Tests switch on test mode: no box is shown, the text is
// recorded and the box returns the answer queued beforehand (or its default button).
class CMessageBox
{
public:
    enum class Buttons
    {
        Ok,
        OkCancel,
        YesNo,
        YesNoCancel
    };
    enum class Icon
    {
        Default,
        Information,
        Warning,
        Question,
        Critical
    };
    // Values of the classic dialog results.
    enum class Answer
    {
        Ok = 1,
        Cancel = 2,
        Yes = 6,
        No = 7
    };

    // Captioned with the application's display name. An OK-only box without an icon of its
    // own shows the warning icon.
    static Answer Show(QWidget* parent, const QString& text, Buttons buttons = Buttons::Ok, Icon icon = Icon::Default);

    static void SetTestMode(bool on);
    static bool IsTestMode();
    static void SetNextAnswer(Answer answer);
    static QStringList ShownTexts();
    // The icon that each recorded box shows, parallel to ShownTexts (Warning for an OK-only box
    // without an icon of its own, Default for no icon).
    static QList<Icon> ShownIcons();
    static void ClearShownTexts();

private:
    static Answer DefaultAnswer(Buttons buttons);
};
