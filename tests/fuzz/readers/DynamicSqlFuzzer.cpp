// Fuzz target for the readers of dynamic SQL. The first byte chooses the reader, the rest
// is its input: 0 the SQL tokenizer (UTF-8 text), 1 a full-text search expression over a
// fixed template, 2 a stored dynamic-SQL descriptor stream, 3 a join fragment, 4 a value
// placed in a condition fragment (also as the values of a list). Failures are the readers' own exceptions; a full-text
// result and a placed value never carry a statement separator or a comment.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/lib/Core/backend/sql/uDynamicSQLConditionFinalSQL.h"
#include "base/lib/Core/backend/sql/uDynamicSQLConditionFullTextSQL.h"
#include "base/lib/Core/backend/sql/uDynamicSQLDescriptorAliasSQLJoin.h"
#include "base/lib/Core/backend/sql/uDynamicSQLDescriptors.h"
#include "base/lib/Core/backend/sql/uSql.h"
#include "nx/zud/regex/iRegex.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/fuzz/FuzzSupport.h"

using nx_fuzz::Check;

namespace {

// A context that gives descriptors nothing; the stream is read without the repository.
class TNoContext : public TInterfaced<TInterfacedObject, INxApplicationContext> {
 public:
  void GetExtension(const TGUID&, void**) override { throw Exception(u"no extension"); }
  bool TryGetExtension(const TGUID&, void**) override { return false; }
  HRESULT QueryExtension(const TGUID&, void**) override { return E_NOINTERFACE; }
};

// Whether the SQL holds a statement separator or a comment (False when it does not read).
bool HasSeparatorOrComment(const String& ASql) {
  try {
    for (TIntfPtr<INxSqlTokenizer> t = TNxSqlTokenizer::New(ASql); !t->Eof(); t->Next()) {
      const TNxSqlToken kind = t->GetCurrent()->GetToken();
      if (kind == nstSemicolon || kind == nstComment || kind == nstLineComment) return true;
    }
  } catch (const ENotMatched&) {
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 16 * 1024) return 0;
  const uint8_t mode = data[0] % 5;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const String text = Utf8ToString(bytes);
  switch (mode) {
    case 0:
      try {
        for (TIntfPtr<INxSqlTokenizer> t = TNxSqlTokenizer::New(text); !t->Eof(); t->Next())
          Check(!t->GetCurrent()->GetValue().empty(), "a token is never empty");
      } catch (const ENotMatched&) {
      }
      break;
    case 1: {
      TIntfPtr<INxFullTextConditionFinalSQL> ft = NxCreate<TNxFullTextConditionFinalSQL>();
      TIntfPtr<INxFullTextConditionOnWord> word = NxCreate<TNxFullTextConditionOnWord>();
      word->SetReplaceMark(u"{:VALUE}");
      ft->SetOnWord(word);
      String parsed, error;
      if (ft->Process(u"A.N = {:VALUE}", text, u"\\", u"\"", parsed, error, false))
        Check(!HasSeparatorOrComment(parsed), "full-text SQL without separators and comments");
      else
        Check(!error.empty() && parsed.empty(), "a failed full-text parse has a message and no SQL");
      break;
    }
    case 2: {
      TIntfPtr<TNoContext> context(new TNoContext());
      TOwnedPtr<TNxDynamicSQLDescriptor> d(NxCreate<TNxDynamicSQLDescriptor>(TIntfPtr<INxApplicationContext>(context.get())));
      try {
        d->LoadFromBytes(TBytes(bytes.begin(), bytes.end()));
        d->SaveToBytes();
      } catch (const Exception&) {
      }
      break;
    }
    case 3: {
      TIntfPtr<INxSQLJoin> join = NxCreate<TNxSQLJoin>();
      TNxSQLJoinBindingResult r;
      join->FindParentBinding(text, r);
      break;
    }
    case 4:
      for (TNxDynamicConditionDataType type : {ctString, ctInteger, ctDateTime, ctDynUserSQL}) {
        Check(!HasSeparatorOrComment(u"A.N = " + TNxFinalSQL::SQLValue(text, false, type)), "value outside a literal");
        Check(!HasSeparatorOrComment(u"A.N IN (" + TNxFinalSQL::SQLValue(text, false, type, ckList) + u")"),
              "values of a list");
        Check(!HasSeparatorOrComment(u"A.N = '" + TNxFinalSQL::SQLValue(text, true, type) + u"'"),
              "value inside a literal");
      }
      break;
  }
  return 0;
}
