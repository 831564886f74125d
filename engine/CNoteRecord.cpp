/*
 * Lists the note's fields for CItemRecord. The two entries without an element are never filled
 * from the file, so a read leaves them empty.
 */
#include "CNoteRecord.h"

const std::array<ItemField<CNoteRecord>, 5>& CNoteRecord::Fields()
{
    static const std::array<ItemField<CNoteRecord>, 5> kFields = {{
        {&CNoteRecord::Title, "OPFNoteCopyTitle", ItemValueForm::Content},
        {&CNoteRecord::ModDate, "OPFNoteCopyModDate", ItemValueForm::LocalDate},
        {&CNoteRecord::NonHTMLText, "OPFNoteCopyNonHTMLText", ItemValueForm::Content},
        {&CNoteRecord::Category, nullptr, ItemValueForm::NotInFile},
        {&CNoteRecord::HtmlText, nullptr, ItemValueForm::NotInFile},
    }};
    return kFields;
}
