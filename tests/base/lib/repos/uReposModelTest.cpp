// The repository against a small model of its own rules: the cached key path over long
// random runs of key operations, the text dump of random key trees with values at the
// extremes of their types, and binary values of every size, hostile ones included.
#include "base/lib/repos/uRepos.h"

#include "base/lib/repos/uComStorage.h"
#include "nx/zud/runtime/uError.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/FormatFloat.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/text/Encoding.h"
#include "tests/base/lib/Core/RepositoryTestSupport.h"
#include "tests/support/Texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace repos_model_test {

using nx_test::TRepoTestBase;
using nx_test::TStorageKind;

// Gives the tests a repository placed on ROOT and a count of recorded storage calls. Calls reads
// the context's last recorder, so the test that uses it turns fRecord on before it creates its
// repository.
class RepositoryModel : public TRepoTestBase {
 protected:
  TOwnedPtr<TNxRepository> NewRepository() {
    TOwnedPtr<TNxRepository> r(NxCreate<TNxRepository>(App(), true));
    r->SetRootKey(ROOT);
    return r;
  }
  size_t Calls() const { return fContext->fLastRecorder->fCalls.size(); }
};

// The cached path: "\" the top, empty unknown.
struct TPathModel {
  String fPath = u"\\";
  // This is not the same as an empty fPath. Empty while known means that the repository has
  // dropped its path and must ask the storage; false means that the model makes no claim at all.
  bool fKnown = true;  // false where the rules leave the recorded path open

  static bool EndsWithBackslash(const String& S) { return !S.empty() && S.back() == u'\\'; }
  // An absolute key replaces the path as written, a trailing backslash included. A relative key is
  // appended with a backslash between only where the path does not end in one: "\" and "B" give
  // "\B", "\a\" and "C\D" give "\a\C\D".
  void Follow(const String& AKey) {
    if (!AKey.empty() && AKey[0] == u'\\') {
      fPath = AKey;
      fKnown = true;
    } else if (fPath.empty()) {
      fKnown = false;  // relative to an unknown path: left open
    } else {
      fPath = fPath + (EndsWithBackslash(fPath) ? u"" : u"\\") + AKey;
    }
  }
  // Drops the last name and leaves a backslash at the end: "\A\B" becomes "\A\", and that becomes
  // "\". Backslashes are stripped before and after the cut, so the doubled one in "\A\\B" also
  // gives "\A\". The top stays the top, because stripping "\" leaves no backslash to find.
  void Up() {
    String p = fPath;
    while (EndsWithBackslash(p)) p.pop_back();
    const size_t last = p.rfind(u'\\');
    if (last == String::npos || last + 1 >= p.size()) {
      fPath = u"\\";
      return;
    }
    String before = p.substr(0, last);
    while (EndsWithBackslash(before)) before.pop_back();
    fPath = before + u"\\";
  }
};

// Applies 3000 random operations to a repository and to the model, and compares the number of
// storage calls and the path as it goes. The seed is fixed, so a failing step can be reached again
// by the same run.
TEST_P(RepositoryModel, CachedPathFollowsItsRulesOverRandomRuns) {
  fContext->fRecord = true;
  TOwnedPtr<TNxRepository> r = NewRepository();
  // The keys vary in case, in doubled and trailing backslashes, and in being absolute or relative.
  // The model compares paths as text, so "\A\B" and "\A\B\" count as two different paths.
  const std::vector<String> keys = {u"\\A",  u"\\A\\B",    u"B",          u"b",       u"\\a\\",
                                    u"C\\D", u"\\",        u"\\Účty",     u"účty",    u"\\A\\\\B",
                                    u"D\\",  u"\\Z\\Y\\X", u"\U0001F600", u"\\A\\B\\"};
  std::mt19937 rng(160);
  TPathModel model;
  for (int step = 0; step < 3000; ++step) {
    const String key = keys[rng() % keys.size()];
    const size_t before = Calls();
    // The state from before the operation decides whether a shortcut applies, so it is noted
    // before the switch changes the model.
    const bool wasKnown = model.fKnown && !model.fPath.empty();
    const String was = model.fPath;
    // An operation normally costs one storage call; only the shortcuts below lower this to none.
    size_t expectedCalls = 1;
    switch (rng() % 9) {
      case 0:
        r->SetRootKey(static_cast<TNxRootKey>(rng() % 2 ? ROOT : CURRENT_USER));
        model.fPath = u"\\";
        model.fKnown = true;
        break;
      case 1:
      case 2: {
        const bool ok = r->OpenKey(key, rng() % 3 != 0);
        // Opening exactly the recorded text succeeds without asking the storage. The relative key
        // "B" at "\A\B" does not match and is followed to "\A\B\B".
        if (wasKnown && key == was) {
          EXPECT_TRUE(ok) << step;
          expectedCalls = 0;
        } else if (ok) {
          model.Follow(key);
        } else {
          // After a failed open the repository no longer vouches for its path, so the next
          // CurrentPath has to ask the storage.
          model.fPath.clear();
          model.fKnown = true;
        }
        break;
      }
      case 3:
        r->CloseKey();
        if (wasKnown && was == u"\\") expectedCalls = 0;
        model.fPath = u"\\";
        model.fKnown = true;
        break;
      case 4: {
        const bool ok = r->CloseStorage();
        // CloseStorage moves up one level, so at the top there is nothing to do and it answers
        // true without a call. Elsewhere the model moves up whatever the answer was.
        if (wasKnown && was == u"\\") {
          EXPECT_TRUE(ok) << step;
          expectedCalls = 0;
        }
        if (!wasKnown) {
          model.fKnown = false;
          break;
        }
        model.Up();
        break;
      }
      case 5:
        // No operation in the run creates a key named Gone, yet the attempt to delete one is
        // enough to drop the recorded path.
        r->DeleteKey(key + u"\\Gone");
        model.fPath.clear();
        model.fKnown = true;
        break;
      case 6: r->CreateKey(key); break;
      case 7: {
        OleVariant values;
        const bool stay = rng() % 2 != 0;
        const bool ok = r->ReadValuesEx(key, rng() % 2 != 0, stay, u"X;", values);
        // Only a successful read that was told to stay moves the path, by the same rule as an
        // open. There is no shortcut for the recorded key here, so the call count stays at one.
        if (ok && stay) model.Follow(key);
        break;
      }
      case 8: {
        const bool stay = rng() % 2 != 0;
        const bool ok = r->WriteValuesEx(key, true, stay, u"X;", VarArrayOf({OleVariant(step)}));
        if (ok && stay) model.Follow(key);
        break;
      }
    }
    if (!wasKnown) continue;  // the call count of an unknown start is the storage's matter
    EXPECT_EQ(Calls() - before, expectedCalls) << "step " << step << " key " << StringToUtf8(key);
    if (model.fKnown && !model.fPath.empty()) {
      const size_t at = Calls();
      EXPECT_EQ(r->CurrentPath(), model.fPath) << "step " << step << " key " << StringToUtf8(key);
      EXPECT_EQ(Calls(), at) << "a known path is not asked from the storage";
    } else if (model.fKnown) {
      // Unknown: asked from the storage once and kept.
      const String asked = r->CurrentPath();
      EXPECT_EQ(asked, r->Storage()->Get_CurrentPath());
      model.fPath = asked;
    }
    if (!model.fKnown) {
      // Resynchronise on a path both sides agree on.
      r->SetRootKey(ROOT);
      model = TPathModel();
    }
  }
}

// The value texts of the dump, written from the rules of the format.
String CurrencyText(Currency AValue) {
  const bool negative = AValue.Scaled < 0;
  // Subtracting in unsigned arithmetic also works for the smallest 64-bit number, whose positive
  // counterpart does not fit the signed type and would overflow on negation.
  const uint64_t magnitude =
      negative ? static_cast<uint64_t>(0) - static_cast<uint64_t>(AValue.Scaled) : static_cast<uint64_t>(AValue.Scaled);
  std::string text = std::to_string(magnitude / 10000);
  std::string fraction = std::to_string(magnitude % 10000);
  // The remainder is below 10000 and so has one to four digits. The zeros in front keep its place
  // value: 5 must become "0005", not "5".
  fraction.insert(0, 4 - fraction.size(), '0');
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text += "," + fraction;
  return Utf8ToString((negative ? "-" : "") + text);
}

// Writes two upper-case digits for each byte, the high half first and nothing between, so the
// bytes 15 and 160 give "0FA0". No bytes give an empty text, and the dump line then ends after
// "binary:".
String HexText(const TBytes& ABytes) {
  static const char* const kDigits = "0123456789ABCDEF";
  String s;
  for (Byte b : ABytes) {
    s += static_cast<char16_t>(kDigits[b >> 4]);
    s += static_cast<char16_t>(kDigits[b & 15]);
  }
  return s;
}

// Builds random key trees and, beside them, the text that their dump must have, then compares the
// file byte for byte.
TEST_P(RepositoryModel, TextDumpOfRandomTreesAtTheExtremes) {
  // Some names hold the signs that the dump itself uses, such as "=", quotes and "]". They are
  // expected unescaped, so a line may begin "ž=3=".
  const std::vector<String> nameParts = {u"a", u"Ú", u"ž=", u"\"q\"", u"中", u"\U0001F600", u"x y", u"]"};
  const std::vector<int64_t> money = {std::numeric_limits<int64_t>::min(),
                                      std::numeric_limits<int64_t>::max(),
                                      0,
                                      -1,
                                      1,
                                      10000,
                                      -10000,
                                      123456789,
                                      -5,
                                      99999999999999};
  const std::vector<Integer> integers = {std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max(), 0,
                                         -1, 7};
  const std::vector<double> floats = {0.0,
                                      -0.0,
                                      2.5,
                                      1e-5,
                                      0.0001,
                                      1e15,
                                      1e14,
                                      123456789012345678.0,
                                      1.0 / 3,
                                      std::numeric_limits<double>::max(),
                                      std::numeric_limits<double>::denorm_min(),
                                      -2.675};
  const std::vector<double> dates = {0, 1, -1, 45000.75, -693593, 2958465.99, 36526.5};
  const std::vector<String> strings = {
      u"", u"a\"b", u"Žltý kôň", u"中文", u"\U0001F600", String(1, u'\xD800'), String(u"nul\0in", 6), u"x\r\ny"};
  std::mt19937 rng(9160);
  for (int round = 0; round < 40; ++round) {
    TOwnedPtr<TNxRepository> r = NewRepository();
    const String top = u"\\R" + IntToStr(round);
    String expected;
    // The number at the end keeps the names within a round apart, even where the same part is
    // drawn twice. A repeated value name would overwrite the first value while the expected text
    // still held two lines.
    int serial = 0;
    // Builds the key and its expected dump lines; the dump walks values and subkeys in
    // the order they were made.
    std::function<void(const String&, int)> build = [&](const String& AKey, int ADepth) {
      ASSERT_TRUE(r->OpenKey(AKey, true));
      expected += u"[" + AKey + u"]\r\n";
      const int values = static_cast<int>(rng() % 6);
      for (int i = 0; i < values; ++i) {
        const String name = nameParts[rng() % nameParts.size()] + IntToStr(++serial);
        String line = name + u"=";
        switch (rng() % 7) {
          case 0: {
            // Two draws in three come from the list of extremes. In the others rng() stays below 2
            // to the 32nd, so its product with 7919 is at most about 3.4e13 and cannot overflow.
            const Currency c = Currency::FromScaled(rng() % 3 ? money[rng() % money.size()]
                                                              : static_cast<int64_t>(rng()) * 7919 - 99999999);
            r->WriteCurrency(name, c);
            line += u"currency:" + CurrencyText(c);
            break;
          }
          case 1: {
            TBytes bytes(rng() % 5);
            for (Byte& b : bytes) b = static_cast<Byte>(rng());
            r->WriteBinaryData(name, bytes.data(), static_cast<Integer>(bytes.size()));
            line += u"binary:" + HexText(bytes);
            break;
          }
          case 2: {
            const bool b = rng() % 2 != 0;
            r->WriteBool(name, b);
            line += String(u"boolean:") + (b ? u"True" : u"False");
            break;
          }
          case 3: {
            const double d = dates[rng() % dates.size()];
            r->WriteDateTime(name, d);
            // DateToStr prints the date alone, so the three quarters of a day in 45000.75 leave no
            // trace in the line.
            line += u"datetime:" + DateToStr(d);
            break;
          }
          case 4: {
            const double f = floats[rng() % floats.size()] * (rng() % 2 ? 1 : -1);
            r->WriteFloat(name, f);
            // Fifteen significant digits are fewer than a double can need, so the dump of one
            // third is a rounded text and not an exact copy.
            line += u"float:" + FloatToStrF(f, TFloatFormat::ffGeneral, 15, 0);
            break;
          }
          case 5: {
            const Integer n = integers[rng() % integers.size()];
            r->WriteInteger(name, n);
            line += u"integer:" + IntToStr(n);
            break;
          }
          default: {
            const String s = strings[rng() % strings.size()];
            r->WriteString(name, s);
            // The text stands between quotes as it is: a quote inside is not doubled, and a line
            // break inside splits the dump line.
            line += u"\"" + s + u"\"";
            break;
          }
        }
        expected += line + u"\r\n";
      }
      // Two empty lines close each key's block, also when the key has no values.
      expected += u"\r\n\r\n";
      // Keys stand on three levels, and each has at most two subkeys, so a round has no more than
      // 1 + 2 + 4 = 7 keys.
      if (ADepth >= 2) return;
      const int children = static_cast<int>(rng() % 3);
      std::vector<String> names;
      for (int i = 0; i < children; ++i) names.push_back(nameParts[rng() % nameParts.size()] + IntToStr(++serial));
      for (const String& n : names) ASSERT_TRUE(r->CreateKey(AKey + u"\\" + n));
      // Each subkey is finished with everything below it before the next one starts, so the
      // expected text has a depth-first order.
      for (const String& n : names) build(AKey + u"\\" + n, ADepth + 1);
    };
    build(top, 0);
    // The build leaves the repository on the last key it opened, while SaveKeyToText dumps the
    // current key, so the top has to be opened again.
    ASSERT_TRUE(r->OpenKey(top, false));
    const std::string file = fFolder.File("dump.txt");
    ASSERT_TRUE(r->SaveKeyToText(fFolder.PathOf("dump.txt")));
    // The expected text goes through the ANSI encoding as well, so a character that the code page
    // lacks is replaced here just as it must be in the file.
    const TBytes want = TEncoding::ANSI()->GetBytes(expected);
    EXPECT_EQ(nx_test::ReadFile(file), std::string(want.begin(), want.end())) << "round " << round;
    // The dump visits subkeys, but afterwards both the recorded path and the storage's own
    // position must be back at the top key.
    EXPECT_EQ(r->CurrentPath(), top);
    EXPECT_EQ(r->Storage()->Get_CurrentPath(), top);
  }
}

// Dates and floats that are not numbers, are infinite or lie far outside the calendar must not
// stop the dump. Only the names and the frame of the file are checked, not the value texts.
TEST_P(RepositoryModel, HostileDatesAndFloatsDumpWithoutFault) {
  TOwnedPtr<TNxRepository> r = NewRepository();
  ASSERT_TRUE(r->OpenKey(u"\\H", true));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<double> values = {nan, inf, -inf, 1e300, -1e300, 9e18, -9e18};
  for (size_t i = 0; i < values.size(); ++i) {
    r->WriteDateTime(u"D" + IntToStr(static_cast<Integer>(i)), values[i]);
    r->WriteFloat(u"F" + IntToStr(static_cast<Integer>(i)), values[i]);
  }
  // Every value gets its line, in the order written, whatever its number.
  EXPECT_TRUE(r->SaveKeyToText(fFolder.PathOf("hostile.txt")));
  const std::string text = nx_test::ReadFile(fFolder.File("hostile.txt"));
  std::string names;
  // Collects the name in front of "=" on each line after a line break, which skips the header. For
  // "D0=..." the name starts at at + 2 and has eq - at - 2 = 2 characters. A "=" found beyond the
  // next line break belongs to a later line and is not counted.
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) {
    const size_t eq = text.find('=', at);
    if (eq != std::string::npos && eq < text.find("\r\n", at + 2)) names += text.substr(at + 2, eq - at - 2) + ",";
  }
  EXPECT_EQ(names, "D0,F0,D1,F1,D2,F2,D3,F3,D4,F4,D5,F5,D6,F6,");
  EXPECT_EQ(text.rfind("[\\H]\r\n", 0), 0u);
  // The six characters are the end of the last value line and the two empty lines that close the
  // block.
  EXPECT_EQ(text.substr(text.size() - 6), "\r\n\r\n\r\n");
  EXPECT_EQ(r->CurrentPath(), u"\\H");
}

TEST_P(RepositoryModel, TextDumpIntoAPlaceThatCannotBeWritten) {
  TOwnedPtr<TNxRepository> r = NewRepository();
  ASSERT_TRUE(r->OpenKey(u"\\K", true));
  r->WriteInteger(u"N", 1);
  // The folder "missing" is not created by the test, so the file cannot be opened. The failure
  // must come out as an exception and leave both the recorded path and the storage on the key.
  EXPECT_THROW(r->SaveKeyToText(fFolder.PathOf("missing") + u"/dump.txt"), Exception);
  EXPECT_EQ(r->CurrentPath(), u"\\K");
  EXPECT_EQ(r->Storage()->Get_CurrentPath(), u"\\K");
}

TEST_P(RepositoryModel, BinaryValuesOfEverySize) {
  TOwnedPtr<TNxRepository> r = NewRepository();
  ASSERT_TRUE(r->OpenKey(u"\\Bin", true));
  std::mt19937 rng(9161);
  // Each size overwrites the value of the size before. A length kept in too narrow a field would
  // show: in 16 bits, 65537 would come back as 1.
  for (Integer size : {0, 1, 2, 255, 4096, 65537}) {
    TBytes bytes(static_cast<size_t>(size));
    for (Byte& b : bytes) b = static_cast<Byte>(rng());
    r->WriteBinaryData(u"V", bytes.data(), size);
    std::unique_ptr<Byte[]> buffer;
    // The buffer is filled by the call and its length is the return value. The assertion must hold
    // before size is used as the end of that buffer, or the comparison could read past it.
    ASSERT_EQ(r->ReadBinaryData(u"V", buffer), size);
    EXPECT_EQ(TBytes(buffer.get(), buffer.get() + size), bytes) << size;
    EXPECT_EQ(r->GetDataSize(u"V"), size);
    TNxDataInfo info;
    ASSERT_TRUE(r->GetDataInfo(u"V", info));
    EXPECT_EQ(info.DataType, nxBinary);
    EXPECT_EQ(info.DataSize, size);
  }
  // No bytes at all: nothing is read from the pointer.
  r->WriteBinaryData(u"Empty", nullptr, 0);
  std::unique_ptr<Byte[]> empty;
  EXPECT_EQ(r->ReadBinaryData(u"Empty", empty), 0);
  // A negative size is refused before anything is written.
  const Byte one = 1;
  r->WriteBinaryData(u"Kept", &one, 1);
  for (Integer bad : {-1, std::numeric_limits<Integer>::min()}) {
    EXPECT_THROW(r->WriteBinaryData(u"Kept", &one, bad), ERangeError) << bad;
    std::unique_ptr<Byte[]> kept;
    // The one byte written before is still there, so the refused write neither cut nor removed the
    // value.
    EXPECT_EQ(r->ReadBinaryData(u"Kept", kept), 1);
  }
}

// Typed values at the extremes of their types come back as written, from either storage.
class RepositoryValues : public RepositoryModel {};

TEST_P(RepositoryValues, TypedValuesAtTheExtremesComeBackAsWritten) {
  TOwnedPtr<TNxRepository> r = NewRepository();
  ASSERT_TRUE(r->OpenKey(u"\\Extremes", true));
  const std::vector<Integer> integers = {std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max()};
  const std::vector<int64_t> money = {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()};
  const std::vector<double> floats = {-0.0,
                                      std::numeric_limits<double>::quiet_NaN(),
                                      std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity(),
                                      std::numeric_limits<double>::denorm_min(),
                                      std::numeric_limits<double>::max(),
                                      std::numeric_limits<double>::lowest()};
  // Texts with a nul inside need their length spelled out, since a literal alone would end at the
  // nul. The lone and reversed surrogates are not valid UTF-16, yet they must come back unchanged.
  const std::vector<String> strings = {
      u"",           String(u"a\0b", 3), String(1, u'\xD800'), String(1, u'\xDFFF'), String(u"\xDC00\xD800", 2),
      u"\U0001F600", u"Žltý kôň"};
  for (size_t i = 0; i < integers.size(); ++i) r->WriteInteger(u"I" + IntToStr(Integer(i)), integers[i]);
  for (size_t i = 0; i < money.size(); ++i)
    r->WriteCurrency(u"C" + IntToStr(Integer(i)), Currency::FromScaled(money[i]));
  for (size_t i = 0; i < floats.size(); ++i) {
    r->WriteFloat(u"F" + IntToStr(Integer(i)), floats[i]);
    r->WriteDateTime(u"D" + IntToStr(Integer(i)), floats[i]);
  }
  for (size_t i = 0; i < strings.size(); ++i) r->WriteString(u"S" + IntToStr(Integer(i)), strings[i]);
  // Also through the key file of SaveKey and LoadKey.
  ASSERT_TRUE(r->SaveKey(fFolder.PathOf("extremes.stf")));
  // LoadKey fills the current key, so a new key is made and opened first. Both keys then hold the
  // same value names, and one loop can read either.
  ASSERT_TRUE(r->OpenKey(u"\\Loaded", true));
  ASSERT_TRUE(r->LoadKey(fFolder.PathOf("extremes.stf")));
  for (const char16_t* key : {u"\\Extremes", u"\\Loaded"}) {
    SCOPED_TRACE(StringToUtf8(key));
    // A repository that did not write the values reads them, so the answers come from the storage
    // and not from the writer's own state.
    TOwnedPtr<TNxRepository> again = NewRepository();
    ASSERT_TRUE(again->OpenKey(key, false));
    for (size_t i = 0; i < integers.size(); ++i)
      EXPECT_EQ(again->ReadInteger(u"I" + IntToStr(Integer(i))), integers[i]);
    for (size_t i = 0; i < money.size(); ++i)
      EXPECT_EQ(again->ReadCurrency(u"C" + IntToStr(Integer(i))).Scaled, money[i]);
    for (size_t i = 0; i < floats.size(); ++i) {
      for (const char16_t* kind : {u"F", u"D"}) {
        const double got = kind[0] == u'F' ? again->ReadFloat(kind + IntToStr(Integer(i)))
                                           : again->ReadDateTime(kind + IntToStr(Integer(i)));
        // The bytes are compared because == would fail for a NaN, which does not equal itself, and
        // would accept 0.0 in place of -0.0.
        EXPECT_EQ(std::memcmp(&got, &floats[i], sizeof got), 0)
            << StringToUtf8(kind) << " " << floats[i] << " read " << got;
      }
    }
    for (size_t i = 0; i < strings.size(); ++i)
      EXPECT_EQ(again->ReadString(u"S" + IntToStr(Integer(i))), strings[i]) << i;
  }
}

// The replacement character U+FFFD is in the list on purpose: if a storage turned unpaired
// surrogates into it, the first three names would become one.
TEST_P(RepositoryValues, NamesWithUnpairedSurrogatesStayApart) {
  TOwnedPtr<TNxRepository> r = NewRepository();
  const std::vector<String> names = {String(1, u'\xD800'), String(1, u'\xDFFF'), u"\xFFFD", String(u"\xDC00\xD800", 2),
                                     u"\U0001F600"};
  ASSERT_TRUE(r->OpenKey(u"\\Names", true));
  for (size_t i = 0; i < names.size(); ++i) {
    r->WriteInteger(names[i], static_cast<Integer>(i));
    // A value and a subkey may bear the same name side by side, so each name is used for both.
    EXPECT_TRUE(r->CreateKey(names[i])) << i;
  }
  TOwnedPtr<TNxRepository> again = NewRepository();
  ASSERT_TRUE(again->OpenKey(u"\\Names", false));
  TStringList values, keys;
  again->GetValueNames(&values);
  again->GetKeyNames(&keys);
  // Both lists must come back complete and in the order in which the names were made.
  EXPECT_EQ(nx_test::Items(values), names);
  EXPECT_EQ(nx_test::Items(keys), names);
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(again->ReadInteger(names[i]), static_cast<Integer>(i)) << i;
    EXPECT_TRUE(again->KeyExists(names[i])) << i;
  }
  // The new name is another lone surrogate, so the rename works only if the two are told apart.
  // The value keeps its number, 0, under the new name.
  EXPECT_TRUE(again->RenameValue(names[0], String(1, u'\xDBFF')));
  EXPECT_FALSE(again->ValueExists(names[0]));
  EXPECT_EQ(again->ReadInteger(String(1, u'\xDBFF')), 0);
  EXPECT_TRUE(again->DeleteKey(names[1]));
  EXPECT_FALSE(again->KeyExists(names[1]));
  // Deleting the key with the lone surrogate must not touch the one named U+FFFD.
  EXPECT_TRUE(again->KeyExists(names[2]));
}

// A context whose provider and factory have no storage to give.
class TNoStorageContext
    : public TInterfaced<TInterfacedObject, INxApplicationContext, INxLocalStorageProviderACe, INxObjectFactory> {
 public:
  void GetExtension(const TGUID& aIID, void** aObj) override {
    if (!TryGetExtension(aIID, aObj)) throw EIntfCastError(u"no such extension");
  }
  // Finds just the interfaces that QueryInterface knows for this object; GetExtension is built on
  // it and turns a failure into an exception.
  bool TryGetExtension(const TGUID& aIID, void** aObj) override { return QueryInterface(aIID, aObj) == S_OK; }
  HRESULT QueryExtension(const TGUID& aIID, void** aObj) override { return QueryInterface(aIID, aObj); }
  // Null is returned without an error, here and in CreateByCLSID, so it is up to the repository's
  // creation to notice it and throw.
  TIntfPtr<INxComStorageProvider> GetProvider() override { return nullptr; }
  void CreateByCLSID(TIntfPtr<IInterface>& AObject, const TGUID&) override { AObject = nullptr; }
};

TEST(RepositoryWithoutStorage, CreationFailsWhenNoStorageComes) {
  TIntfPtr<TNoStorageContext> context(new TNoStorageContext);
  const TIntfPtr<INxApplicationContext> app(static_cast<INxApplicationContext*>(context.get()));
  for (bool local : {true, false}) {
    TNxRepository* made = nullptr;
    EXPECT_THROW(made = NxCreate<TNxRepository>(app, local), Exception) << local;
    // When the creation throws, the assignment does not happen and made stays null. An object
    // exists here only if the expectation failed, and it is then freed.
    if (made) TObject::Free(made);
  }
}

// Tests written for a base suite are not inherited by a derived one. RepositoryValues can
// therefore run on both storages while the tests of RepositoryModel run on the memory storage
// alone.
INSTANTIATE_TEST_SUITE_P(Storages, RepositoryValues, ::testing::Values(TStorageKind::Memory, TStorageKind::SQLite),
                         nx_test::StorageKindName);

INSTANTIATE_TEST_SUITE_P(Storages, RepositoryModel, ::testing::Values(TStorageKind::Memory), nx_test::StorageKindName);

}  // namespace repos_model_test
