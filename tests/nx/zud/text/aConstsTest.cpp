#include <gtest/gtest.h>

#include "nx/zud/text/aConsts.h"
#include "nx/zud/text/iZUDEncodings.h"

#include <cstdint>

namespace {

TEST(Consts, BankFileCharacterSetsAndTheirCodePages) {
  const std::pair<int, Integer> cases[] = {{0, 1250}, {1, 65001}, {2, 28592}, {3, 852}, {4, 895}, {5, 1200}};
  for (const auto& [ordinal, codePage] : cases) {
    const auto e = static_cast<TNxVUREncoding>(ordinal);
    EXPECT_EQ(VUREncodingCodePage(e), codePage) << ordinal;
    EXPECT_EQ(cVUREncodingCodePages[static_cast<size_t>(ordinal)], codePage);
    // Each one can be made and turns the same text into bytes and back.
    TEncodingPtr enc = ZUDEncoding::NewEncoding(codePage);
    EXPECT_EQ(enc->GetString(enc->GetBytes(u"Ďakujeme, ľúbime")), u"Ďakujeme, ľúbime") << ordinal;
  }
  EXPECT_EQ(vurWINDOWS_1250, 0);
  EXPECT_EQ(vurCP_895, 4);
  EXPECT_EQ(vurUTF_16, 5);
  EXPECT_EQ(cVUREncodingCodePages[vurWINDOWS_1250], CFxLocalization::AnsiCodePage());
  // An ordinal from a damaged setting is refused, not read past the table.
  for (int32_t ordinal : {-1, 6, INT32_MIN, INT32_MAX})
    EXPECT_THROW(VUREncodingCodePage(static_cast<TNxVUREncoding>(ordinal)), ERangeError) << ordinal;
}

TEST(Consts, NullDateAndStatementFileActions) {
  EXPECT_EQ(cNullDate, 0.0);
  ASSERT_EQ(StatementFileActionNames.size(), 3u);
  EXPECT_EQ(StatementFileActionNames[0], u"Ponechať v pôvodnej zložke");
  EXPECT_EQ(StatementFileActionNames[1], u"Presunúť do vybranej zložky");
  EXPECT_EQ(StatementFileActionNames[2], u"Zmazať");
}

}  // namespace
