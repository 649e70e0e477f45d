// The factory of the framework's XML documents and the qualified-name helpers.
#pragma once

#include "base/lib/Core/data/iZUDXml.h"

class ZUDCustomXmlFunc {
 public:
  ZUDCustomXmlFunc() = delete;
  static String ExtractLocalName(const String& AQualifiedName);
  static String ExtractPrefix(const String& AQualifiedName);
  static bool IsPrefixed(const String& AName);
  // The XML text indented (EDOMParseError for a text that does not parse).
  static String FormatXMLData(const String& AXMLData);
};

class ZUDXmlFunc : public ZUDCustomXmlFunc {
 public:
  // A new empty document; given the version when it is not empty.
  static TIntfPtr<INRLXMLDocument> NewXmlDocument(const String& AVersion);
};
