/*
 * Raises the sorted-list refusal for the value setters of TNxStrings.
 */
#include "nx/zud/containers/uGenericsStrings.h"

namespace nx_strings {

// Callers raise it before changing any item.
void RaiseSortedListError() { throw EStringListError(u"Operation not allowed on sorted list"); }

}  // namespace nx_strings
