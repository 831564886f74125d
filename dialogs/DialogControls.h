#pragma once

#include "CResourceIcons.h"
#include "ControlId.h"

#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

// Makes a child control with its object name and numeric id.
template <typename T, typename... Args>
T* MakeDialogControl(QWidget* parent, const char* name, int id, Args&&... args)
{
    auto* control = new T(std::forward<Args>(args)..., parent);
    control->setObjectName(QString::fromLatin1(name));
    SetControlId(control, id);
    return control;
}

// A push button with an optional icon and tool tip that Enter never presses: the pages and the
// search window keep Enter for themselves.
inline QPushButton* MakeDialogButton(QWidget* parent, const char* name, int id, const QString& text,
                                     const char* icon = nullptr, const char* toolTip = nullptr)
{
    auto* button = MakeDialogControl<QPushButton>(parent, name, id, text);
    if (icon != nullptr)
        button->setIcon(CResourceIcons::Named(QString::fromLatin1(icon)));
    if (toolTip != nullptr)
        button->setToolTip(QString::fromLatin1(toolTip));
    button->setAutoDefault(false);
    return button;
}

// A path field that only Browse fills: it takes no typing and looks it, drawn on the window's
// colour instead of the white of a field that does.
inline void MakeBrowseOnlyField(QLineEdit* edit)
{
    edit->setReadOnly(true);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    edit->setPalette(palette);
}
