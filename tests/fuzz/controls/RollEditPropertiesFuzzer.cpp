// Fuzz target for the packed display properties of a roll edit, as the modal dialogs read
// them from the stored settings: whatever the text, the edit takes it without failing, the
// numbers it packs again are whole and in range, the width positive, and packing what it
// packed gives the same text again.
#include <cstddef>
#include <cstdint>

#include "nx/nvcl/controls/uNCLLabel.h"
#include "nx/nvcl/hosting/uNxCustRollComboEdit.h"
#include "platform/graphics/Graphics.h"
#include "platform/widgets/kernel/Forms.h"
#include "tests/fuzz/FuzzSupport.h"

using nx_fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static nx_widgets::TApplication* app = new nx_widgets::TApplication();  // headless, kept for the whole run
  (void)app;
  String text;
  for (size_t i = 0; i < size; ++i) text += static_cast<char16_t>(data[i]);

  nx_widgets::TForm form(nullptr);
  nx_nvcl::TNxCustRollComboEdit edit(&form);
  edit.SetParent(&form);
  nx_nvcl::TNCLLabel label(&form);
  label.SetParent(&form);
  edit.SetConnectedControl(&label);
  edit.SetPackedExtraProperties(text);
  const String packed = edit.GetPackedExtraProperties();

  size_t separators = 0;
  for (char16_t c : packed) separators += c == u';';
  Check(separators == 4, "five parts, no trailing separator");
  // A stored number is taken however large; the controls hold it within their plane.
  constexpr int kMax = nx_graphics::kMaxPlace;
  Check(edit.Width() > 0 && edit.Width() <= kMax, "the width is positive and in range");
  Check(label.Left() >= 0 && label.Left() <= kMax && label.Width() >= 0 && label.Width() <= kMax,
        "the connected control's place is in range");
  edit.SetPackedExtraProperties(packed);
  Check(edit.GetPackedExtraProperties() == packed, "packing is stable");
  return 0;
}
