#include "adopted/script/sx_itools.h"

#include "platform/FormatFloat.h"

TsxVarType TypeCodeOfName(const String& TypeName, TsxScript* Script) {
  TsxCustomVariable* item = Script ? Script->Find(TypeName) : nullptr;
  return item ? item->Typ() : fvtClass;
}

TsxVarType TypeCodeOfNameOrUnknown(const String& TypeName, TsxScript* Script) {
  TsxCustomVariable* item = Script ? Script->Find(TypeName) : nullptr;
  return item ? item->Typ() : fvtUnknown;
}

Variant LiteralToVariant(const String& S) {
  if (S.empty()) return Variant::Null();
  if (S[0] == u'\'') return Variant(S.size() >= 2 ? S.substr(1, S.size() - 2) : String());
  int64_t i;
  if (TryStrToInt64(S, i)) {
    if (i >= INT32_MIN && i < 2147483648LL) return Variant(static_cast<int>(i));
    return Variant(i);
  }
  // A literal's fraction is written with ".", whatever the locale.
  return Variant(StrToFloat(S, TFormatSettings::Invariant()));
}

namespace {

// The scanner of method headers: identifiers, numbers, quoted texts and single characters.
class THeaderScanner {
 public:
  explicit THeaderScanner(const String& AText) : fText(AText) {}

  void SkipBlanks() {
    while (fPos < fText.size() && (fText[fPos] == u' ' || fText[fPos] == u'\t' || fText[fPos] == u'\r' ||
                                   fText[fPos] == u'\n'))
      ++fPos;
  }
  char16_t Peek() {
    SkipBlanks();
    return fPos < fText.size() ? fText[fPos] : u'\0';
  }
  void Next() { ++fPos; }
  static bool IsIdentChar(char16_t c, bool AFirst) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c >= 0x80 ||
           (!AFirst && c >= u'0' && c <= u'9');
  }
  // An identifier (dotted names included); empty when none stands here.
  String Ident() {
    SkipBlanks();
    size_t start = fPos;
    if (fPos < fText.size() && IsIdentChar(fText[fPos], true)) {
      ++fPos;
      while (fPos < fText.size() && (IsIdentChar(fText[fPos], false) || fText[fPos] == u'.')) ++fPos;
    }
    return fText.substr(start, fPos - start);
  }
  String Number() {
    SkipBlanks();
    size_t start = fPos;
    while (fPos < fText.size() && ((fText[fPos] >= u'0' && fText[fPos] <= u'9') || fText[fPos] == u'.' ||
                                   fText[fPos] == u'e' || fText[fPos] == u'E' || fText[fPos] == u'$'))
      ++fPos;
    return fText.substr(start, fPos - start);
  }
  // A quoted text with its quotes ('' inside stands for one quote).
  String Quoted() {
    SkipBlanks();
    String value = u"'";
    ++fPos;
    while (fPos < fText.size()) {
      if (fText[fPos] == u'\'') {
        if (fPos + 1 < fText.size() && fText[fPos + 1] == u'\'') {
          value += u'\'';
          fPos += 2;
          continue;
        }
        ++fPos;
        return value + u"'";
      }
      value += fText[fPos++];
    }
    return value + u"'";
  }

 private:
  const String& fText;
  size_t fPos = 0;
};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

TsxCustomVariable* ParseMethodSignature(const String& Syntax, TsxScript* Script) {
  THeaderScanner scanner(Syntax);
  String kind = scanner.Ident();
  bool isMacro = kind.size() >= 5 && SameText(kind.substr(0, 5), u"macro");
  if (isMacro) kind = kind.substr(5);
  bool isFunc = SameText(kind, u"function");
  String name = scanner.Ident();
  String typeName;
  if (isFunc) {
    size_t colon = Syntax.rfind(u':');
    if (colon != String::npos) {
      String rest = Syntax.substr(colon + 1);
      typeName = THeaderScanner(rest).Ident();
    }
  }
  auto item = std::make_unique<TsxCustomVariable>(name, TypeCodeOfName(typeName, Script), typeName);
  item->SetIsMacro(isMacro);
  if (scanner.Peek() != u'(') return item.release();
  scanner.Next();
  bool done = false;
  while (!done) {
    std::vector<String> names;
    bool isVar = false;
    for (;;) {
      if (scanner.Peek() == u')') return item.release();
      String ident = scanner.Ident();
      if (ident.empty()) return item.release();  // a malformed header ends what was parsed
      if (SameText(ident, u"var")) {
        isVar = true;
        continue;
      }
      if (SameText(ident, u"const")) continue;
      names.push_back(ident);
      char16_t c = scanner.Peek();
      if (c == u',') {
        scanner.Next();
        continue;
      }
      if (c == u':') {
        scanner.Next();
        break;
      }
      return item.release();
    }
    String paramType = scanner.Ident();
    Variant defValue = Variant::Null();
    if (scanner.Peek() == u'=') {
      scanner.Next();
      char16_t c = scanner.Peek();
      if (IsDigit(c) || c == u'$') {
        defValue = LiteralToVariant(scanner.Number());
      } else if (c == u'\'') {
        defValue = LiteralToVariant(scanner.Quoted());
      } else if (c == u'-') {
        scanner.Next();
        defValue = LiteralToVariant(u"-" + scanner.Number());
      } else {
        String ident = scanner.Ident();
        TsxCustomVariable* named = Script && !ident.empty() ? Script->Find(ident) : nullptr;
        if (named) defValue = named->GetValue();
      }
    }
    TsxVarType code = TypeCodeOfName(paramType, Script);
    for (size_t i = 0; i < names.size(); ++i) {
      bool last = i + 1 == names.size();
      auto* param = new TsxParamItem(names[i], code, paramType, last && !defValue.IsNull(), isVar);
      if (last) param->SetDefValue(defValue);
      item->Add(param);
    }
    char16_t c = scanner.Peek();
    if (c == u';') scanner.Next();
    else done = true;
  }
  return item.release();
}
