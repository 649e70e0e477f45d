/*
 * Throws the cast error out of line for the IntfCast templates.
 */
#include "platform/runtime/IntfCast.h"

void RaiseIntfCastError() { throw EIntfCastError(u"Interface not supported"); }
