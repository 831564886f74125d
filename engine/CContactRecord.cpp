#include "CContactRecord.h"

void CContactRecord::Clear()
{
    ClearItemFields(*this, Fields());
}

bool CContactRecord::IsEmpty() const
{
    return ItemFieldsEmpty(*this, Fields());
}

void CContactRecord::Assign(const CContactRecord& other)
{
    Clear();
    *this = other;
}

const std::array<ItemField<CContactRecord>, 71>& CContactRecord::Fields()
{
    static const std::array<ItemField<CContactRecord>, 71> kFields = {{
        {&CContactRecord::CanDelete, "OPFContactCanDelete", ItemValueForm::Content},
        {&CContactRecord::CanEdit, "OPFContactCanEdit", ItemValueForm::Content},
        {&CContactRecord::CellPhone, "OPFContactCopyCellPhone", ItemValueForm::Content},
        {&CContactRecord::MainPhone, "OPFContactMainPhone", ItemValueForm::Content},
        {&CContactRecord::AssistantPhone, "OPFContactCopyAssistantPhone", ItemValueForm::Content},
        {&CContactRecord::CustomPhone1, "OPFContactCopyCustomPhone1", ItemValueForm::Content},
        {&CContactRecord::CustomPhone2, "OPFContactCopyCustomPhone2", ItemValueForm::Content},
        {&CContactRecord::CustomPhone3, "OPFContactCopyCustomPhone3", ItemValueForm::Content},
        {&CContactRecord::CustomPhone4, "OPFContactCopyCustomPhone4", ItemValueForm::Content},
        {&CContactRecord::Pager, "OPFContactCopyPager", ItemValueForm::Content},
        {&CContactRecord::FirstName, "OPFContactCopyFirstName", ItemValueForm::Content},
        {&CContactRecord::LastName, "OPFContactCopyLastName", ItemValueForm::Content},
        {&CContactRecord::MiddleName, "OPFContactCopyMiddleName", ItemValueForm::Content},
        {&CContactRecord::NickName, "OPFContactCopyNickName", ItemValueForm::Content},
        {&CContactRecord::Age, "OPFContactCopyAge", ItemValueForm::Content},
        {&CContactRecord::NameSuffix, "OPFContactCopySetNameSuffix", ItemValueForm::Content},
        {&CContactRecord::SpousesName, "OPFContactCopySpousesName", ItemValueForm::Content},
        {&CContactRecord::Title, "OPFContactCopyTitle", ItemValueForm::Content},
        {&CContactRecord::Anniversary, "OPFContactCopyAnniversary", ItemValueForm::DisplayDate},
        {&CContactRecord::AstrologySign, "OPFContactCopyAstrologySign", ItemValueForm::Content},
        {&CContactRecord::Birthday, "OPFContactCopyBirthday", ItemValueForm::DisplayDate},
        {&CContactRecord::BloodType, "OPFContactCopyBloodType", ItemValueForm::Content},
        {&CContactRecord::Children, "OPFContactCopyChildren", ItemValueForm::Content},
        {&CContactRecord::Interests, "OPFContactCopyInterests", ItemValueForm::Content},
        {&CContactRecord::Email1, "OPFContactCopyEmailAddressList", ItemValueForm::TypedAddresses, 0},
        {&CContactRecord::Email2, "OPFContactCopyEmailAddressList", ItemValueForm::TypedAddresses, 1},
        {&CContactRecord::Email3, "OPFContactCopyEmailAddressList", ItemValueForm::TypedAddresses, 2},
        {&CContactRecord::ImAddress, "OPFContactCopyIMAddressList", ItemValueForm::TypedAddresses, 5},
        {&CContactRecord::BusinessStreetAddress, "OPFContactCopyBusinessStreetAddress", ItemValueForm::Content},
        {&CContactRecord::BusinessCity, "OPFContactCopyBusinessCity", ItemValueForm::Content},
        {&CContactRecord::BusinessState, "OPFContactCopyBusinessState", ItemValueForm::Content},
        {&CContactRecord::BusinessZip, "OPFContactCopyBusinessZip", ItemValueForm::Content},
        {&CContactRecord::BusinessCountry, "OPFContactCopyBusinessCountry", ItemValueForm::Content},
        {&CContactRecord::BusinessCompany, "OPFContactCopyBusinessCompany", ItemValueForm::Content},
        {&CContactRecord::BusinessDepartment, "OPFContactCopyBusinessDepartment", ItemValueForm::Content},
        {&CContactRecord::BusinessOffice, "OPFContactCopyBusinessOffice", ItemValueForm::Content},
        {&CContactRecord::BusinessTitle, "OPFContactCopyBusinessTitle", ItemValueForm::Content},
        {&CContactRecord::BusinessFax, "OPFContactCopyBusinessFax", ItemValueForm::Content},
        {&CContactRecord::BusinessPhone, "OPFContactCopyBusinessPhone", ItemValueForm::Content},
        {&CContactRecord::BusinessPhone2, "OPFContactCopyBusinessPhone2", ItemValueForm::Content},
        {&CContactRecord::BusinessHomePage, "OPFContactCopyBusinessHomePage", ItemValueForm::Content},
        {&CContactRecord::CustomDate1, "OPFContactCopyCustomDate1", ItemValueForm::Content},
        {&CContactRecord::CustomDate2, "OPFContactCopyCustomDate2", ItemValueForm::Content},
        {&CContactRecord::Custom1Data, "OPFContactCopyCustom1Data", ItemValueForm::Content},
        {&CContactRecord::Custom2Data, "OPFContactCopyCustom2Data", ItemValueForm::Content},
        {&CContactRecord::Custom3Data, "OPFContactCopyCustom3Data", ItemValueForm::Content},
        {&CContactRecord::Custom4Data, "OPFContactCopyCustom4Data", ItemValueForm::Content},
        {&CContactRecord::CustomData5, "OPFContactCustomData5", ItemValueForm::Content},
        {&CContactRecord::CustomData6, "OPFContactCustomData6", ItemValueForm::Content},
        {&CContactRecord::CustomData7, "OPFContactCustomData7", ItemValueForm::Content},
        {&CContactRecord::CustomData8, "OPFContactCustomData8", ItemValueForm::Content},
        {&CContactRecord::DefaultEmailAddress, "OPFContactCopyDefaultEmailAddress", ItemValueForm::Address},
        {&CContactRecord::DefaultIMAddress, "OPFContactCopyDefaultIMAddress", ItemValueForm::Address},
        {&CContactRecord::DisplayName, "OPFContactCopyDisplayName", ItemValueForm::Content},
        {&CContactRecord::ContactImage, "OPFContactCopyContactImage", ItemValueForm::Content},
        {&CContactRecord::FuriganaChildrensNames, "OPFContactCopyFuriganaChildrensNames", ItemValueForm::Content},
        {&CContactRecord::HomeStreetAddress, "OPFContactCopyHomeStreetAddress", ItemValueForm::Content},
        {&CContactRecord::HomeCity, "OPFContactCopyHomeCity", ItemValueForm::Content},
        {&CContactRecord::HomeState, "OPFContactCopyHomeState", ItemValueForm::Content},
        {&CContactRecord::HomeCountry, "OPFContactCopyHomeCountry", ItemValueForm::Content},
        {&CContactRecord::HomeZip, "OPFContactCopyHomeZip", ItemValueForm::Content},
        {&CContactRecord::HomeFax, "OPFContactCopyHomeFax", ItemValueForm::Content},
        {&CContactRecord::HomePhone, "OPFContactCopyHomePhone", ItemValueForm::Content},
        {&CContactRecord::HomePhone2, "OPFContactCopyHomePhone2", ItemValueForm::Content},
        {&CContactRecord::HomeWebPage, "OPFContactCopyHomeWebPage", ItemValueForm::Content},
        {&CContactRecord::ModDate, "OPFContactCopyModDate", ItemValueForm::DisplayDate},
        {&CContactRecord::FlagStatus, "OPFContactGetFlagStatus", ItemValueForm::Content},
        {&CContactRecord::IsJapaneseContact, "OPFContactIsJapaneseContact", ItemValueForm::Content},
        {&CContactRecord::Notes, "OPFContactCopyNotes", ItemValueForm::Content},
        {&CContactRecord::NotesPlain, "OPFContactCopyNotesPlain", ItemValueForm::Content},
        {&CContactRecord::Type, "OPFContactType", ItemValueForm::Content},
    }};
    return kFields;
}
