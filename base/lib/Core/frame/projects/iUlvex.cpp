/*
 * Obtains session contexts either by cloning an existing one at company level and marking the
 * clone with a class id, or by asking a cache for a new one.
 */
#include "base/lib/Core/frame/projects/iUlvex.h"

#include "platform/runtime/IntfCast.h"
#include "platform/runtime/SysUtils.h"

TIntfPtr<INxContext> CloneCompanyContext(const TIntfPtr<INxContext>& AContext) {
  NX_ASSERT(AContext, u"Context is not assigned");
  TIntfPtr<INxContext> clone = AContext->Clone(clCompany);
  TIntfPtr<INxHostCompanyContext> host = IntfCast<INxHostCompanyContext>(clone);
  if (!host) RaiseIntfCastError();  // a nil clone offers nothing
  // The class id goes in through the host interface, but callers receive the same clone as
  // INxContext.
  host->SetContextClass(kCompanyContextClassId);
  return clone;
}

TIntfPtr<INxContext> CreateContextFromCache(const TIntfPtr<IInterface>& ACache) {
  if (TIntfPtr<INxCompanyCache> company = Supports<INxCompanyCache>(ACache)) return company->CreateContext();
  if (TIntfPtr<INxCentralCache> central = Supports<INxCentralCache>(ACache)) return central->CreateContext();
  return nullptr;
}
