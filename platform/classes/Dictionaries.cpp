/*
 * Holds the throws of the dictionary templates in one non-template place, each with its fixed
 * message.
 */
#include "platform/classes/Dictionaries.h"

namespace nx_detail {

void RaiseDictionaryDuplicate() { throw EListError(u"Duplicates not allowed"); }
void RaiseDictionaryItemNotFound() { throw EListError(u"Item not found"); }
void RaiseDictionaryCapacity() { throw EArgumentOutOfRangeException(u"Argument out of range"); }
// Overwriting a present key's value leaves the version as it was, so enumeration goes on.
void RaiseDictionaryChanged() { throw EInvalidOperation(u"Collection was modified during enumeration"); }

}  // namespace nx_detail
