#include "base/lib/Core/uCoreFunc.h"
