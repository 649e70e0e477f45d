// The published properties every boxed control of the library shows (the check box, the
// radio group, the group box): Enabled, Visible and Caption (the control's text), so that
// the services that go by published properties (the read-only switch, form files, scripts)
// reach them.
#pragma once

#include "platform/classes/TypInfo.h"

namespace nx_nvcl {

template <class C>
TPublishedClassBuilder<C>& PublishEnabledVisibleCaption(TPublishedClassBuilder<C>& AClass) {
  return AClass
      .Bool(
          u"Enabled", [](C& c) { return c.Enabled(); }, [](C& c, bool v) { c.SetEnabled(v); })
      .Bool(
          u"Visible", [](C& c) { return c.Visible(); }, [](C& c, bool v) { c.SetVisible(v); })
      .Str(
          u"Caption", [](C& c) { return c.Text(); }, [](C& c, const String& v) { c.SetText(v); });
}

}  // namespace nx_nvcl
