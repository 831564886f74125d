#pragma once

#include <QObject>

// The numeric id of a control inside its window, kept as a property so that the ids
// callers know a control by keep working.
void SetControlId(QObject* control, int id);
int ControlId(const QObject* control); // 0 when none was set

// The first descendant of the parent of that type with the id, or null.
template <typename T>
T* FindControl(const QObject* parent, int id)
{
    if (parent == nullptr)
        return nullptr;
    const auto children = parent->findChildren<T*>();
    for (T* child : children) {
        if (ControlId(child) == id)
            return child;
    }
    return nullptr;
}
