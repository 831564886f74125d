#pragma once

#include "CItemRecord.h"

#include <QString>

#include <array>

// A contact of an address-book file: 71 texts in the order of the file's elements, copied by value.
// Dates are display texts ("YYYY-MM-DD HH:MM:SS"), UTC unless marked local; a local one
// becomes a FILETIME through LocalDateToFileTimeText.
class CContactRecord : public CItemRecord<CContactRecord>
{
public:
    QString CanDelete;
    QString CanEdit;
    QString CellPhone;
    QString MainPhone;
    QString AssistantPhone;
    QString CustomPhone1;
    QString CustomPhone2;
    QString CustomPhone3;
    QString CustomPhone4;
    QString Pager;
    QString FirstName;
    QString LastName;
    QString MiddleName;
    QString NickName;
    QString Age;
    QString NameSuffix;
    QString SpousesName;
    QString Title;
    QString Anniversary; // UTC
    QString AstrologySign;
    QString Birthday; // UTC
    QString BloodType;
    QString Children;
    QString Interests;
    QString Email1;
    QString Email2;
    QString Email3;
    QString ImAddress;
    QString BusinessStreetAddress;
    QString BusinessCity;
    QString BusinessState;
    QString BusinessZip;
    QString BusinessCountry;
    QString BusinessCompany;
    QString BusinessDepartment;
    QString BusinessOffice;
    QString BusinessTitle;
    QString BusinessFax;
    QString BusinessPhone;
    QString BusinessPhone2;
    QString BusinessHomePage;
    QString CustomDate1;
    QString CustomDate2;
    QString Custom1Data;
    QString Custom2Data;
    QString Custom3Data;
    QString Custom4Data;
    QString CustomData5;
    QString CustomData6;
    QString CustomData7;
    QString CustomData8;
    QString DefaultEmailAddress;
    QString DefaultIMAddress;
    QString DisplayName;
    QString ContactImage;
    QString FuriganaChildrensNames;
    QString HomeStreetAddress;
    QString HomeCity;
    QString HomeState;
    QString HomeCountry;
    QString HomeZip;
    QString HomeFax;
    QString HomePhone;
    QString HomePhone2;
    QString HomeWebPage;
    QString ModDate; // UTC
    QString FlagStatus;
    QString IsJapaneseContact;
    QString Notes;
    QString NotesPlain;
    QString Type;

    // The card text: the upper-cased display name, then labelled lines under section headers.
    QString FormatText() const;
    // The property text of the contact's fields; the two dates as FILETIME numbers.
    QString FormatItemList() const;

    // Every field in declaration order with the element that fills it.
    static const std::array<ItemField<CContactRecord>, 71>& Fields();
};
