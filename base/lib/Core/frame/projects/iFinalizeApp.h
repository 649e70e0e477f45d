// The module's final clean-up: the hook libraries are freed and the root context is
// disposed.
#pragma once

void FinalizeApp();
