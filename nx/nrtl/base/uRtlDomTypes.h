// Enumerations and small types shared by the XML engine's node tree.
#pragma once

#include <functional>

#include "platform/runtime/Types.h"

class TObject;
class TDomNode;
class TDomAttr;

// The engine's own one-byte node-type codes (1 to 5 equal DOM Level 2; the later
// ones do not: the engine has no entity and notation nodes).
enum TDomNodeType : uint8_t {
  ntUnknown = 0,
  ntElement_Node = 1,
  ntAttribute_Node = 2,
  ntText_Node = 3,
  ntCDATA_Section_Node = 4,
  ntEntity_Reference_Node = 5,
  ntProcessing_Instruction_Node = 6,
  ntComment_Node = 7,
  ntDocument_Node = 8,
  ntDocument_Fragment_Node = 9,
  ntDocument_Type_Decl_Node = 10,
  ntXPath_Namespace_Node = 11,
};

// A 16-bit set of node types: bit n stands for node type n.
using TDomWhatToShow = uint16_t;
constexpr TDomWhatToShow ShowNodeType(TDomNodeType t) { return static_cast<TDomWhatToShow>(1u << t); }
constexpr bool IsNodeTypeIn(unsigned nodeType, TDomWhatToShow set) { return nodeType <= 15 && (set >> nodeType) & 1u; }
constexpr TDomWhatToShow SHOW_ALL = 0xFFFF;

// Document positions: the system's own bits (alphabetical, not the DOM Level 3 values).
using TDomDocumentPosition = uint8_t;
constexpr TDomDocumentPosition Document_Position_Contained_By = 0x01;
constexpr TDomDocumentPosition Document_Position_Contains = 0x02;
constexpr TDomDocumentPosition Document_Position_Disconnected = 0x04;
constexpr TDomDocumentPosition Document_Position_Equivalent = 0x08;
constexpr TDomDocumentPosition Document_Position_Following = 0x10;
constexpr TDomDocumentPosition Document_Position_Preceding = 0x20;
constexpr TDomDocumentPosition Document_Position_Same_Node = 0x40;

enum TDomOperationType : uint8_t { OT_NODE_ADOPTED, OT_NODE_CLONED, OT_NODE_DESTROYED, OT_NODE_IMPORTED, OT_NODE_RENAMED };
using TDomUserDataEvent =
    std::function<void(TDomOperationType operation, const String& key, TObject* data, TDomNode* src, TDomNode* dst)>;

enum TDomAttrChange : uint8_t { AC_ADDITION, AC_MODIFICATION, AC_REMOVAL };
enum TDomXmlnsDeclType : uint8_t { NSDT_DEFAULT, NSDT_PREFIXED, NSDT_NONE };
enum TDomStandalone : uint8_t { STANDALONE_YES, STANDALONE_NO, STANDALONE_UNSPECIFIED };

using TDomNotifyNodeEvent = std::function<void(TObject* sender, TDomNode* node)>;
using TDomAttrModifiedEvent =
    std::function<void(TObject* sender, TDomNode* modifiedNode, TDomAttrChange attrChange, TDomAttr* relatedAttr)>;

// Attribute data types; attribute declarations use the first nine.
enum TXmlDataType : uint8_t {
  AS_STRING_DATATYPE, AS_NOTATION_DATATYPE, AS_ID_DATATYPE, AS_IDREF_DATATYPE, AS_IDREFS_DATATYPE,
  AS_ENTITY_DATATYPE, AS_ENTITIES_DATATYPE, AS_NMTOKEN_DATATYPE, AS_NMTOKENS_DATATYPE, AS_BOOLEAN_DATATYPE,
  AS_FLOAT_DATATYPE, AS_DOUBLE_DATATYPE, AS_DECIMAL_DATATYPE, AS_HEXBINARY_DATATYPE, AS_BASE64BINARY_DATATYPE,
  AS_ANYURI_DATATYPE, AS_QNAME_DATATYPE, AS_DURATION_DATATYPE, AS_DATETIME_DATATYPE, AS_DATE_DATATYPE,
  AS_TIME_DATATYPE, AS_GYEARMONTH_DATATYPE, AS_GYEAR_DATATYPE, AS_GMONTHDAY_DATATYPE, AS_GDAY_DATATYPE,
  AS_GMONTH_DATATYPE, AS_INTEGER_DATATYPE, AS_NAME_DATATYPE, AS_NCNAME_DATATYPE, AS_NORMALIZEDSTRING_DATATYPE,
  AS_TOKEN_DATATYPE, AS_LANGUAGE_DATATYPE, AS_NONPOSITIVEINTEGER_DATATYPE, AS_NEGATIVEINTEGER_DATATYPE,
  AS_LONG_DATATYPE, AS_INT_DATATYPE, AS_SHORT_DATATYPE, AS_BYTE_DATATYPE, AS_NONNEGATIVEINTEGER_DATATYPE,
  AS_UNSIGNEDLONG_DATATYPE, AS_UNSIGNEDINT_DATATYPE, AS_UNSIGNEDSHORT_DATATYPE, AS_UNSIGNEDBYTE_DATATYPE,
  AS_POSITIVEINTEGER_DATATYPE, AS_ANYSIMPLETYPE_DATATYPE, AS_ANYTYPE_DATATYPE,
};
