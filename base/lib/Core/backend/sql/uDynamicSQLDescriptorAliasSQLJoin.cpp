/*
 * Reads a JOIN fragment token by token to find the parent alias and field that the joined table is
 * bound to. The last identifier before ON is taken as the joined alias; after ON the names fill
 * four slots, alias and field of each side, and the side opposite the joined alias is the parent.
 * For "Orders O ON O.CustID = C.ID" the result is C and ID.
 */
#include "base/lib/Core/backend/sql/uDynamicSQLDescriptorAliasSQLJoin.h"

#include "base/lib/Core/frame/logs/uLogs.h"
#include "base/lib/Core/backend/sql/uSql.h"
#include "nx/zud/text/iZUDStrings.h"

#include <array>

namespace {

TNxCustomLog* JoinLog() { return FindModuleLog(u"DataProtectionReportExport"); }

}  // namespace

bool TNxSQLJoin::FindParentBinding(const String& AFragment, TNxSQLJoinBindingResult& ABindingResult) {
  if (TNxCustomLog* log = JoinLog())
    CFxLog::LogFmt(log, llDebug, u"Parse SQL JOIN Fragment: \"%s\"", {AFragment});
  try {
    ABindingResult = {};
    String joinedAlias;
    std::array<String, 4> parts;
    size_t counter = 0;
    String foundField, foundAlias;
    bool afterOn = false;
    // Which side of the comparison names the joined alias decides the parent side.
    auto matching = [&] {
      foundField.clear();
      const String joined = ZUDString::AnsiUpperCase(joinedAlias);
      if (joined == ZUDString::AnsiUpperCase(parts[0])) {
        foundField = parts[3];
        foundAlias = parts[2];
      } else if (joined == ZUDString::AnsiUpperCase(parts[2])) {
        foundField = parts[1];
        foundAlias = parts[0];
      }
    };
    for (TIntfPtr<INxSqlTokenizer> t = TNxSqlTokenizer::New(AFragment); !t->Eof(); t->Next()) {
      TIntfPtr<INxSqlToken> token = t->GetCurrent();
      const TNxSqlToken kind = token->GetToken();
      if (afterOn) {
        if (kind == nstWhiteSpace) continue;
        if (kind == nstAnd || kind == nstOr) {
          matching();
          counter = 0;
        } else if (kind == nstIdent || kind == nstString) {
          if (counter == parts.size()) {  // more than one comparison's worth: no binding
            foundField.clear();
            foundAlias.clear();
            // The parts are cleared too, or the match after the loop could still find a binding in
            // the four already held.
            for (String& p : parts) p.clear();
            break;
          }
          parts[counter++] = token->GetValue();
        } else if (kind == nstParameter) {
          // A parameter stands for an alias and a field; a comparison that would hold more
          // than four parts ends the walk as a fifth identifier does.
          if (counter + 2 > parts.size()) {
            foundField.clear();
            foundAlias.clear();
            for (String& p : parts) p.clear();
            break;
          }
          // The slots may still hold names from the comparison before, as AND and OR reset only
          // the counter.
          parts[counter].clear();
          parts[counter + 1].clear();
          counter += 2;
        }
      } else if (kind == nstIdent) {
        joinedAlias = token->GetValue();
      } else if (kind == nstOn) {
        afterOn = true;
      }
    }
    // The comparison after the last AND or OR is used only when the one before it gave no field:
    // "O.A = C.B AND O.D = C.E" gives C and B.
    if (Trim(foundField).empty()) matching();
    // A fragment without a binding also returns true, with an empty field name; false means an
    // exception was caught.
    ABindingResult.Alias = foundAlias;
    ABindingResult.FieldName = foundField;
    return true;
  } catch (const std::exception&) {
    ABindingResult = {};
    if (TNxCustomLog* log = JoinLog()) CFxLog::Log(log, llException, String(u"Parse SQL JOIN Error."));
    return false;
  }
}
