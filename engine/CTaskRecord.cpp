/*
 * Maps each of a task's eight text fields to the element name that fills it and the form its value
 * takes, and builds the task's property text from its start and due dates.
 */
#include "CTaskRecord.h"

#include "ItemPropertyText.h"
#include "OlmDateText.h"

const std::array<ItemField<CTaskRecord>, 8>& CTaskRecord::Fields()
{
    // A function-local static built once on first call; entries follow member order, and Priority
    // is the only one whose element name uses Get rather than Copy.
    static const std::array<ItemField<CTaskRecord>, 8> kFields = {{
        {&CTaskRecord::DueDateTime, "OPFTaskCopyDueDateTime", ItemValueForm::LocalDate},
        {&CTaskRecord::ModDate, "OPFTaskCopyModDate", ItemValueForm::LocalDate},
        {&CTaskRecord::Name, "OPFTaskCopyName", ItemValueForm::Content},
        {&CTaskRecord::Note, "OPFTaskCopyNote", ItemValueForm::Content},
        {&CTaskRecord::NotePlain, "OPFTaskCopyNotePlain", ItemValueForm::Content},
        {&CTaskRecord::ReminderTime, "OPFTaskCopyReminderTime", ItemValueForm::LocalDate},
        {&CTaskRecord::StartDateTime, "OPFTaskCopyStartDateTime", ItemValueForm::LocalDate},
        {&CTaskRecord::Priority, "OPFTaskGetPriority", ItemValueForm::Content},
    }};
    return kFields;
}

QString CTaskRecord::FormatTaskItemList() const
{
    // The task's dates were shifted to local time when read.
    const QString start =
        AppendItemLine(QString(), LocalDateToFileTimeText(StartDateTime), QStringLiteral("START DATE"));
    // The due date line is appended after the start date line, so the start date comes first in
    // the text.
    return AppendItemLine(start, LocalDateToFileTimeText(DueDateTime), QStringLiteral("DUE DATE"));
}
