// Fuzz target for the script editor's stored blob: the input is the blob field's bytes. The
// data-aware code editor reads them as UTF-16 (a leading FF FE skipped, an odd last byte
// left out) into lines split at CR LF, LF or CR; written back, the field holds the lines as
// UTF-16 without a byte-order mark, each ended by CR LF, and reading those bytes again gives
// the same lines (a text whose first character is U+FEFF loses it there, the mark being
// skipped on reading).
#include <cstddef>
#include <cstdint>

#include "nx/nvcl/base/uDataSetLinks.h"
#include "nx/nvcl/editor/uNALSynEdit.h"
#include "platform/widgets/kernel/Forms.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/platform/ArrayDataSet.h"

#include <memory>

using nx_fuzz::Check;

namespace {

String SynEditBlobDecoded(const uint8_t* AData, size_t ASize) {
  size_t i = ASize >= 2 && AData[0] == 0xFF && AData[1] == 0xFE ? 2 : 0;
  String text;
  for (; i + 1 < ASize; i += 2) text += static_cast<char16_t>(AData[i] | (AData[i + 1] << 8));
  return text;
}

// The lines of a text split at CR LF, LF or CR, joined by CR LF.
String SynEditBlobLines(const String& AText) {
  String out;
  for (size_t i = 0; i < AText.size(); ++i) {
    const char16_t c = AText[i];
    if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < AText.size() && AText[i + 1] == u'\n') ++i;
      out += u"\r\n";
    } else {
      out += c;
    }
  }
  // A last line break ends the last line; it makes no empty line after it.
  if (out.size() >= 2 && out.substr(out.size() - 2) == u"\r\n") out.resize(out.size() - 2);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static nx_widgets::TApplication* app = new nx_widgets::TApplication();  // headless, kept for the run
  (void)app;
  std::unique_ptr<nx_test::TArrayDataSet, nx_fuzz::TFree> dataSet(NxCreate<nx_test::TArrayDataSet>(nullptr));
  dataSet->FieldDefs().Add(u"ID", ftInteger);
  dataSet->FieldDefs().Add(u"BODY", ftBlob);
  dataSet->Open();
  dataSet->AppendRecord({Variant(1), Variant()});
  dataSet->Edit();
  dataSet->FieldByName(u"BODY")->SetAsBytes(TBytes(data, data + size));
  dataSet->Post();
  TDataSource source(nullptr);
  source.SetDataSet(dataSet.get());
  {
    nx_widgets::TForm form(nullptr);
    nx_nvcl::TNALSynEdit editor(&form);
    editor.SetParent(&form);
    editor.SetDataSource(&source);
    editor.SetDataField(u"BODY");
    const String decoded = SynEditBlobDecoded(data, size);
    Check(editor.Text() == SynEditBlobLines(decoded), "the blob reads as UTF-16 lines");
    Check(!editor.Modified(), "a loaded blob is not a change");

    // Written back: the lines as UTF-16 without a byte-order mark. The posted record is
    // read again at once.
    const String lines = editor.LinesText();
    const String before = editor.Text();
    dataSet->Edit();
    editor.DataLink()->Modified();
    dataSet->Post();
    const TBytes written = dataSet->FieldByName(u"BODY")->AsBytes();
    Check(written.size() == lines.size() * 2, "every character is two bytes");
    for (size_t i = 0; i < lines.size(); ++i)
      Check(written[2 * i] == (lines[i] & 0xFF) && written[2 * i + 1] == (lines[i] >> 8), "UTF-16LE, no mark added");
    const bool leadingMark = !before.empty() && before[0] == 0xFEFF;
    Check(leadingMark ? editor.Text() == before.substr(1) : editor.Text() == before, "the written blob reads the same");
    editor.SetDataSource(nullptr);
  }
  source.SetDataSet(nullptr);
  return 0;
}
