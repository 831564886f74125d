#include "CNoteRecord.h"

void CNoteRecord::Clear()
{
    ClearItemFields(*this, Fields());
}

bool CNoteRecord::IsEmpty() const
{
    return ItemFieldsEmpty(*this, Fields());
}

void CNoteRecord::Assign(const CNoteRecord& other)
{
    Clear();
    *this = other;
}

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
