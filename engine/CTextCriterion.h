#pragma once

#include <QString>
#include <QStringList>

// A filter criterion over one text of a message (sender, recipients or subject): mode 0 passes
// everything, 1 passes a text that contains one of the listed texts, 2 one that contains none;
// both compared case-blind. An empty listed text is contained in every text.
class CTextCriterion
{
public:
    int m_nMode = 0;
    QStringList m_texts;

    bool Matches(const QString& value) const;
};
