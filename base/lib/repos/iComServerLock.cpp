/*
 * Gives a lock record its own parameter tree: a clone, or an empty one when the caller passes nil.
 */
#include "base/lib/repos/iComServerLock.h"

#include "base/lib/Core/data/uParams.h"

TNxServerLockParameters::TNxServerLockParameters(const TNxLockInfo& ALockInfo, const TNxParameters* AParameters)
    : fLockInfo(ALockInfo), fParameters(AParameters ? AParameters->Clone() : NxCreate<TNxParameters>()) {}

TNxServerLockParameters::~TNxServerLockParameters() = default;
