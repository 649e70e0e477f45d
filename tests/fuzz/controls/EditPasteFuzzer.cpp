// Fuzz target for text from the clipboard pasted into a single-line edit (with an edit mask
// or a length limit) and into a memo (with a length limit), at any selection. Whatever the
// text holds, the edit's text keeps the mask's length and literals, holds no lone surrogate
// and no line break, stays within the limit, and a refused paste leaves the text as it was;
// the memo's text holds no lone surrogate, no NUL and only CR LF line breaks, stays within
// the limit, and undo brings back the text from before.
#include <cstddef>
#include <cstdint>

#include "platform/widgets/kernel/Clipboard.h"
#include "platform/widgets/controls/Edits.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/controls/Memo.h"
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

  TCustomMemo memo(&form);
  memo.SetParent(&form);
  memo.SetText(u"12\r\nab");
  memo.SetMaxLength(maxLength);
  memo.SetSelStart(selFrom);
  memo.SetSelLength(selTo);
  const String memoBefore = memo.Text();
  memo.PasteFromClipboard();
  const String memoAfter = memo.Text();
  Check(NoLoneSurrogate(memoAfter), "no lone surrogate reaches the memo");
  Check(memoAfter.find(u'\0') == String::npos, "no NUL in the memo");
  for (size_t i = 0; i < memoAfter.size(); ++i) {
    if (memoAfter[i] == u'\r') Check(i + 1 < memoAfter.size() && memoAfter[i + 1] == u'\n', "CR only before LF");
    if (memoAfter[i] == u'\n') Check(i > 0 && memoAfter[i - 1] == u'\r', "LF only after CR");
  }
  if (maxLength > 0 && memoAfter != memoBefore)
    Check(static_cast<int>(memoAfter.size()) <= std::max<int>(maxLength, static_cast<int>(memoBefore.size())),
          "the memo's limit holds");
  if (memoAfter != memoBefore) {
    memo.Undo();
    Check(memo.Text() == memoBefore, "undo restores the memo's text from before the paste");
  }
  return 0;
}
