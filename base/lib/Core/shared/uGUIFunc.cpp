#include "base/lib/Core/shared/uGUIFunc.h"

bool IsIdFieldName(StringView AName) {
  if (SameText(AName, u"OBJID")) return true;
  return AName.size() > 2 && SameText(AName.substr(AName.size() - 3), u"_ID");
}

String FloatToNumberStr(double AValue, Integer APrecision, Integer ADigits) {
  const TFloatFormat format = FormatSettings().ThousandSeparator != 0 ? TFloatFormat::ffNumber : TFloatFormat::ffFixed;
  return FloatToStrF(AValue, format, APrecision, ADigits);
}
