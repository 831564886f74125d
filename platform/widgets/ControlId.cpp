/*
 * Stores and reads a control's numeric id as a dynamic Qt property, and a null control or an unset
 * id reads back as 0.
 */
#include "ControlId.h"

#include <QVariant>

namespace {
constexpr char kControlIdProperty[] = "olmControlId";
}

void SetControlId(QObject* control, int id)
{
    if (control != nullptr)
        control->setProperty(kControlIdProperty, id);
}

int ControlId(const QObject* control)
{
    return control != nullptr ? control->property(kControlIdProperty).toInt() : 0;
}
