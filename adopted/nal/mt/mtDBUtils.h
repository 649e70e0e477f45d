// Dataset routines beside the in-memory table; they work on any dataset.
#pragma once

#include "platform/data/DB.h"

#include <vector>

// Searches the records for the key values (one field: the value; several: a variant
// array, element i for field i). The current record is tested first; otherwise the
// records are scanned from the first with the controls disabled, and the cursor returns
// to where it was when nothing matches. String fields compare by the user's locale,
// optionally ignoring case (ACaseInsensitive) and cut to the key's length (APartialKey);
// other fields by variant equality.
bool LocateThroughRecords(TDataSet* ADataSet, const String& AKeyFields, const Variant& AKeyValues, bool APartialKey,
                          bool ACaseInsensitive);

// Copies the values of ASource's current record into ADest's (which must be in edit,
// insert or set-key state): by field name, or by position of the field definitions.
void CopyRecordValues(TDataSet* ASource, TDataSet* ADest, bool AByName);

// Appends to AList (when given) the fields named in AFieldNames (separated by ";"), in
// order; an unknown name raises "Field '%s' not found".
void CollectKeyFields(TDataSet* ADataSet, std::vector<TField*>* AList, const String& AFieldNames);
