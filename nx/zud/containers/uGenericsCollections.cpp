/*
 * Holds the failure paths of the list and hash set templates, which check their arguments and
 * state before calling in here.
 */
#include "nx/zud/containers/uGenericsCollections.h"

namespace nx_generics {

void RaiseOutOfRange() { throw EArgumentOutOfRangeException(u"Argument out of range"); }

void RaiseNilArgument(const char16_t* name) {
  throw EArgumentNilException(Format(u"Argument %s must not be nil", {name}));
}

void RaiseAddListWithoutList() {
  // The list units report their assertions under their unit path.
  AssertFailed(u"Assertion failure", "source/nx/zud/uGenericsCollections", 498);
}

void RaiseChangeDuringIteration() {
  AssertFailed(SNxGenericsChangeDuringIteration, "source/nx/zud/uGenericsCollections", 1031);
}

// Runs in the catch block of the noexcept ReleaseAllItems, so an exception escaping from here
// would terminate the program.
void ReportDestroyError(const String& className, const std::exception_ptr& e) {
  OutputDebugString(Format(u"Error in %s.Destroy()\r\n%s", {className, ExceptionMessageOf(e)}));
}


}  // namespace nx_generics
