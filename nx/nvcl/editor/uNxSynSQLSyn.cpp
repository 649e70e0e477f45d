/*
 * Splits one line of SQL into coloured tokens for the code editor. ScanLine walks from left to
 * right; each branch finds the end of one token, records it and moves the position behind it. The
 * return value is the state for the next line, which is how a block comment spans lines. Words are
 * looked up in a sorted table, and tokens point at the highlighter's own attribute members.
 */
#include "nx/nvcl/editor/uNxSynSQLSyn.h"

#include <algorithm>
#include <array>

namespace nx_nvcl {

using nx_widgets::TCodeToken;
using nx_widgets::TCodeTokenAttri;

namespace {

// Upper case, sorted.
constexpr std::array<const char16_t*, 96> kSqlSynKeywords = {
    u"ADD",      u"ALL",       u"ALTER",     u"AND",       u"ANY",      u"AS",        u"ASC",       u"BEGIN",
    u"BETWEEN",  u"BY",        u"CASCADE",   u"CASE",      u"CAST",     u"CHECK",     u"COALESCE",  u"COLLATE",
    u"COLUMN",   u"COMMIT",    u"CONSTRAINT", u"CREATE",   u"CROSS",    u"CURRENT",   u"DATABASE",  u"DEFAULT",
    u"DELETE",   u"DESC",      u"DISTINCT",  u"DROP",      u"ELSE",     u"END",       u"ESCAPE",    u"EXCEPT",
    u"EXECUTE",  u"EXISTS",    u"FALSE",     u"FETCH",     u"FIRST",    u"FOR",       u"FOREIGN",   u"FROM",
    u"FULL",     u"FUNCTION",  u"GRANT",     u"GROUP",     u"HAVING",   u"IF",        u"IN",        u"INDEX",
    u"INNER",    u"INSERT",    u"INTERSECT", u"INTO",      u"IS",       u"JOIN",      u"KEY",       u"LEFT",
    u"LIKE",     u"LIMIT",     u"MERGE",     u"NOT",       u"NULL",     u"OF",        u"OFFSET",    u"ON",
    u"OR",       u"ORDER",     u"OUTER",     u"PRIMARY",   u"PROCEDURE", u"REFERENCES", u"RETURNING", u"REVOKE",
    u"RIGHT",    u"ROLLBACK",  u"ROWS",      u"SELECT",    u"SET",      u"SKIP",      u"SOME",      u"TABLE",
    u"THEN",     u"TO",        u"TOP",       u"TRIGGER",   u"TRUE",     u"UNION",     u"UNIQUE",    u"UPDATE",
    u"USING",    u"VALUES",    u"VIEW",      u"WHEN",      u"WHERE",    u"WITH",      u"WORK",      u"XOR"};

// "@" and ":" belong to the name, so ":ID" is one identifier and ":SELECT" is not a keyword.
bool SqlSynIsNameStart(char16_t C) {
  return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z') || C == u'_' || C == u'@' || C == u':' || C > 127;
}
bool SqlSynIsNamePart(char16_t C) { return SqlSynIsNameStart(C) || (C >= u'0' && C <= u'9') || C == u'$' || C == u'#'; }
bool SqlSynIsDigit(char16_t C) { return C >= u'0' && C <= u'9'; }

}  // namespace

bool TNxSynSQLSyn::IsKeyword(StringView AWord) {
  // Works on a copy and folds ASCII letters only, so the result does not depend on the locale.
  String upper(AWord);
  for (char16_t& c : upper)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  // The binary search needs the table in code unit order; a word added out of place may not be
  // found. The array's size must match the number of words, since missing entries would be null
  // pointers.
  return std::binary_search(kSqlSynKeywords.begin(), kSqlSynKeywords.end(), upper,
                            [](const auto& A, const auto& B) { return StringView(A) < StringView(B); });
}

int TNxSynSQLSyn::ScanLine(const String& ALine, int AState, std::vector<TCodeToken>& ATokens) const {
  const int n = static_cast<int>(ALine.size());
  // Reading past the end gives 0, so the branches can look one or two characters ahead without a
  // bounds check.
  auto at = [&](int I) { return I < n ? ALine[static_cast<size_t>(I)] : char16_t(0); };
  auto add = [&](int AStart, int AEnd, const TCodeTokenAttri* AAttri) {
    if (AEnd > AStart) ATokens.push_back(TCodeToken{AStart, AEnd - AStart, AAttri});
  };
  // The end of a "/* */" comment from I on (after "*/"), or -1 when the line ends first.
  auto commentEnd = [&](int I) {
    for (; I + 1 < n; ++I)
      if (at(I) == u'*' && at(I + 1) == u'/') return I + 2;
    return -1;
  };
  int i = 0;
  if (AState == 1) {
    const int end = commentEnd(0);
    // An empty line inside a comment also ends here: it adds no token and keeps state 1.
    if (end < 0) {
      add(0, n, &CommentAttri);
      return 1;
    }
    add(0, end, &CommentAttri);
    i = end;
  }
  while (i < n) {
    const char16_t c = at(i);
    if (c == u' ' || c == u'\t') {
      ++i;
    } else if (c == u'-' && at(i + 1) == u'-') {
      add(i, n, &CommentAttri);
      i = n;
    } else if (c == u'/' && at(i + 1) == u'*') {
      const int end = commentEnd(i + 2);
      if (end < 0) {
        add(i, n, &CommentAttri);
        return 1;
      }
      add(i, end, &CommentAttri);
      i = end;
    } else if (c == u'\'' || c == u'"') {
      // A doubled quote stays inside; an unclosed one runs to the end of the line.
      int end = i + 1;
      while (end < n) {
        if (at(end) == c) {
          // In 'it''s' the pair at 3 and 4 is stepped over and the quote at 6 closes, giving one
          // token of length 7.
          if (at(end + 1) == c) {
            end += 2;
            continue;
          }
          ++end;
          break;
        }
        ++end;
      }
      add(i, end, c == u'\'' ? &StringAttri : &DelimitedIdentifierAttri);
      i = end;
    } else if (SqlSynIsDigit(c) || (c == u'.' && SqlSynIsDigit(at(i + 1)))) {
      int end = i;
      while (SqlSynIsDigit(at(end)) || at(end) == u'.') ++end;
      if ((at(end) == u'e' || at(end) == u'E') &&
          (SqlSynIsDigit(at(end + 1)) || ((at(end + 1) == u'+' || at(end + 1) == u'-') && SqlSynIsDigit(at(end + 2))))) {
        // Steps over the "e" and the sign or first digit: "1.5e-3" is one number, while "2e" gives
        // the number "2" and the name "e".
        end += 2;
        while (SqlSynIsDigit(at(end))) ++end;
      }
      add(i, end, &NumberAttri);
      i = end;
    } else if (SqlSynIsNameStart(c)) {
      int end = i + 1;
      while (end < n && SqlSynIsNamePart(at(end))) ++end;
      add(i, end, IsKeyword(StringView(ALine).substr(static_cast<size_t>(i), static_cast<size_t>(end - i)))
                      ? &KeyAttri
                      : &IdentifierAttri);
      i = end;
    } else {
      // One token per character, so "<=" gives two. The editor's bracket highlighting recognises
      // brackets by this attribute.
      add(i, i + 1, &SymbolAttri_);
      ++i;
    }
  }
  // Only a block comment carries over; an unclosed quote does not affect the next line.
  return 0;
}

}  // namespace nx_nvcl
