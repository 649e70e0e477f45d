/*
 * Meets each request for the shell's task-bar list by raising EOSError.
 */
#include "platform/widgets/kernel/TaskBarList.h"

#include "platform/runtime/SysUtils.h"

namespace nx_widgets {

TIntfPtr<ITaskbarList3> NewShellTaskbarList() {
  throw EOSError(u"The window system has no task-bar list");
}

}  // namespace nx_widgets
