#pragma once

#include "ControlId.h"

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
