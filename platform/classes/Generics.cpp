/*
 * Reports, by exception, an element type that DefaultCompare or DefaultEquals cannot handle.
 */
#include "platform/classes/Generics.h"

namespace nx_detail {

void NoDefaultComparison(const std::type_info& type) {
  throw ENotSupportedException(Format(u"Type %s has no default comparison", {ClassNameOf(type)}));
}

}  // namespace nx_detail
