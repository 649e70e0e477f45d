#include "adopted/nal/mt/uNxMemoryData.h"

String TNxMemoryDataset::GetCLSIDForField(const String& AFieldName) {
  String result;
  if (OnGetCLSIDForField) OnGetCLSIDForField(this, AFieldName, result);
  return result;
}

String TNxMemoryDataset::IndexFields() const {
  String result;
  for (Integer i = 0; i < IndexFieldCount(); ++i) result += GetIndexField(i) + u";";
  return result;
}

TFieldToEvaluatorData TNxMemoryDataset::GetFieldToEvaluatorData(const String& FieldName) {
  return FieldToEvaluatorData(FindField(FieldName));
}

String TNxMemoryDataset::GetFieldDisplayText(const String& FieldName) {
  TField* f = FindField(FieldName);
  return f ? TFieldHelper::GetProtectedDisplayText(f) : String();
}

void TNxMemoryDataset::OpenCursor(bool AInfoQuery) {
  try {
    TNALMemoryDataset::OpenCursor(AInfoQuery);
  } catch (const EMtMemDSRecordSizeOverflow&) {
    throw ENxDataSetException(
        u"Bola prekročená max. veľkosť alokovanej pamäti pre riadok datasetu.\r\n"
        u"K tejto situácii môže dôjsť, pokiaľ select dopyt vracia viac stĺpcov s text. výrazmi.\r\n"
        u"Pokiaľ bola použitá konštrukcia pre vrátenie všetkých stĺpcov (select * from ...), je vhodné vrátiť len "
        u"stĺpce, ktoré sú skutočne potrebné.\r\n"
        u"Pokiaľ sa vracajú len stĺpce, ktoré sú potrebné, pretypujte stĺpce pomocou CAST funkcie na text. typ s "
        u"určenou dĺžkou.");
  } catch (...) {
    // The second try starts where a table that never opened starts: the fields the failed
    // try made are dropped again, so that it cannot succeed by leaving out the one field
    // the table could not make (the field definitions would be rebuilt without it).
    CloseCursor();
    TNALMemoryDataset::OpenCursor(AInfoQuery);
  }
}
