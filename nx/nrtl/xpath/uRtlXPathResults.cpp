/*
 * Converts XPath values between booleans, numbers and strings, and keeps the node sets that axes,
 * predicates and unions build. A node set is a list of node pointers plus an axis type, and the
 * two belong together: the list is expected to stand in the order the axis type names, and
 * changing the type reverses the list. The methods here that grow a set first test a process-wide
 * limit, then put in either the given pointer or, for a namespace node, a copy the set owns. The
 * conversion functions take a value over and hand back the same object or its replacement.
 */
#include "nx/nrtl/xpath/uRtlXPathResults.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "nx/nrtl/dom/uRtlDomDocuments.h"
#include "nx/nrtl/xpath/uRtlXPathExpression.h"
#include "nx/nrtl/base/uRtlXmlRules.h"
#include "platform/runtime/FormatFloat.h"

using nx_dom_texts::kNotSupported;

// ---------------------------------------------------------------------------
// Conversions

String XPathNumberToString(double AValue) {
  if (std::isnan(AValue)) return u"NaN";
  if (std::isinf(AValue)) return AValue > 0 ? u"Infinity" : u"-Infinity";
  if (AValue == 0) return u"0";
  // The exponent counts the digits before the separator: 123.45 has the digits 12345 and exponent
  // 3, 0.05 has the digit 5 and exponent -1.
  TFloatDecimal d = FloatToDecimal(AValue, 15);
  if (d.digits.empty()) return u"0";
  const char16_t sep = FormatSettings().DecimalSeparator;
  const int e = d.exponent;
  String r;
  if (d.negative) r += u'-';
  auto digit = [&](size_t i) { return static_cast<char16_t>(d.digits[i]); };
  // One digit stands before the separator here, so the printed power is one less than the
  // exponent: 1e15 has exponent 16 and gives 1E15, 0.00005 has exponent -4 and gives 5E-5.
  if (e > 15 || e < -3) {
    r += digit(0);
    if (d.digits.size() > 1) {
      r += sep;
      for (size_t i = 1; i < d.digits.size(); ++i) r += digit(i);
    }
    r += u'E';
    r += IntToStr(e - 1);
    return r;
  }
  if (e <= 0) {
    r += u'0';
    r += sep;
    r.append(static_cast<size_t>(-e), u'0');
    for (size_t i = 0; i < d.digits.size(); ++i) r += digit(i);
    return r;
  }
  // Places beyond the digits held are filled with zeros: the digits 12 with exponent 4 give 1200.
  for (int i = 0; i < e; ++i) r += static_cast<size_t>(i) < d.digits.size() ? digit(static_cast<size_t>(i)) : u'0';
  if (d.digits.size() > static_cast<size_t>(e)) {
    r += sep;
    for (size_t i = static_cast<size_t>(e); i < d.digits.size(); ++i) r += digit(i);
  }
  return r;
}

bool TDomXPathNumberResult::AsBoolean() const { return !(FNumberValue == 0 || std::isnan(FNumberValue)); }
String TDomXPathNumberResult::AsWideString() const { return XPathNumberToString(FNumberValue); }
double TDomXPathStringResult::AsNumber() const { return XPathStringToNumber(FStringValue); }

namespace {
TDomXPathValue Require(TDomXPathValue AResult) {
  if (!AResult) throw ENot_Supported_Err(kNotSupported);
  return AResult;
}
}  // namespace

TDomXPathValue XPathToBooleanResult(TDomXPathValue AResult) {
  AResult = Require(std::move(AResult));
  if (AResult->ResultType() == XPATH_BOOLEAN_TYPE) return AResult;
  return std::make_unique<TDomXPathBooleanResult>(AResult->AsBoolean());
}

TDomXPathValue XPathToNumberResult(TDomXPathValue AResult) {
  AResult = Require(std::move(AResult));
  if (AResult->ResultType() == XPATH_NUMBER_TYPE) return AResult;
  return std::make_unique<TDomXPathNumberResult>(AResult->AsNumber());
}

TDomXPathValue XPathToStringResult(TDomXPathValue AResult) {
  AResult = Require(std::move(AResult));
  if (AResult->ResultType() == XPATH_STRING_TYPE) return AResult;
  return std::make_unique<TDomXPathStringResult>(AResult->AsWideString());
}

int XPathDocumentOrder(TDomNode* a, TDomNode* b) {
  if (a == b) return 0;
  // The position describes b as seen from a, so a following b makes a the smaller one.
  TDomDocumentPosition p = a->CompareDocumentPosition(b);
  if (p & Document_Position_Following) return -1;
  if (p & Document_Position_Preceding) return 1;
  return 0;
}

// ---------------------------------------------------------------------------
// Node sets

namespace {
std::atomic<int> gNodeSetLimit{1 << 24};
}  // namespace

int XPathNodeSetLimit() { return gNodeSetLimit.load(); }
int SetXPathNodeSetLimit(int ALimit) { return gNodeSetLimit.exchange(ALimit); }

// Runs before a set grows, so a full set stays as it was: with a limit of 3 the fourth node raises
// and the three remain. A negative limit counts as 0, which lets no node in.
void TDomXPathNodeSetResult::CheckRoom() const {
  if (FList.size() >= static_cast<size_t>(std::max(0, gNodeSetLimit.load())))
    throw EXPath_Exception(u"XPath node set too large.");
}

TDomXPathNodeSetResult::~TDomXPathNodeSetResult() = default;  // the owned-object base frees the namespace nodes

// The list must stand in the old order when this is called. On an empty list it merely sets the
// direction.
void TDomXPathNodeSetResult::SetAxisType(TDomXPathAxisType AValue) {
  if (AValue == FAxisType) return;
  std::reverse(FList.begin(), FList.end());
  FAxisType = AValue;
}

double TDomXPathNodeSetResult::AsNumber() const { return XPathStringToNumber(AsWideString()); }

String TDomXPathNodeSetResult::AsWideString() const {
  if (FList.empty()) return {};
  return (FAxisType == XPATH_FORWARD_AXIS ? FList.front() : FList.back())->XPathStringValue();
}

TDomNode* TDomXPathNodeSetResult::Item(int AIndex) const {
  if (AIndex < 0 || AIndex >= Length()) return nullptr;
  return FList[static_cast<size_t>(AIndex)];
}

void TDomXPathNodeSetResult::FreeIfOwned(TDomNode* ANode) {
  if (ANode && Owns(ANode)) TObject::Free(ANode);
}

// Callers recognise a copy by its pointer differing from the one they passed, and free it
// themselves if the list cannot take it.
TDomNode* TDomXPathNodeSetResult::OwnCopy(TDomNode* ANode) {
  if (!ANode || ANode->NodeType() != ntXPath_Namespace_Node) return ANode;
  auto* ns = static_cast<TDomXPathNamespace*>(ANode);
  return TDomXPathNamespace::Create(this, ns->OwnerElement(), ns->NamespaceURI(), ns->Prefix());
}

void TDomXPathNodeSetResult::AddXPathNamespace(TDomElement* AOwnerElement, const String& ANamespaceURI,
                                               const String& APrefix) {
  CheckRoom();
  TDomXPathNamespace* ns = TDomXPathNamespace::Create(this, AOwnerElement, ANamespaceURI, APrefix);
  try {
    FList.push_back(ns);
  } catch (...) {
    TObject::Free(ns);
    throw;
  }
}

void TDomXPathNodeSetResult::Insert(int AIndex, TDomNode* ANode) {
  if (AIndex < 0 || AIndex > Length()) throw EArgumentOutOfRangeException(u"Argument out of range");
  CheckRoom();
  TDomNode* n = OwnCopy(ANode);
  try {
    FList.insert(FList.begin() + AIndex, n);
  } catch (...) {
    if (n != ANode) TObject::Free(n);
    throw;
  }
}

void TDomXPathNodeSetResult::Add(TDomNode* ANode) {
  CheckRoom();
  TDomNode* n = OwnCopy(ANode);
  try {
    FList.push_back(n);
  } catch (...) {
    if (n != ANode) TObject::Free(n);
    throw;
  }
}

void TDomXPathNodeSetResult::AddSubtree(TDomNode* ANode) {
  if (!ANode) return;
  constexpr TDomWhatToShow show = ShowNodeType(ntElement_Node) | ShowNodeType(ntText_Node) |
                                  ShowNodeType(ntCDATA_Section_Node) | ShowNodeType(ntEntity_Reference_Node) |
                                  ShowNodeType(ntProcessing_Instruction_Node) | ShowNodeType(ntComment_Node) |
                                  ShowNodeType(ntDocument_Node);
  const size_t first = FList.size();
  XPathWalkSubtree(ANode, show, [&](TDomNode* n) { Add(n); });
  // The walk delivers document order, so just the part added here is turned round: x followed by
  // the subtree a(b, c) becomes x, c, b, a.
  if (FAxisType == XPATH_REVERSE_AXIS) std::reverse(FList.begin() + static_cast<ptrdiff_t>(first), FList.end());
}

void TDomXPathNodeSetResult::Clear() {
  FList.clear();
  TCustomOwnedNode::Clear();  // frees the namespace nodes this set made
}

void TDomXPathNodeSetResult::Delete(int AIndex) {
  if (AIndex < 0 || AIndex >= Length()) throw EArgumentOutOfRangeException(u"Argument out of range");
  TDomNode* n = FList[static_cast<size_t>(AIndex)];
  FList.erase(FList.begin() + AIndex);
  FreeIfOwned(n);
}

void TDomXPathNodeSetResult::Merge(TDomXPathNodeSetResult* ANodeSet) {
  if (!ANodeSet || ANodeSet == this) return;
  // Both lists must run the same way before they can be compared position by position.
  ANodeSet->SetAxisType(FAxisType);
  const TDomDocumentPosition later =
      FAxisType == XPATH_FORWARD_AXIS ? Document_Position_Following : Document_Position_Preceding;
  const int otherLength = ANodeSet->Length();
  if (otherLength == 0) return;
  // Both sets are in this order: when the other set starts after this one ends, the
  // merge appends it whole.
  if (FList.empty()) {
    for (TDomNode* n : ANodeSet->FList) Add(n);
    return;
  }
  {
    TDomDocumentPosition p = FList.back()->CompareDocumentPosition(ANodeSet->FList.front());
    if (!(p & Document_Position_Same_Node) && !(p & Document_Position_Equivalent) &&
        !(p & Document_Position_Disconnected) && (p & later)) {
      for (TDomNode* n : ANodeSet->FList) Add(n);
      return;
    }
  }
  // Holds nodes of the other set that are equivalent in position to the current item without being
  // the same node. They wait until the items after it show whether one of them is already in this
  // set.
  std::vector<TDomNode*> pending;
  int i = 0, j = 0;
  auto flush = [&]() {
    for (TDomNode* n : pending) Insert(i++, n);
    pending.clear();
  };
  auto dropSame = [&](TDomNode* n) {
    for (size_t k = pending.size(); k-- > 0;)
      if (pending[k] == n) pending.erase(pending.begin() + static_cast<ptrdiff_t>(k));
  };
  while (i < Length() && j < otherLength) {
    TDomNode* other = ANodeSet->Item(j);
    TDomDocumentPosition p = Item(i)->CompareDocumentPosition(other);
    if (p & Document_Position_Same_Node) {
      ++j;
    } else if (p & Document_Position_Equivalent) {
      pending.push_back(other);
      ++j;
    } else if (p & later) {
      ++i;
      if (i < Length()) dropSame(Item(i));
    } else if (p & Document_Position_Disconnected) {
      flush();
      ++i;
    } else {
      // The other node comes before Item(i). After the insertion i moves on by one and so still
      // names the same item: merging b, c into a, c inserts b at index 1, and then c meets c and
      // is skipped.
      flush();
      Insert(i, other);
      ++i;
      ++j;
    }
  }
  ++i;
  while (!pending.empty() && i < Length()) {
    TDomDocumentPosition p = Item(i)->CompareDocumentPosition(pending.front());
    if (!(p & Document_Position_Equivalent)) {
      for (TDomNode* n : pending) Insert(i, n);
      pending.clear();
    }
    dropSame(Item(i));
    ++i;
  }
  for (TDomNode* n : pending) Add(n);
  // When this set ran out first, the rest of the other set lies behind all of it.
  for (; j < otherLength; ++j) Add(ANodeSet->Item(j));
}

void TDomXPathNodeSetResult::Sort() {
  const bool forward = FAxisType == XPATH_FORWARD_AXIS;
  // Equivalent nodes and nodes of different trees compare as 0 and keep their present order, which
  // is why the sort has to be stable.
  std::stable_sort(FList.begin(), FList.end(), [forward](TDomNode* a, TDomNode* b) {
    int c = XPathDocumentOrder(a, b);
    return forward ? c < 0 : c > 0;
  });
}

void TDomXPathNodeSetResult::Assign(TDomXPathNodeSetResult* ASource) {
  if (!ASource) throw EConvertError(u"Cannot assign a nil to a TDomXPathNodeSetResult");
  if (ASource == this) return;
  Clear();
  // The list is empty and the source's nodes arrive in the source's order, so the type is set
  // directly and nothing is reversed.
  FAxisType = ASource->FAxisType;
  for (TDomNode* n : ASource->FList) Add(n);
}

void TDomXPathNodeSetResult::Assign(TXPathExpression* ASource) {
  if (!ASource) throw EConvertError(u"Cannot assign a nil to a TDomXPathNodeSetResult");
  // Clearing would otherwise empty the very result that is to be copied.
  if (ASource->Result() == this) return;
  Clear();
  FAxisType = ASource->ResultAxisType();
  for (int i = 0, n = ASource->ResultLength(); i < n; ++i) Add(ASource->ResultNode(i));
}
