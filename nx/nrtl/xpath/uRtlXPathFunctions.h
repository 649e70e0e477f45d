// The XPath 1.0 core function library: the 27 functions, each a TDomXPathFunction
// bound by a function call of that name without prefix. Arguments are not converted
// implicitly: a function that wants a string, number, boolean or node set demands an
// argument of that type (the expression says string(...), number(...) or boolean(...)),
// and the number of arguments is tested exactly. Failures raise
// EXPath_Invalid_Function_Call_Err naming the function.
#pragma once

#include "nx/nrtl/xpath/uRtlXPathSyntax.h"

// The function of a core name (case-sensitive), or nullptr.
TDomXPathFunction XPathCoreFunction(const String& ALocalName);
