// The national variant this module is built for. Country-dependent code switches on
// CFxLocalization::Kind() and fails an assertion with UnknownLocalizationMessage() when no
// branch matches. This is the Slovak build; the values are fixed when the module is built.
#pragma once

#include <initializer_list>
#include <string_view>

#include "platform/runtime/Types.h"

class CFxLocalization {
 public:
  // Stored and passed as a number: any number is a value (an unknown one is refused where used).
  enum TKind : Integer { lkCzech = 0, lkSlovak = 1, lkSwitzer = 2 };

  // A set of localization kinds. A number that names no kind is never a member, and
  // including one changes nothing.
  class TKindSet {
   public:
    constexpr TKindSet() = default;
    constexpr TKindSet(std::initializer_list<TKind> AKinds) {
      for (TKind k : AKinds) Include(k);
    }
    constexpr bool Contains(TKind AKind) const { return IsKind(AKind) && ((fBits >> AKind) & 1u); }
    constexpr bool IsEmpty() const { return fBits == 0; }
    constexpr void Include(TKind AKind) {
      if (IsKind(AKind)) fBits = static_cast<Byte>(fBits | (1u << AKind));
    }
    constexpr bool operator==(const TKindSet&) const = default;

   private:
    static constexpr bool IsKind(TKind AKind) { return AKind >= lkCzech && AKind <= lkSwitzer; }
    Byte fBits = 0;
  };

  // The country codes, indexed by the kind.
  static constexpr const char16_t* KindCodes[3] = {u"CZ", u"SK", u"CH"};

  static constexpr TKind Kind() { return lkSlovak; }
  static String Code() {
    // A view made at compile time: the copy then has the literal's own length.
    constexpr std::u16string_view code = KindCodes[Kind()];
    return String(code);
  }
  // The national ANSI code page of the build.
  static constexpr Integer AnsiCodePage() { return 1250; }
  // "Unknown national localization %0:s" with the code of the build in place of %0:s.
  static String UnknownLocalizationMessage();

  CFxLocalization() = delete;
};
