/*
 * Maps each contact member to the element that fills it and renders a contact as two texts: a card
 * and a property list. Fields() pairs members with element names and a value form, while the two
 * renderers walk their own static tables, kCardLines and kPropertyLines, which pick members
 * through pointers-to-member and set their own order and labels. FormatText and FormatItemList
 * only read the record, and they rebuild the text at each step from what AppendLabelLine or
 * AppendItemLine returns. The card writes dates as the stored display texts, while the property
 * list turns its two flagged dates into FILETIME numbers.
 */
#include "CContactRecord.h"

#include "ItemPropertyText.h"
#include "OlmDateText.h"

// Built once, on the first call, as a function-local static; later calls return the same array.
// The size 71 appears here and in the header, and both must change when a member is added; a
// shorter initializer list still compiles and leaves the trailing entries with null member
// pointers.
const std::array<ItemField<CContactRecord>, 71>& CContactRecord::Fields()
{
    // Rows follow the declaration order of the members. Email1, Email2 and Email3 read the same
    // address-list element and differ only by the trailing number (0, 1, 2); ImAddress reads the
    // IM list with 5. Only Anniversary, Birthday and ModDate use DisplayDate; CustomDate1 and
    // CustomDate2 are read as Content like the plain texts, and the two default addresses use
    // Address.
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

namespace {

// A labelled line of the card, or (with no field) a section header written always.
struct CardLine
{
    // Written exactly as given: either the label of a field line, or a whole section header that
    // already carries its own line breaks.
    const char* label;
    // Null marks a header row: FormatText appends the label directly and reads no member.
    QString CContactRecord::*field;
};

// The card in reading order: identity and job lines first, then sections for phones, internet,
// addresses, personal and custom data, each opened by a null-field row. The labels Street, City,
// State, Country and ZipCode occur twice, under WORK and under HOME, so a label alone does not
// tell which member filled a line. Dates such as BirthDay and Anniversary go out as the stored
// display texts, not converted.
const CardLine kCardLines[] = {
    {"First Name", &CContactRecord::FirstName},
    {"Middle Name", &CContactRecord::MiddleName},
    {"Last Name", &CContactRecord::LastName},
    {"Age", &CContactRecord::Age},
    {"BirthDay", &CContactRecord::Birthday},
    {"Job Title", &CContactRecord::BusinessTitle},
    {"Office", &CContactRecord::BusinessOffice},
    {"Department", &CContactRecord::BusinessDepartment},
    {"Company", &CContactRecord::BusinessCompany},
    {"\r\nPHONE DETAILS:\r\n", nullptr},
    {"Mobile", &CContactRecord::CellPhone},
    {"Primary Phone", &CContactRecord::MainPhone},
    {"Work Phone1", &CContactRecord::BusinessPhone},
    {"Work Phone2", &CContactRecord::BusinessPhone2},
    {"Home Phone1", &CContactRecord::HomePhone},
    {"Home Phone2", &CContactRecord::HomePhone2},
    {"Work Fax", &CContactRecord::BusinessFax},
    {"Home Fax", &CContactRecord::HomeFax},
    {"Pager", &CContactRecord::Pager},
    {"Assistant", &CContactRecord::AssistantPhone},
    {"Phone1", &CContactRecord::CustomPhone1},
    {"Phone2", &CContactRecord::CustomPhone2},
    {"Phone3", &CContactRecord::CustomPhone3},
    {"Phone4", &CContactRecord::CustomPhone4},
    {"\r\nINTERNET DETAILS:\r\n", nullptr},
    {"Default Email Address", &CContactRecord::DefaultEmailAddress},
    {"Default IM-Address", &CContactRecord::DefaultIMAddress},
    {"Work Email Address(s)", &CContactRecord::Email1},
    {"Home Email Address(s)", &CContactRecord::Email2},
    {"Other Email Address(s)", &CContactRecord::Email3},
    {"IM Address(s)", &CContactRecord::ImAddress},
    {"Work Web Page", &CContactRecord::BusinessHomePage},
    {"Home Web Page", &CContactRecord::HomeWebPage},
    {"\r\nADDRESS(s) DETAILS:\r\n", nullptr},
    {"WORK :\r\n", nullptr},
    {"Street", &CContactRecord::BusinessStreetAddress},
    {"City", &CContactRecord::BusinessCity},
    {"State", &CContactRecord::BusinessState},
    {"Country", &CContactRecord::BusinessCountry},
    {"ZipCode", &CContactRecord::BusinessZip},
    {"HOME :\r\n ", nullptr},
    {"Street", &CContactRecord::HomeStreetAddress},
    {"City", &CContactRecord::HomeCity},
    {"State", &CContactRecord::HomeState},
    {"Country", &CContactRecord::HomeCountry},
    {"ZipCode", &CContactRecord::HomeZip},
    {"\r\nPERSONAL DETAILS:\r\n", nullptr},
    {"AstrologySign", &CContactRecord::AstrologySign},
    {"NickName", &CContactRecord::NickName},
    {"Title", &CContactRecord::Title},
    {"Interests", &CContactRecord::Interests},
    {"BloodType", &CContactRecord::BloodType},
    {"SpousesName", &CContactRecord::SpousesName},
    {"Anniversary", &CContactRecord::Anniversary},
    {"Children", &CContactRecord::Children},
    {"NameSuffix", &CContactRecord::NameSuffix},
    {"CustomDate1", &CContactRecord::CustomDate1},
    {"CustomDate2", &CContactRecord::CustomDate2},
    {"\r\nCUSTOMDATA DETAILS:\r\n", nullptr},
    {"Custom1Data", &CContactRecord::Custom1Data},
    {"Custom2Data", &CContactRecord::Custom2Data},
    {"Custom3Data", &CContactRecord::Custom3Data},
    {"Custom4Data", &CContactRecord::Custom4Data},
    {"Custom5Data", &CContactRecord::CustomData5},
    {"Custom6Data", &CContactRecord::CustomData6},
    {"Custom7Data", &CContactRecord::CustomData7},
    {"Custom8Data", &CContactRecord::CustomData8},
};

// A property line of the contact; dates go out as FILETIME numbers.
struct PropertyLine
{
    // The property name, written as given, inner spaces included.
    const char* name;
    QString CContactRecord::*field;
    // Set only on the last two rows; those values pass through OlmDateToFileTimeText before being
    // written.
    bool date = false;
};

// Rows are written in table order, one line per row, so a member named several times appears
// several times: DisplayName under two names, HomeZip under three, LastName as both YOMI LAST NAME
// and SURNAME, and each work address member twice. The two date rows come last.
const PropertyLine kPropertyLines[] = {
    {"YOMI COMPANY NAME", &CContactRecord::BusinessCompany},
    {"FILE UNDER", &CContactRecord::DisplayName},
    {"DEPARTMENT", &CContactRecord::BusinessDepartment},
    {"POSTAL ADDRESS ID", &CContactRecord::HomeZip},
    {"HTML WEBPAGE", &CContactRecord::BusinessHomePage},
    {"YOMI FIRST NAME", &CContactRecord::FirstName},
    {"YOMI LAST NAME", &CContactRecord::LastName},
    {"WORK ADDRESS STREET", &CContactRecord::BusinessStreetAddress},
    {"WORK ADDRESS CITY", &CContactRecord::BusinessCity},
    {"WORK ADDRESS STATE", &CContactRecord::BusinessState},
    {"WORK ADDRESS POSTAL CODE", &CContactRecord::BusinessZip},
    {"WORK ADDRESS COUNTRY", &CContactRecord::BusinessCountry},
    {"INSTANT MESSAGING ADDRESS", &CContactRecord::ImAddress},
    {"EMAIL1 EMAIL ADDRESS", &CContactRecord::Email1},
    {"EMAIL2 EMAIL ADDRESS", &CContactRecord::Email2},
    {"EMAIL3 EMAIL ADDRESS", &CContactRecord::Email3},
    {"BUSINESS TELEPHONE NUMBER", &CContactRecord::BusinessPhone},
    {"HOME TELEPHONE NUMBER", &CContactRecord::HomePhone},
    {"SURNAME", &CContactRecord::LastName},
    {"ORIGINAL DISPLAY NAME", &CContactRecord::DisplayName},
    {"COMPANY NAME", &CContactRecord::BusinessCompany},
    {"TITLE", &CContactRecord::Title},
    {"DEPARTMENT NAME", &CContactRecord::BusinessDepartment},
    {"PRIMARY TELEPHONE NUMBER", &CContactRecord::MainPhone},
    {"BUSINESS2 TELEPHONE NUMBER", &CContactRecord::BusinessPhone2},
    {"MOBILE TELEPHONE NUMBER", &CContactRecord::CellPhone},
    {"PAGER TELEPHONE NUMBER", &CContactRecord::Pager},
    {"BUSINESS FAX NUMBER", &CContactRecord::BusinessFax},
    {"HOME FAX NUMBER", &CContactRecord::HomeFax},
    {"COUNTRY", &CContactRecord::HomeCountry},
    {"BUSINESS ADDRESS COUNTRY", &CContactRecord::BusinessCountry},
    {"BUSINESS ADDRESS CITY", &CContactRecord::BusinessCity},
    {"STATE OR PROVINCE", &CContactRecord::HomeState},
    {"BUSINESS ADDRESS  STATE OR PROVINCE", &CContactRecord::BusinessState},
    {"STREET ADDRESS", &CContactRecord::HomeStreetAddress},
    {"BUSINESS ADDRESS STREET", &CContactRecord::BusinessStreetAddress},
    {"POSTAL CODE", &CContactRecord::HomeZip},
    {"BUSINESS ADDRESS POSTAL CODE", &CContactRecord::BusinessZip},
    {"ASSISTANT TELEPHONE NUMBER", &CContactRecord::AssistantPhone},
    {"HOME2 TELEPHONE NUMBER", &CContactRecord::HomePhone2},
    {"HOBBIES", &CContactRecord::Interests},
    {"MIDDLE NAME", &CContactRecord::MiddleName},
    {"PROFESSION", &CContactRecord::BusinessTitle},
    {"SPOUSE NAME", &CContactRecord::SpousesName},
    {"NICKNAME", &CContactRecord::NickName},
    {"PERSONAL HOME PAGE", &CContactRecord::HomeWebPage},
    {"BUSINESS HOME PAGE", &CContactRecord::BusinessHomePage},
    {"HOME ADDRESS CITY", &CContactRecord::HomeCity},
    {"HOME ADDRESS COUNTRY", &CContactRecord::HomeCountry},
    {"HOME ADDRESS POSTAL CODE", &CContactRecord::HomeZip},
    {"HOME ADDRESS STATE OR PROVINCE", &CContactRecord::HomeState},
    {"HOME ADDRESS STREET", &CContactRecord::HomeStreetAddress},
    {"WEDDING_ANNIVERSARY", &CContactRecord::Anniversary, true},
    {"BIRTHDAY", &CContactRecord::Birthday, true},
};

// Only the letters a to z change; other characters of the name stay as they are.
QString UpperCasedAscii(QString text)
{
    // The parameter is a by-value copy, so writing through the non-const QChar references changes
    // only the string that is returned. For example, "café bar" becomes "CAFé BAR": é lies outside
    // a to z and is kept, where QString::toUpper would have changed it.
    for (QChar& c : text) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return text;
}

} // namespace

QString CContactRecord::FormatText() const
{
    // The card opens with the display name followed by CR LF LF; the suffix holds no letters, so
    // upper-casing leaves it unchanged. An empty DisplayName leaves only those three break
    // characters.
    QString text = UpperCasedAscii(DisplayName + QStringLiteral("\r\n\n"));
    for (const CardLine& line : kCardLines) {
        const QString label = QString::fromLatin1(line.label);
        // Header rows are appended verbatim; field rows go through AppendLabelLine with the
        // member's value and label, and its result replaces the text built so far.
        text = line.field ? AppendLabelLine(text, this->*line.field, label) : text + label;
    }
    return text;
}

QString CContactRecord::FormatItemList() const
{
    // Starts empty; each row's AppendItemLine result becomes the new text.
    QString text;
    for (const PropertyLine& line : kPropertyLines) {
        const QString& value = this->*line.field;
        // Only rows with date set are converted; every other value is passed on as stored.
        text = AppendItemLine(text, line.date ? OlmDateToFileTimeText(value) : value, QString::fromLatin1(line.name));
    }
    return text;
}
