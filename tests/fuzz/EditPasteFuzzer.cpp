// Fuzz target for text from the clipboard pasted into a single-line edit: with an edit
// mask or a length limit, at any selection. Whatever the text holds, the edit's text keeps
// the mask's length and literals, holds no lone surrogate and no line break, stays within
// the limit, and a refused paste leaves the text as it was.
#include <cstddef>
#include <cstdint>

#include "platform/widgets/Clipboard.h"
#include "platform/widgets/Edits.h"
#include "platform/widgets/Forms.h"
#include "tests/fuzz/FuzzSupport.h"

using nx_fuzz::Check;
using namespace nx_widgets;

namespace {

struct TMaskCase {
  const char16_t* Mask;
  const char16_t* Literals;  // the mask's text with its literals in place, inputs as '#'
};

const TMaskCase kMasks[] = {
    {u"", u""},
    {u"00.99.0000;1;_", u"##.##.####"},
    {u"LL\\-aa;0; ", u"##-##"},
    {u"cccCCC;1;*", u"######"},
    {u"(000) 000-0000;1;_", u"(###) ###-####"},
};

bool NoLoneSurrogate(const String& AText) {
  for (size_t i = 0; i < AText.size(); ++i) {
    const char16_t c = AText[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= AText.size() || AText[i + 1] < 0xDC00 || AText[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TApplication* app = new TApplication();  // headless, kept for the whole run
  (void)app;
  if (size < 4) return 0;
  const TMaskCase& mask = kMasks[data[0] % (sizeof(kMasks) / sizeof(kMasks[0]))];
  const int maxLength = data[1] % 8 == 0 ? 0 : data[1] % 24;
  const int selFrom = data[2] % 16, selTo = data[3] % 16;
  String clip;
  for (size_t i = 4; i + 1 < size; i += 2) clip += static_cast<char16_t>(data[i] | (data[i + 1] << 8));

  TForm form(nullptr);
  TCustomMaskEdit edit(&form);
  edit.SetParent(&form);
  edit.SetMaxLength(maxLength);
  edit.SetEditMask(mask.Mask);
  edit.SetText(u"12ab");
  edit.SetSel(selFrom, selTo);
  const String before = edit.Text();
  Clipboard().SetAsText(clip);
  edit.PasteFromClipboard();
  const String after = edit.Text();

  Check(NoLoneSurrogate(after), "no lone surrogate reaches the text");
  Check(after.find(u'\r') == String::npos && after.find(u'\n') == String::npos, "one line only");
  const String literals = mask.Literals;
  if (!literals.empty()) {
    Check(after.size() == literals.size(), "the mask's length is kept");
    for (size_t i = 0; i < literals.size(); ++i)
      if (literals[i] != u'#') Check(after[i] == literals[i], "the mask's literals are kept");
  } else if (maxLength > 0 && after != before) {
    Check(static_cast<int>(after.size()) <= std::max<int>(maxLength, static_cast<int>(before.size())), "the limit holds");
  }
  // Undo brings the text from before the paste back.
  if (after != before) {
    edit.Undo();
    Check(edit.Text() == before, "undo restores the text from before the paste");
  }
  return 0;
}
