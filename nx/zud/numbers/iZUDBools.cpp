/*
 * Turns a bool into a one-letter text and back.
 */
#include "nx/zud/numbers/iZUDBools.h"

String ZUDBool::ToStr(bool Value) { return Value ? u"A" : u"N"; }

bool ZUDBool::ToBool(StringView Value) { return Value == u"A" || Value == u"a"; }
