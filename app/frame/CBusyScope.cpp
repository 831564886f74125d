/*
 * Calls the owner's EnterBusy on construction and LeaveBusy on destruction.
 */
#include "CBusyScope.h"

#include "CArchiveOperations.h"

CBusyScope::CBusyScope(CArchiveOperations& owner) : m_owner(owner)
{
    m_owner.EnterBusy();
}

CBusyScope::~CBusyScope()
{
    m_owner.LeaveBusy();
}
