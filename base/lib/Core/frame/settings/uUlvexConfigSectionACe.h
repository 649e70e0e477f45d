// The base of the settings services of "ULVEX.CFG": the file in the package folder.
#pragma once

#include "base/lib/Core/frame/context/uCfgReaderACe.h"

class TNxUlvexConfigSectionACe : public TNxConfigSectionACe {
 protected:
  String GetDefaultConfigFileName() override;
};
