#pragma once

#include <QString>

class CFindCriteria;
class COlmItemReader;

// The search tests of a Find run on the mail item the reader holds: each criterion that is
// set must pass. The received time is taken as shifted to local time, the clock of the
// dialog's dates; an item without a readable received time fails both date tests.
bool MatchesFindCriteria(const COlmItemReader& reader, const QString& localReceived, const CFindCriteria& criteria);

// Counts one item under the name (or names) that the criteria's report mode keys it by:
// the class text, the received date, the sender, or each sender-to-recipient pair.
void CountReportNames(const QString& classText, const COlmItemReader& reader, CFindCriteria& criteria);
