// Token kinds and the small types of the Pascal lexer used by the editor's source
// analysis (code completion). The kinds are in ordinal order; sets of kinds are bit sets
// indexed by the kind.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Types.h"

enum TpxTokenKind : uint8_t {
  ptAbort,
  ptAbsolute,
  ptAbstract,
  ptAdd,
  ptAddressOp,
  ptAmpersand,
  ptAnd,
  ptAnsiComment,
  ptAnsiString,
  ptArray,
  ptAs,
  ptAsciiChar,
  ptAsm,
  ptAssembler,
  ptAssign,
  ptAt,
  ptAutomated,
  ptBegin,
  ptBoolean,
  ptBorComment,
  ptBraceClose,
  ptBraceOpen,
  ptBreak,
  ptByte,
  ptByteBool,
  ptCardinal,
  ptCase,
  ptCdecl,
  ptChar,
  ptClass,
  ptClassForward,
  ptClassFunction,
  ptClassProcedure,
  ptColon,
  ptComma,
  ptComp,
  ptCompDirect,
  ptConst,
  ptConstructor,
  ptContains,
  ptContinue,
  ptCRLF,
  ptCRLFCo,
  ptCurrency,
  ptDefault,
  ptDefineDirect,
  ptDeprecated,
  ptDestructor,
  ptDispid,
  ptDispinterface,
  ptDiv,
  ptDo,
  ptDotDot,
  ptDouble,
  ptDoubleAddressOp,
  ptDownto,
  ptDWORD,
  ptDynamic,
  ptElse,
  ptElseDirect,
  ptEnd,
  ptEndIfDirect,
  ptEqual,
  ptError,
  ptExcept,
  ptExit,
  ptExport,
  ptExports,
  ptExtended,
  ptExternal,
  ptFar,
  ptFile,
  ptFinalization,
  ptFinally,
  ptFloat,
  ptFor,
  ptForward,
  ptFunction,
  ptGoto,
  ptGreater,
  ptGreaterEqual,
  ptHalt,
  ptIdentifier,
  ptIf,
  ptIfDirect,
  ptIfEndDirect,
  ptElseIfDirect,
  ptIfDefDirect,
  ptIfNDefDirect,
  ptIfOptDirect,
  ptImplementation,
  ptImplements,
  ptIn,
  ptIncludeDirect,
  ptIndex,
  ptInherited,
  ptInitialization,
  ptInline,
  ptInt64,
  ptInteger,
  ptIntegerConst,
  ptInterface,
  ptIs,
  ptLabel,
  ptLibrary,
  ptLocal,
  ptLongBool,
  ptLongint,
  ptLongword,
  ptLower,
  ptLowerEqual,
  ptMessage,
  ptMinus,
  ptMod,
  ptName,
  ptNear,
  ptNil,
  ptNodefault,
  ptNone,
  ptNot,
  ptNotEqual,
  ptNull,
  ptObject,
  ptOf,
  ptOleVariant,
  ptOn,
  ptOr,
  ptOut,
  ptOverload,
  ptOverride,
  ptPackage,
  ptPacked,
  ptPascal,
  ptPChar,
  ptPlatform,
  ptPlus,
  ptPoint,
  ptPointerSymbol,
  ptPrivate,
  ptProcedure,
  ptProgram,
  ptProperty,
  ptProtected,
  ptPublic,
  ptPublished,
  ptRaise,
  ptRead,
  ptReadonly,
  ptReal,
  ptReal48,
  ptRecord,
  ptRegister,
  ptReintroduce,
  ptRemove,
  ptRepeat,
  ptRequires,
  ptResident,
  ptResourceDirect,
  ptResourcestring,
  ptRoundClose,
  ptRoundOpen,
  ptRunError,
  ptSafeCall,
  ptSemiColon,
  ptSet,
  ptShl,
  ptShortint,
  ptShortString,
  ptShr,
  ptSingle,
  ptSlash,
  ptSlashesComment,
  ptSmallint,
  ptSpace,
  ptSquareClose,
  ptSquareOpen,
  ptStar,
  ptStdcall,
  ptStored,
  ptString,
  ptStringConst,
  ptStringDQConst,
  ptStringresource,
  ptSymbol,
  ptThen,
  ptThreadvar,
  ptTo,
  ptTry,
  ptType,
  ptUndefDirect,
  ptUnit,
  ptUnknown,
  ptUntil,
  ptUses,
  ptVar,
  ptVarargs,
  ptVariant,
  ptVirtual,
  ptWhile,
  ptWideChar,
  ptWideString,
  ptWith,
  ptWord,
  ptWordBool,
  ptWrite,
  ptWriteonly,
  ptXor,
};

inline constexpr int TokenKindCount = static_cast<int>(ptXor) + 1;
static_assert(TokenKindCount == 207, "the token kinds are one byte, 207 values");

// The kind's name without its "pt" prefix ("Identifier", "SemiColon").
const char16_t* TokenKindName(TpxTokenKind AKind);

// A set of token kinds.
class TpxTokenKinds {
 public:
  constexpr TpxTokenKinds() = default;
  TpxTokenKinds(std::initializer_list<TpxTokenKind> AKinds) {
    for (TpxTokenKind k : AKinds) fBits.set(k);
  }
  bool Contains(TpxTokenKind AKind) const { return fBits.test(AKind); }

 private:
  std::bitset<TokenKindCount> fBits;
};

enum TCommentState : uint8_t { csAnsi, csBor, csNo };

enum TMessageEventType : uint8_t { meError, meNotSupported };

// X: 0-based column (token position minus line start); Y: 0-based line.
struct TTokenPoint {
  Integer X = 0;
  Integer Y = 0;
  bool operator==(const TTokenPoint&) const = default;
};

// Every fault of the lexer and the parser is reported through this notification; the
// sender is the lexer or the parser that reports.
using TMessageEvent =
    std::function<void(TObject* Sender, TMessageEventType Typ, const String& Msg, Integer X, Integer Y)>;

class TpxBasePasLex;
// Called after a compiler directive has been scanned, with the lexer that met it.
using TDirectiveEvent = std::function<void(TpxBasePasLex* Sender)>;
