/*
 * Holds the message texts of the dataset classes and the conversions between field values and
 * parameters. FieldToParameter makes a parameter, reads the field's native bytes into a buffer and
 * lets FieldDataToParameter interpret them by field type; ParameterToFieldData goes the other way
 * and fills the caller's buffer. Both directions depend on the same native layouts, so a change to
 * the layout of a type has to be made in both.
 */
#include "base/lib/cmpl/uDataset.Internals.h"

#include "base/lib/Core/model/uBusinessKeys.h"
#include "base/lib/Core/data/uParamValues.h"
#include "base/lib/Core/backend/commands/uRowBuffer.h"
#include "nx/zud/streams/NRLMemoryStream.h"

#include <algorithm>
#include <cstring>

namespace NxDataSetConsts {
// The dataset base
const char16_t* const SMaxRowSizeExceeded =
    u"Bola prekročená max. veľkosť alokovanej pamäti pre riadok datasetu.\r\n"
    u"K tejto situácii môže dôjsť, pokiaľ select dopyt vracia viac stĺpcov s text. výrazmi.\r\n"
    u"Pokiaľ bola použitá konštrukcia pre vrátenie všetkých stĺpcov (select * from ...), je vhodné vrátiť len "
    u"stĺpce, ktoré sú skutočne potrebné.\r\n"
    u"Pokiaľ sa vracajú len stĺpce, ktoré sú potrebné, pretypujte stĺpce pomocou CAST funkcie na text. typ s "
    u"určenou dĺžkou.";
const char16_t* const SFieldToParamError = u"Chyba pri prevode poľa do parametrov";
const char16_t* const SUnsupportedFtString = u"Unsuported data type ftString.";
const char16_t* const SUnknownGetFieldDataState = u"Neznámy stav datasetu pri volaní GetFieldData";

// The data dataset
const char16_t* const SCannotSaveRecord = u"Záznam nie je možné uložiť.";
const char16_t* const SCannotSaveUnspecified =
    u"Objekt nespĺňa podmienky pre uloženie. Konkrétnu príčinu nie je možné v tejto chvíli špecifikovať.";
const char16_t* const SSaveAnyway = u"Chcete záznam napriek tomu uložiť?";
const char16_t* const SDeleteAnyway = u"Chcete záznam napriek tomu zmazať?";
const char16_t* const SCannotDeleteRecord = u"Záznam nie je možné zmazať.";
const char16_t* const SWarningCaption = u"Upozornenie";
const char16_t* const SValueChangeNotAllowed = u"Zmena hodnoty niektorých položiek nie je povolená.";
const char16_t* const SNotAllowedInDesignMode = u"Not allowed in design mode.";
const char16_t* const SNoRecords = u"No Records";
const char16_t* const SBookmarkNotFound = u"Bookmark not found";

// The object datasets
const char16_t* const SObjectSpaceNotAssigned = u"ObjectSpace is not Assigned.";
const char16_t* const SInsertNotSupported = u"DataSet doesn't support inserting data.";
// The placeholders carry argument numbers: 0 is the protected item, 1 its class and 2 the record.
// The wording may be reordered as long as the numbers stay with their meaning.
const char16_t* const SProtectedValue =
    u"Nemáte oprávnenie k hodnote chránenej položky \"%0:s\" z triedy \"%1:s\" záznamu \"%2:s\"!";
const char16_t* const SForcedUpdateRefused =
    u"Zmena hodnoty \"%s\" nie je povolená alebo nie je povolená zmena inej hodnoty, ktorá se zmení po zmene "
    u"položky \"%s\".\r\n%s";
const char16_t* const SRecordChangedByOther =
    u"Editovaný záznam bol zmenený iným užívateľom a už nie je platný.\r\n\r\nZáznam bude pred editáciou občerstvený.";
const char16_t* const SRecordNotFoundRefresh =
    u"Záznam nenájdený. Je možné, že ho zmazal iný užívateľ.\r\nOdporúčame občerstviť agendu.";
const char16_t* const SRefreshFailed =
    u"Dáta nebolo možné občerstviť. Záznam bol pravdepodobne zmazaný iným užívateľom. Odporúčame vám ukončiť "
    u"editáciu a občerstviť agendu.\r\n%s";
// Starts with a line break because it is meant to follow another text, not to stand alone.
const char16_t* const SRecordReloaded =
    u"\r\nPrípadné vami vykonané zmeny nebolo možné uložiť. Záznam bol znovu načítaný (obnovený podľa aktuálneho "
    u"stavu v databáze), teda vami vykonané zmeny boli zabudnuté. Teraz môžete v editácii pokračovať, požadované "
    u"zmeny zadať znovu a pokúsiť sa záznam opäť uložiť alebo celú editáciu zrušiť.";
const char16_t* const SSaveMessageTail = u"%s\r\n\r\nHlásenie získané v priebehu ukladania:\r\n%s";
const char16_t* const SErrorCaption = u"Chyba";
const char16_t* const SInformationCaption = u"Informačný oznam";
const char16_t* const SContinueQuestion = u"Pokračovať?";
const char16_t* const SNotAssignedHeaderDataSet = u"NotAssignedHeaderDataSet";
const char16_t* const SSortSeveralFields =
    u"Nie je možné triediť prostredníctvom viacerých položiek pomocou kľúča na business objekte";
}  // namespace NxDataSetConsts

namespace {

// Copies the bytes instead of casting the pointer, since a record buffer need not be aligned for
// T. T must be trivially copyable.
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
  // A field type without a matching data type gives null instead of an error, and FieldToParameter
  // passes that null on to its caller.
  if (type == dtUnknown) return nullptr;
  return TNxParameter::CreateFromDataType(type, AName);
}

TNxParameter* FieldToParameter(TField* AField) {
  TOwnedPtr<TNxParameter> param(CreateFieldParameter(AField->DataType(), AField->FieldName()));
  if (!param) return nullptr;
  // The extra byte keeps the buffer from being empty: a size of 0 or less still gives one byte, so
  // FieldDataToParameter does not get a null pointer and return early. The result of GetData is
  // not looked at, so an integer field without a value becomes a parameter holding 0, not a null.
  TBytes buffer(static_cast<size_t>(std::max(AField->DataSize(), 0)) + 1, 0);
  // A field without a value leaves the buffer zero-filled.
  AField->GetData(buffer.data());
  FieldDataToParameter(param.get(), AField, buffer.data());
  return param.release();
}

void FieldDataToParameter(TNxParameter* AParam, TField* AField, const void* ABuffer) {
  if (!AParam) return;
  // A blob is read from the field itself and ABuffer is ignored, which is why this branch stands
  // before the null test on the buffer. A parameter that is neither raw nor memo cannot take the
  // stream and raises an error.
  if (AField->IsBlob()) {
    TOwnedPtr<TNRLMemoryStream> stream(NxCreate<TNRLMemoryStream>());
    static_cast<TBlobField*>(AField)->SaveToStream(stream.get());
    // Saving leaves the position at the end, and loading from there would find nothing.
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
    // The three date types lie differently in the buffer, so the field type goes along with the
    // bytes and the time stamp serves as the common form between them.
    case ftDate:
    case ftTime:
    case ftDateTime:
      AParam->SetAsDateTime(TimeStampToDateTime(NativeToTimeStamp(AField->DataType(), ABuffer)));
      break;
    case ftWideString: {
      // At most the field's characters: the terminator may be missing in a full value.
      const char16_t* text = static_cast<const char16_t*>(ABuffer);
      // DataSize is in bytes, two for each character. With a size of 42 at most 21 characters are
      // scanned; the text "abc" stops at len = 3 and passes 6 bytes, so neither the terminator nor
      // what lies behind it enters the parameter.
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
    // Signed and unsigned 16-bit fields share one write because the low 16 bits are the same for
    // both: -1 is stored as 65535, which a signed reader sees as -1 again. Larger values lose
    // their upper bits, so 70000 is stored as 4464.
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
      // Clearing the whole field first removes the tail of a longer earlier text and supplies the
      // terminator. With a size of 42, at most 40 bytes or 20 characters are copied and the last
      // two bytes stay zero.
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
  // A dataset that is not in an edit mode is left alone, so callers need not test the state first.
  // An error raised by Post goes through to the caller.
  if (IsEditMode(ADataSet->State())) ADataSet->Post();
}
