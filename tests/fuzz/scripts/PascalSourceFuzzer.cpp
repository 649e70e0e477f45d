// Fuzz target for the editor's Pascal source analysis: any text is scanned, parsed and
// walked by the completion parser, then asked the completion questions. Every input
// must end (the parser always makes progress and bounds its nesting); the only failure
// allowed is the parser's ESyntaxError. A second parse over the cleared tree must give
// fresh answers, never freed entities.
//
// The bytes are the text's characters one by one; the byte 0x01 followed by two bytes
// stands for the UTF-16 code unit they give (little-endian), so letters beyond Latin-1
// (identifier characters above 729) and the other rules are reachable as well.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/lib/paspar/uISParser.h"
#include "nx/zud/streams/NRLMemoryStream.h"

namespace {

String TextOf(const uint8_t* data, size_t size) {
  String text;
  text.reserve(size);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0x01 && i + 2 < size) {
      text += static_cast<char16_t>(data[i + 1] | (data[i + 2] << 8));
      i += 2;
    } else {
      text += static_cast<char16_t>(data[i]);
    }
  }
  return text;
}

// The first identifier-like word of the text, to ask about.
String FirstWord(const String& AText) {
  size_t b = 0;
  while (b < AText.size() && !((AText[b] >= u'A' && AText[b] <= u'Z') || (AText[b] >= u'a' && AText[b] <= u'z')))
    ++b;
  size_t e = b;
  while (e < AText.size() && ((AText[e] >= u'A' && AText[e] <= u'Z') || (AText[e] >= u'a' && AText[e] <= u'z') ||
                              AText[e] == u'.'))
    ++e;
  return AText.substr(b, e - b);
}

void Ask(TJBPasPar& AParser, const String& AWord) {
  TStringList list;
  for (Integer line : {-1, 1, 5}) {
    AParser.CorrrectCompletion(u"", u"", u"", u"-loc-", line, false, &list);
    AParser.CorrrectCompletion(AWord.substr(0, 2), AWord, u"", u"-loc-", line, true, &list);
    for (Integer i = 0; i < list.Count(); ++i) {
      const auto* e = static_cast<const TJBParEntity*>(list.GetObject(i));
      (void)e->Arguments();
      (void)e->FullPath();
    }
    (void)AParser.GetParameters(AWord, line);
  }
  (void)AParser.CorrectTextForNameFull(AWord);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  const String text = TextOf(data, size);

  // The plain parser over the raw bytes as UTF-16 (odd lengths included).
  {
    TpxPasParser parser;
    parser.SetOnMessage([](TObject*, TMessageEventType, const String&, Integer, Integer) {});
    TNRLMemoryStream stream;
    if (size > 0) stream.WriteBuffer(data, static_cast<Integer>(size));
    try {
      parser.Run(u"", &stream);
    } catch (const ESyntaxError&) {
    }
  }

  TJBPasPar completion;
  TStringList lines;
  lines.SetText(text);
  const String word = FirstWord(text);
  for (int pass = 0; pass < 2; ++pass) {
    for (bool withImplementation : {true, false}) {
      try {
        completion.Parse(&lines, u"-loc-", withImplementation);
      } catch (const ESyntaxError&) {
      }
      Ask(completion, word);
    }
    completion.ClearEntitiesByModuleName(u"-loc-");
  }
  return 0;
}
