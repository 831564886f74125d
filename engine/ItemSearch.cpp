/*
 * Applies the Find criteria to the item an item reader holds, and counts items for the Find
 * reports. Text criteria are matched against upper-cased fields and date criteria against the
 * local received time. Report counting goes through CFindCriteria::CountName, using a key chosen
 * by the report mode.
 */
#include "ItemSearch.h"

#include "CFindCriteria.h"
#include "COlmItemReader.h"
#include "OlmDateText.h"

namespace {

bool ContainsUpperCased(const QString& text, const QString& wanted)
{
    // An unset criterion passes. The wanted text is not upper-cased here, so it must arrive
    // upper-cased to match.
    return wanted.isEmpty() || text.toUpper().contains(wanted);
}

// The received date part: the text before its last blank, empty without one.
QString DatePart(const QString& received)
{
    const qsizetype blank = received.lastIndexOf(QLatin1Char(' '));
    // "2011-07-08 09:00:00" gives "2011-07-08".
    return blank < 0 ? QString() : received.left(blank);
}

// Every "sender -> recipient" pair of the ";"-joined list. The walk ends at an empty
// entry at the front, so a list that starts with ";" gives no pair.
void CountPairs(const QString& from, const QString& to, CFindCriteria& criteria)
{
    const QString sender = from.trimmed();
    QString rest = to.toLower() + QLatin1Char(';');
    // The appended ";" gives the last recipient a separator too, and the loop stops once at is 0
    // or negative. For the sender "x" and the list "a;b", rest goes "a;b;" then "b;" then "",
    // counting "x -> a" and "x -> b".
    for (qsizetype at = rest.indexOf(QLatin1Char(';')); at > 0; at = rest.indexOf(QLatin1Char(';'))) {
        QString recipient = rest.left(at);
        recipient.remove(QLatin1Char(';'));
        criteria.CountName((sender + QStringLiteral(" -> ") + recipient.trimmed()).toLower().trimmed());
        rest = rest.mid(at + 1);
    }
}

} // namespace

bool MatchesFindCriteria(const COlmItemReader& reader, const QString& localReceived, const CFindCriteria& criteria)
{
    if (!ContainsUpperCased(reader.m_strTo, criteria.m_strTo))
        return false;
    const QDateTime received = ParseDateText(localReceived, Qt::LocalTime);
    // Both bounds are strict, so an item received exactly at the before or after time fails that
    // test.
    if (criteria.m_bUseBefore && !(received.isValid() && received < criteria.m_dtBefore))
        return false;
    if (criteria.m_bUseAfter && !(received.isValid() && received > criteria.m_dtAfter))
        return false;
    if (!ContainsUpperCased(reader.m_strFrom, criteria.m_strFrom))
        return false;
    if (!ContainsUpperCased(reader.m_strSubject, criteria.m_strSubject))
        return false;
    // Only the value 1 requires attachments; any other value leaves this test off.
    return criteria.m_bAttachments != 1 || !reader.m_strAttachmentList.isEmpty();
}

void CountReportNames(const QString& classText, const COlmItemReader& reader, CFindCriteria& criteria)
{
    // Report modes not listed here count nothing.
    switch (criteria.m_nMode) {
    case ReportModeItemTypes:
        criteria.CountName(classText);
        break;
    case ReportModeFlowByDate:
        criteria.CountName(DatePart(reader.m_strReceived));
        break;
    case ReportModeFlowBySender:
        criteria.CountName(reader.m_strFrom.toLower());
        break;
    case ReportModeInteraction:
        CountPairs(reader.m_strFrom, reader.m_strTo, criteria);
        break;
    default:
        break;
    }
}
