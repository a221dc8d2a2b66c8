/*
 * Reports the page index held by the owner form, its Qt parent, which also deletes it.
 */
#include "frmQuorvaR.h"

#include "frmQuorvaRForm.h"

TFormQuorvaR::TFormQuorvaR(TFormQuorvaRForm& owner)
    : QWidget(&owner)
    , Owner(owner)
{
    setObjectName(QStringLiteral("FormQuorvaR"));
}

TFormQuorvaR::~TFormQuorvaR() = default;

int TFormQuorvaR::CurrentPageIndex() const
{
    return Owner.PageIndex;
}
