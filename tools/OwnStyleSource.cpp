/*
 * Turns an indented text description of a visual style into a style file and colour lists. Parse
 * cuts the UTF-8 text into numbered lines, picks a branch by the first word of each unindented
 * line and fills the member tables. Build replays those tables into a TSeStyleSource, and
 * WriteFiles runs Build, saves the result and adds the lists. Colours in tables, pictures and
 * lists are resolved while parsing, so the palette entries they use must stand above them. Object
 * properties stay raw text until Build, so their faults surface there.
 */
#include "tools/OwnStyleSource.h"

#include "platform/classes/ComponentStreams.h"
#include "platform/files/Files.h"
#include "platform/runtime/Format.h"

#include <cmath>

using namespace nx_styles;
using nx_graphics::TColor;

namespace {

bool OwnStyleStartsWith(StringView AText, StringView APrefix) {
  return AText.size() >= APrefix.size() && AText.substr(0, APrefix.size()) == APrefix;
}

// The text before the first "//" that stands outside a quoted text.
String OwnStyleWithoutComment(const String& ALine) {
  bool quoted = false;
  for (size_t i = 0; i < ALine.size(); ++i) {
    // A doubled quote inside a quoted text flips the state twice and so leaves it unchanged. An
    // unpaired one keeps the rest of the line quoted, and a "//" after it stays text.
    if (ALine[i] == u'\'') quoted = !quoted;
    if (!quoted && ALine[i] == u'/' && i + 1 < ALine.size() && ALine[i + 1] == u'/') return ALine.substr(0, i);
  }
  return ALine;
}

// "Name = value" split at the first "=", both trimmed; false without "=".
bool OwnStyleSplit(const String& AText, String& AName, String& AValue) {
  const size_t eq = AText.find(u'=');
  if (eq == String::npos) return false;
  AName = Trim(StringView(AText).substr(0, eq));
  AValue = Trim(StringView(AText).substr(eq + 1));
  // An empty value still makes a pair: "A =" gives the name A and an empty value, while "= x" is
  // refused.
  return !AName.empty();
}

// Splits in two modes. With the blank, tabs separate too and runs of them yield no empty words;
// with another separator empty fields are kept, so that callers can tell a missing field by its
// position.
std::vector<String> OwnStyleWords(StringView AText, char16_t ASeparator = u' ') {
  std::vector<String> words;
  String word;
  for (char16_t c : AText) {
    if (c == ASeparator || (ASeparator == u' ' && c == u'\t')) {
      if (!Trim(word).empty() || ASeparator != u' ') words.push_back(Trim(word));
      word.clear();
    } else {
      word += c;
    }
  }
  // A trailing separator counts as one more empty field: "Arial,9," gives three parts, the last
  // one empty. A wholly empty text gives no parts.
  if (!Trim(word).empty() || (ASeparator != u' ' && !words.empty())) words.push_back(Trim(word));
  return words;
}

String OwnStyleHex(unsigned AValue, int ADigits) {
  static const char16_t digits[] = u"0123456789ABCDEF";
  String text(static_cast<size_t>(ADigits), u'0');
  // Fills from the right, four bits a step; digits beyond ADigits are dropped, so callers mask or
  // size the value first.
  for (int i = ADigits - 1; i >= 0; --i, AValue >>= 4) text[static_cast<size_t>(i)] = digits[AValue & 15];
  return text;
}

TseColor OwnStylePixel(TColor AColor) {
  const unsigned c = static_cast<unsigned>(AColor);
  // TColor holds red in the low byte, the pixel holds it in the third: #112233 is the TColor
  // $00332211 and becomes 0xFF112233, fully opaque.
  return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

}  // namespace

// Declared noreturn because callers rely on it: Colour, for one, uses its iterator straight after
// the check.
[[noreturn]] void TOwnStyleSource::Fail(int ALine, const String& AText) {
  throw EOwnStyleSource(Format(u"line %d: %s", {ALine, AText}));
}

// Tries the three notations in turn: a braced palette name, then "#", then an identifier. The
// palette is searched as it stands at the time of the call, so while parsing a name defined
// further down is still unknown.
TColor TOwnStyleSource::Colour(int ALine, StringView AText) const {
  const String text = Trim(AText);
  if (text.size() > 2 && text.front() == u'{' && text.back() == u'}') {
    auto it = fPalette.find(text.substr(1, text.size() - 2));
    if (it == fPalette.end()) Fail(ALine, u"the palette has no colour " + text);
    return it->second;
  }
  if (!text.empty() && text[0] == u'#') {
    int value = 0;
    // The "$" prefix makes TryStrToInt read hexadecimal. The length test holds the form to six
    // digits: #FF8000 gives 255, 128, 0.
    if (text.size() != 7 || !TryStrToInt(u"$" + text.substr(1), value)) Fail(ALine, u"not a colour: " + text);
    return nx_graphics::RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
  }
  TColor colour = 0;
  if (!IdentToColor(text, colour)) Fail(ALine, u"not a colour: " + text);
  return colour;
}

// Copies the text and replaces each {Name} on the way, inside quoted texts too. For a palette
// colour #112233 the result is "#112233" with AHash and "$00332211" without, the latter being
// TColor's own byte order.
String TOwnStyleSource::PutPalette(int ALine, const String& AText, bool AHash) const {
  String result;
  size_t i = 0;
  while (i < AText.size()) {
    const size_t open = AText.find(u'{', i);
    if (open == String::npos) break;
    const size_t close = AText.find(u'}', open);
    if (close == String::npos) Fail(ALine, u"an unclosed {");
    result += AText.substr(i, open - i);
    // The braces are passed along, since Colour knows a palette name by them.
    const TColor c = Colour(ALine, StringView(AText).substr(open, close - open + 1));
    const unsigned v = static_cast<unsigned>(c);
    if (AHash)
      result += u"#" + OwnStyleHex(v & 0xFF, 2) + OwnStyleHex((v >> 8) & 0xFF, 2) + OwnStyleHex((v >> 16) & 0xFF, 2);
    else
      result += u"$" + OwnStyleHex(v, 8);
    i = close + 1;
  }
  return result + AText.substr(std::min(i, AText.size()));
}

// Adds to the member tables without clearing them, so use a fresh object for each source; a second
// run over a text with a palette fails on the repeated name.
void TOwnStyleSource::Parse(const std::string& AText) {
  RegisterStyleObjectKinds();
  // The lines with their indentation; empty lines and comments dropped.
  std::vector<TLine> lines;
  {
    const String text = Utf8ToString(AText);
    size_t start = 0;
    int number = 0;
    // The "<=" lets a last line without a line feed through; start then becomes size + 1 and ends
    // the loop.
    while (start <= text.size()) {
      size_t end = text.find(u'\n', start);
      if (end == String::npos) end = text.size();
      // Counted before blank lines are dropped, so that faults name the line as an editor shows
      // it.
      ++number;
      String line = TrimRight(OwnStyleWithoutComment(text.substr(start, end - start)));
      size_t indent = 0;
      while (indent < line.size() && (line[indent] == u' ' || line[indent] == u'\t')) ++indent;
      // A tab counts as one column of indentation, the same as a blank. Lines kept here hold at
      // least one visible character, which is why words[0] can be read below without a test.
      if (indent < line.size()) lines.push_back(TLine{number, static_cast<int>(indent), line.substr(indent)});
      start = end + 1;
    }
  }
  size_t i = 0;
  while (i < lines.size()) {
    const TLine& head = lines[i];
    if (head.Indent != 0) Fail(head.Number, u"an indented line outside a block");
    const std::vector<String> words = OwnStyleWords(head.Text);
    const String& kind = words[0];
    // The indented lines of the block (objects read their own "end").
    size_t last = i + 1;
    // An object block may hold nested blocks and closes with its own "end", so ParseObject finds
    // its last line; the other blocks run to the next unindented line.
    if (kind != u"object")
      while (last < lines.size() && lines[last].Indent > 0) ++last;
    // Captures last by reference, but is used just by the kinds whose end is already known here.
    auto body = [&](auto&& AEach) {
      for (size_t k = i + 1; k < last; ++k) AEach(lines[k]);
    };
    auto pairs = [&](auto&& AEach) {
      body([&](const TLine& L) {
        String name, value;
        if (!OwnStyleSplit(L.Text, name, value)) Fail(L.Number, u"\"name = value\" expected");
        AEach(L, name, value);
      });
    };
    if (kind == u"palette") {
      pairs([&](const TLine& L, const String& N, const String& V) {
        if (fPalette.count(N)) Fail(L.Number, u"the palette names " + N + u" twice");
        // A palette value may itself be {Name} of an entry above it.
        fPalette[N] = Colour(L.Number, V);
      });
    } else if (kind == u"header") {
      pairs([&](const TLine& L, const String& N, const String& V) {
        static const char16_t* const known[] = {u"Name", u"Author", u"AuthorEMail", u"AuthorURL", u"Version",
                                                u"Description"};
        if (std::none_of(std::begin(known), std::end(known), [&](const char16_t* k) { return N == k; }))
          Fail(L.Number, u"no header value " + N);
        // A repeated header line replaces the earlier value. Name is also kept apart because
        // WriteFiles builds the file name from it.
        fHeader[N] = V;
        if (N == u"Name") fStyleName = V;
      });
    } else if (kind == u"colors") {
      pairs([&](const TLine& L, const String& N, const String& V) {
        bool found = false;
        // Names are checked while parsing, because Build skips a name it does not match without a
        // word.
        for (int c = 0; c < kSeStyleColorCount; ++c) found |= StyleColorStreamName(TSeStyleColor(c)) == N;
        if (!found) Fail(L.Number, u"the style has no colour " + N);
        fColors.emplace_back(N, Colour(L.Number, V));
      });
    } else if (kind == u"syscolors") {
      pairs([&](const TLine& L, const String& N, const String& V) {
        bool found = false;
        for (int c = 0; c < kSeSysColorCount; ++c) found |= SysColorEntryName(c) == N;
        if (!found) Fail(L.Number, u"the style has no system colour " + N);
        fSysColors.emplace_back(N, Colour(L.Number, V));
      });
    } else if (kind == u"fonts") {
      pairs([&](const TLine& L, const String& N, const String& V) {
        bool found = false;
        for (int f = 0; f < kSeStyleFontCount; ++f) found |= StyleFontStreamName(TSeStyleFont(f)) == N;
        if (!found && N != u"*") Fail(L.Number, u"the style has no font " + N);
        // Split at commas so that a face name may contain blanks: "Segoe UI, 9, {Ink}, bold" gives
        // four parts, and the fourth must be "bold".
        const std::vector<String> parts = OwnStyleWords(V, u',');
        int size = 0;
        if (parts.size() < 3 || parts.size() > 4 || !TryStrToInt(parts[1], size) || size <= 0 ||
            (parts.size() == 4 && parts[3] != u"bold"))
          Fail(L.Number, u"\"face, size, colour[, bold]\" expected");
        fFonts.emplace_back(N, TFontDef{parts[0], size, Colour(L.Number, parts[2]), parts.size() == 4});
      });
    } else if (kind == u"picture") {
      TPicture p;
      p.Line = head.Number;
      if (words.size() != 4 || !TryStrToInt(words[2], p.Width) || !TryStrToInt(words[3], p.Height) ||
          p.Width <= 0 || p.Height <= 0 || p.Width > 256 || p.Height > 256)
        Fail(head.Number, u"\"picture <name> <width> <height>\" expected (1 to 256 pixels)");
      p.Name = words[1];
      // Objects refer to pictures by name, so a name must be unique.
      for (const TPicture& other : fPictures)
        if (other.Name == p.Name) Fail(head.Number, u"a second picture " + p.Name);
      // The lines only set fields of p, so their order in the block does not matter to the
      // painting; a repeated line overrides the earlier one.
      body([&](const TLine& L) {
        const std::vector<String> w = OwnStyleWords(L.Text);
        if (w[0] == u"fill" && w.size() == 2) {
          p.Fill = Colour(L.Number, w[1]);
        } else if (w[0] == u"border" && (w.size() == 2 || w.size() == 3)) {
          p.Border = Colour(L.Number, w[1]);
          // TryStrToInt writes straight into the field, which keeps its default when the width is
          // not given. A width of 0 passes and paints no border.
          if (w.size() == 3 && (!TryStrToInt(w[2], p.BorderWidth) || p.BorderWidth < 0))
            Fail(L.Number, u"a border width expected");
        } else if (w[0] == u"corners" && w.size() == 2 && w[1] == u"key") {
          p.KeyCorners = true;
        } else if (w[0] == u"glyph" && (w.size() == 3 || w.size() == 4)) {
          static const char16_t* const glyphs[] = {u"check", u"dot",   u"down", u"up",
                                                   u"left",  u"right", u"dash", u"cross", u"box"};
          if (std::none_of(std::begin(glyphs), std::end(glyphs), [&](const char16_t* g) { return w[1] == g; }))
            Fail(L.Number, u"no glyph " + w[1]);
          p.Glyph = w[1];
          p.GlyphColor = Colour(L.Number, w[2]);
          if (w.size() == 4 && (!TryStrToInt(w[3], p.GlyphInset) || p.GlyphInset < 0))
            Fail(L.Number, u"a glyph inset expected");
        } else {
          Fail(L.Number, u"fill, border, corners or glyph expected");
        }
      });
      fPictures.push_back(p);
    } else if (kind == u"acl") {
      // Five characters at least, so that something stands before ".acl". The "/" is refused
      // because WriteFiles appends the name to the folder.
      if (words.size() != 2 || words[1].size() < 5 || LowerCase(StringView(words[1]).substr(words[1].size() - 4)) != u".acl" ||
          words[1].find(u'/') != String::npos)
        Fail(head.Number, u"\"acl <file name>.acl\" expected");
      String list = u"// Made by nxstylegen from the source of the program's own look; edit the source.\r\n";
      // Two columns of the block's indentation are taken off and the rest is kept: a line indented
      // by 6 is written with 4 blanks, one indented by 1 or 2 with none.
      body([&](const TLine& L) { list += String(static_cast<size_t>(L.Indent > 2 ? L.Indent - 2 : 0), u' ') +
                                          PutPalette(L.Number, L.Text, true) + u"\r\n"; });
      if (fLists.count(words[1])) Fail(head.Number, u"a second list " + words[1]);
      // Colour lists are read in the platform's default text encoding: plain ASCII reads alike
      // everywhere.
      for (char16_t c : list)
        if (c > 0x7E) Fail(head.Number, u"the list " + words[1] + u" holds a character beyond ASCII");
      fLists[words[1]] = list;
    } else if (kind == u"object") {
      TObjectDef def;
      // Moves last past the object's "end", so that the outer loop goes on behind it.
      last = ParseObject(lines, i, def);
      fObjects.push_back(std::move(def));
    } else {
      Fail(head.Number, u"palette, header, colors, syscolors, fonts, picture, object or acl expected");
    }
    i = last;
  }
}

// Reads one object from its head line and answers the index after its "end". Nested objects are
// read by recursion; other lines are stored unsplit with their numbers, so that BuildObject can
// still name the line of a bad property.
size_t TOwnStyleSource::ParseObject(const std::vector<TLine>& ALines, size_t AIndex, TObjectDef& AObject) {
  const TLine& head = ALines[AIndex];
  // "object Name: Class"
  const String rest = Trim(StringView(head.Text).substr(6));
  const size_t colon = rest.find(u':');
  // The head may be a lone "object", for which substr(6) above is still valid and gives an empty
  // text.
  if (head.Text.size() < 7 || head.Text[6] != u' ' || colon == String::npos)
    Fail(head.Number, u"\"object <name>: <class>\" expected");
  AObject.Line = head.Number;
  AObject.Name = Trim(StringView(rest).substr(0, colon));
  AObject.ClassName = Trim(StringView(rest).substr(colon + 1));
  // Checked here so that BuildObject can call Create on the class it finds without a test.
  if (AObject.Name.empty() || !FindStyleObjectClass(AObject.ClassName))
    Fail(head.Number, u"a name and a style-object class expected");
  size_t i = AIndex + 1;
  while (i < ALines.size()) {
    const TLine& L = ALines[i];
    if (L.Text == u"end") {
      // Tested before the indentation check below, so that a misplaced "end" gets its own message.
      if (L.Indent != head.Indent) Fail(L.Number, u"\"end\" not under its \"object\"");
      return i + 1;
    }
    // A line no deeper than the head means that the "end" was forgotten; it leads to the fault
    // below, as does running out of lines.
    if (L.Indent <= head.Indent) break;
    if (OwnStyleStartsWith(L.Text, u"object ")) {
      TObjectDef child;
      // The child consumes its own "end", and reading resumes at the line behind it.
      i = ParseObject(ALines, i, child);
      AObject.Children.push_back(std::move(child));
      continue;
    }
    AObject.Properties.push_back(L);
    ++i;
  }
  Fail(head.Number, u"the object " + AObject.Name + u" has no \"end\"");
}

// Paints in layers: fill and border, then the corner pixels, then the glyph. A later layer covers
// an earlier one, so a glyph with a small inset can overwrite key corners.
void TOwnStyleSource::PaintPicture(TSeStyleSource& ASource, const TPicture& P) const {
  auto b = std::make_unique<TseBitmap>();
  b->SetName(P.Name);
  b->SetSize(P.Width, P.Height);
  const TseColor fill = OwnStylePixel(P.Fill);
  const TseColor border = P.Border == nx_graphics::clNone ? fill : OwnStylePixel(P.Border);
  for (int y = 0; y < P.Height; ++y)
    for (int x = 0; x < P.Width; ++x) {
      // Distance to the nearest side, 0 on the outermost ring. With a BorderWidth of 2 the rings 0
      // and 1 take the border colour.
      const int edge = std::min(std::min(x, y), std::min(P.Width - 1 - x, P.Height - 1 - y));
      b->SetPixel(x, y, edge < P.BorderWidth ? border : fill);
    }
  if (P.KeyCorners)
    for (int x : {0, P.Width - 1})
      for (int y : {0, P.Height - 1}) b->SetPixel(x, y, kSeKeyPixel);
  if (!P.Glyph.empty()) {
    const TseColor ink = OwnStylePixel(P.GlyphColor);
    // The box is inclusive on all sides: a 16 pixel width with inset 3 gives l = 3, r = 12 and w =
    // 10.
    const int l = P.GlyphInset, t = P.GlyphInset, r = P.Width - 1 - P.GlyphInset, btm = P.Height - 1 - P.GlyphInset;
    const int w = r - l + 1, h = btm - t + 1;
    // Clips to the picture, not to the inset box. Strokes may step one pixel out of the box, such
    // as the upper row of the tick, which with inset 0 would fall at y = -1.
    auto put = [&](int AX, int AY) {
      if (AX >= 0 && AY >= 0 && AX < P.Width && AY < P.Height) b->SetPixel(AX, AY, ink);
    };
    if (P.Glyph == u"check") {
      // A tick two pixels thick: down from the left third, up to the top right.
      const int knee = l + w / 3;
      for (int x = l; x <= r; ++x) {
        // For a 16 by 16 picture with inset 3 the knee is at x = 6: y runs from 9 at x = 3 down to
        // 12 at the knee, then up to 3 at x = 12. Multiplying before dividing keeps the slope in
        // whole numbers.
        const int y = x <= knee ? btm - (knee - x) : btm - (x - knee) * (h - 1) / std::max(1, r - knee);
        put(x, y);
        put(x, y - 1);
      }
    } else if (P.Glyph == u"dot") {
      // Halves are kept in the centre so that an even width stays symmetric: from 3 to 12 the
      // centre is 7.5 and the radius 5.
      const double cx = (l + r) / 2.0, cy = (t + btm) / 2.0, rad = std::min(w, h) / 2.0;
      for (int y = t; y <= btm; ++y)
        for (int x = l; x <= r; ++x)
          if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= rad * rad) put(x, y);
    } else if (P.Glyph == u"cross") {
      // Both diagonals are drawn together, each with a second pixel beside it towards the middle.
      // In a box that is not square they start at the top and stop after the shorter side.
      for (int k = 0; k < std::min(w, h); ++k) {
        put(l + k, t + k);
        put(l + k + 1, t + k);
        put(r - k, t + k);
        put(r - k - 1, t + k);
      }
    } else if (P.Glyph == u"box") {
      // The top side is two pixels thick, the other three are one.
      for (int x = l; x <= r; ++x) {
        put(x, t);
        put(x, t + 1);
        put(x, btm);
      }
      for (int y = t; y <= btm; ++y) {
        put(l, y);
        put(r, y);
      }
    } else if (P.Glyph == u"dash") {
      for (int y = (t + btm) / 2 - 1; y <= (t + btm) / 2; ++y)
        for (int x = l; x <= r; ++x) put(x, y);
    } else {
      // A filled triangle pointing the glyph's way, centred in the inset box.
      const bool vertical = P.Glyph == u"down" || P.Glyph == u"up";
      const int span = vertical ? w : h;
      // Each step loses one pixel at both ends, so half the span, rounded up, reaches the tip: a
      // span of 10 gives 5 rows of 10, 8, 6, 4 and 2 pixels, a span of 9 ends in a single one.
      const int depth = (span + 1) / 2;
      const int start = vertical ? t + (h - depth) / 2 : l + (w - depth) / 2;
      for (int k = 0; k < depth; ++k) {
        // Row k = 0 is the widest. "down" and "right" put it first, so the tip points to larger
        // coordinates; "up" and "left" reverse the order.
        const int row = (P.Glyph == u"down" || P.Glyph == u"right") ? k : depth - 1 - k;
        for (int s = k; s < span - k; ++s) {
          if (vertical)
            put(l + s, start + row);
          else
            put(start + row, t + s);
        }
      }
    }
  }
  ASource.Bitmaps().Add(std::move(b));
}

// Creates the object, feeds its properties through the component text reader, then builds the
// children under it. Parent properties are thus read before a child exists.
void TOwnStyleSource::BuildObject(TSeStyleSource& ASource, const TObjectDef& ADef, TSeStyleObject* AParent) const {
  TSeStyleObject* object = FindStyleObjectClass(ADef.ClassName)->Create(AParent);
  // Only top-level objects are added to the style; nested ones are attached through the parent
  // given to Create.
  if (!AParent) ASource.Add(object);
  // The properties as one object in the text notation, read into the new object.
  String text = u"object " + ADef.Name + u": " + ADef.ClassName + u"\n";
  for (const TLine& L : ADef.Properties) {
    String name, value;
    if (!OwnStyleSplit(L.Text, name, value)) Fail(L.Number, u"\"Property = value\" expected");
    if (!value.empty() && value[0] == u'@') {
      const String picture = value.substr(1);
      auto it = std::find_if(fPictures.begin(), fPictures.end(), [&](const TPicture& p) { return p.Name == picture; });
      if (it == fPictures.end()) Fail(L.Number, u"no picture " + picture);
      // One link becomes five properties, the name and a rectangle over the whole picture: "Bitmap
      // = @Face" with a 16 by 20 picture sets Right to 16 and Bottom to 20.
      text += name + u".Name = '" + picture + u"'\n" + name + u".Left = 0\n" + name + u".Top = 0\n" + name +
              u".Right = " + IntToStr(it->Width) + u"\n" + name + u".Bottom = " + IntToStr(it->Height) + u"\n";
    } else {
      text += name + u" = " + PutPalette(L.Number, value, false) + u"\n";
    }
  }
  text += u"end\n";
  try {
    TMemoryStream stream;
    ObjectTextToBinary(text, stream);
    // Writing left the position at the end of the stream; the reader has to start at the
    // beginning.
    stream.SetPosition(0);
    TComponentReader reader(stream);
    reader.ReadRootComponent(*object);
  } catch (const EOwnStyleSource&) {
    // Must stand before the handler for Exception, its base, which would otherwise wrap a fault
    // that already carries a line number.
    throw;
  } catch (const Exception& e) {
    // The reader sees the text assembled above, not the source, so the object's head line is the
    // closest one that can be named.
    Fail(ADef.Line, u"the object " + ADef.Name + u": " + e.Message());
  }
  object->SetName(ADef.Name);
  for (const TObjectDef& child : ADef.Children) BuildObject(ASource, child, object);
}

// Leaves the parsed tables untouched and clears the target first, so it can be run repeatedly. It
// can still raise EOwnStyleSource, since property lines are split and picture links looked up
// here.
void TOwnStyleSource::Build(TSeStyleSource& ASource) const {
  RegisterStyleObjectKinds();
  ASource.Clear();
  ASource.SetStyleName(fStyleName);
  if (auto it = fHeader.find(u"Author"); it != fHeader.end()) ASource.SetAuthor(it->second);
  if (auto it = fHeader.find(u"AuthorEMail"); it != fHeader.end()) ASource.SetAuthorEMail(it->second);
  if (auto it = fHeader.find(u"AuthorURL"); it != fHeader.end()) ASource.SetAuthorURL(it->second);
  if (auto it = fHeader.find(u"Version"); it != fHeader.end()) ASource.SetVersion(it->second);
  if (auto it = fHeader.find(u"Description"); it != fHeader.end()) ASource.SetDescription(it->second);
  // Entries are applied in source order, so of two lines for one colour the later wins.
  for (const auto& [name, colour] : fColors)
    for (int c = 0; c < kSeStyleColorCount; ++c)
      if (StyleColorStreamName(TSeStyleColor(c)) == name) ASource.Colors().SetColor(TSeStyleColor(c), colour);
  for (const auto& [name, colour] : fSysColors)
    for (int c = 0; c < kSeSysColorCount; ++c)
      if (SysColorEntryName(c) == name) ASource.SysColors().SetColor(SysColorOfEntry(c), colour);
  // Order matters: a "*" line sets all the fonts and therefore undoes single lines above it.
  for (const auto& [name, def] : fFonts)
    for (int f = 0; f < kSeStyleFontCount; ++f)
      if (name == u"*" || StyleFontStreamName(TSeStyleFont(f)) == name) {
        nx_styles::TFont& font = ASource.Fonts().GetFont(TSeStyleFont(f));
        font.SetName(def.Face);
        font.SetSize(def.Size);
        font.SetColor(def.Color);
        font.SetStyle(def.Bold ? unsigned(nx_graphics::fsBold) : 0u);
      }
  for (const TPicture& p : fPictures) PaintPicture(ASource, p);
  for (const TObjectDef& def : fObjects) BuildObject(ASource, def, nullptr);
}

// The style file goes first. If building or checking it fails, no colour list is written, though a
// style file that was already saved stays in the folder.
std::vector<String> TOwnStyleSource::WriteFiles(const String& AFolder) const {
  const String folder = IncludeTrailingPathDelimiter(AFolder);
  if (!DirectoryExists(folder) && !ForceDirectories(folder)) throw EOwnStyleSource(u"cannot make the folder " + folder);
  std::vector<String> written;
  {
    TSeStyleSource source;
    Build(source);
    const String file = folder + fStyleName + TSeStyleFilter::GetFileExtension();
    source.SaveToFile(file);
    // Read back: the file must give the same objects and pictures.
    TSeStyleSource check;
    check.LoadFromFile(file);
    // The comparison covers the two counts, not the contents of objects or pictures.
    if (check.ObjectCount() != source.ObjectCount() || check.Bitmaps().Count() != source.Bitmaps().Count())
      throw EOwnStyleSource(u"the style file " + file + u" does not read back whole");
    written.push_back(file);
  }
  for (const auto& [name, text] : fLists) {
    const String file = folder + name;
    // Parse let nothing beyond ASCII into a list, so the UTF-8 bytes equal the characters one to
    // one.
    const std::string bytes = StringToUtf8(text);
    TFileStream out(file, fmCreate);
    out.WriteBuffer(bytes.data(), static_cast<NativeInt>(bytes.size()));
    written.push_back(file);
  }
  return written;
}
