#include "base/lib/cmpl/uDataset.Internals.h"

#include "base/lib/Core/model/uBusinessKeys.h"
#include "base/lib/Core/data/uParamValues.h"
#include "base/lib/Core/backend/uRowBuffer.h"
#include "nx/zud/NRLMemoryStream.h"

#include <algorithm>
#include <cstring>

namespace {

template <class T>
T ReadNative(const void* P) {
  T v;
  std::memcpy(&v, P, sizeof v);
  return v;
}

template <class T>
void WriteNative(void* P, T AValue) {
  std::memcpy(P, &AValue, sizeof AValue);
}

}  // namespace

// ---------------------------------------------------------------------------
// Conversions

TNxParameter* CreateFieldParameter(TFieldType AFieldType, const String& AName) {
  TNxDataType type = FieldTypeToNxDataType(AFieldType);
  if (type == dtUnknown) return nullptr;
  return TNxParameter::CreateFromDataType(type, AName);
}

TNxParameter* FieldToParameter(TField* AField) {
  TOwnedPtr<TNxParameter> param(CreateFieldParameter(AField->DataType(), AField->FieldName()));
  if (!param) return nullptr;
  TBytes buffer(static_cast<size_t>(std::max(AField->DataSize(), 0)) + 1, 0);
  // A field without a value leaves the buffer zero-filled.
  AField->GetData(buffer.data());
  FieldDataToParameter(param.get(), AField, buffer.data());
  return param.release();
}

void FieldDataToParameter(TNxParameter* AParam, TField* AField, const void* ABuffer) {
  if (!AParam) return;
  if (AField->IsBlob()) {
    TOwnedPtr<TNRLMemoryStream> stream(NxCreate<TNRLMemoryStream>());
    static_cast<TBlobField*>(AField)->SaveToStream(stream.get());
    stream->SetPosition(0);
    if (TNxRawParameter* raw = AsRaw(AParam))
      raw->LoadDataFromStream(stream.get());
    else if (TNxCustomMemoParameter* memo = AsMemo(AParam))
      memo->LoadDataFromStream(stream.get());
    else
      throw ENxDataSetException(SFieldToParamError);
    return;
  }
  if (!ABuffer) return;
  const Integer size = AField->DataSize();
  switch (AField->DataType()) {
    case ftString: AssertFailed(SUnsupportedFtString, __FILE__, __LINE__);
    case ftInteger: AParam->SetAsInteger(ReadNative<int32_t>(ABuffer)); break;
    // The platform keeps a Boolean in 16 bits; any bit set is true.
    case ftBoolean: AParam->SetAsBoolean(ReadNative<uint16_t>(ABuffer) != 0); break;
    case ftFloat: AParam->SetAsFloat(ReadNative<double>(ABuffer)); break;
    // A currency field's native value is a double, as it is written back.
    case ftCurrency: AParam->SetAsFloat(ReadNative<double>(ABuffer)); break;
    case ftDate:
    case ftTime:
    case ftDateTime:
      AParam->SetAsDateTime(TimeStampToDateTime(NativeToTimeStamp(AField->DataType(), ABuffer)));
      break;
    case ftWideString: {
      // At most the field's characters: the terminator may be missing in a full value.
      const char16_t* text = static_cast<const char16_t*>(ABuffer);
      Integer maxChars = size / 2, len = 0;
      while (len < maxChars && ReadNative<char16_t>(text + len) != 0) ++len;
      AParam->SetData(ABuffer, 2 * len);
      break;
    }
    case ftLargeint: AParam->SetAsInt64(ReadNative<int64_t>(ABuffer)); break;
    default: AParam->SetData(ABuffer, size); break;
  }
}

void ParameterToFieldData(TNxParameter* AParam, TField* AField, void* ABuffer) {
  if (!AParam || !ABuffer) return;
  const Integer size = AField->DataSize();
  switch (AField->DataType()) {
    case ftString: AssertFailed(SUnsupportedFtString, __FILE__, __LINE__);
    case ftSmallint:
    case ftWord: WriteNative<uint16_t>(ABuffer, static_cast<uint16_t>(AParam->GetAsInteger())); break;
    case ftInteger: WriteNative<int32_t>(ABuffer, AParam->GetAsInteger()); break;
    // The whole 16-bit Boolean, so no byte of an earlier value stays behind.
    case ftBoolean: WriteNative<uint16_t>(ABuffer, AParam->GetAsBoolean() ? 1 : 0); break;
    case ftFloat:
    case ftCurrency: WriteNative<double>(ABuffer, AParam->GetAsFloat()); break;
    case ftDate:
    case ftTime:
    case ftDateTime:
      TimeStampToNative(AField->DataType(), DateTimeToTimeStamp(AParam->GetAsDateTime()), ABuffer);
      break;
    case ftWideString:
      std::memset(ABuffer, 0, static_cast<size_t>(size));
      // The last character stays the terminator.
      AParam->GetData(ABuffer, std::max(size - 2, 0));
      break;
    case ftLargeint: WriteNative<int64_t>(ABuffer, AParam->GetAsInt64()); break;
    default: AParam->GetData(ABuffer, size); break;
  }
}

void PostDataSetIfInEditModes(TDataSet* ADataSet, TObject* AParentForm, TObject* AReserved, bool ANoSoftValidate) {
  (void)AParentForm;
  (void)AReserved;
  // The soft validation of the data datasets comes with them.
  (void)ANoSoftValidate;
  NX_ASSERT(ADataSet != nullptr, u"Assertion failure");
  if (IsEditMode(ADataSet->State())) ADataSet->Post();
}
