// Helpers of the in-memory table tests: tables made from definitions, the values of a
// column in table order, and recording dialog services installed for a scope.
#pragma once

#include "adopted/nal/mt/MtMemDS.h"
#include "platform/os/DialogServices.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/runtime/SysUtils.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace nx_test {

struct TDef {
  const char16_t* Name;
  TFieldType Type;
  Integer Size = 0;
};

template <class T = TMtMemoryData>
TOwnedPtr<T> NewTable(const std::vector<TDef>& ADefs, bool AOpen = true) {
  TOwnedPtr<T> t(NxCreate<T>(nullptr));
  for (const TDef& d : ADefs) t->FieldDefs().Add(d.Name, d.Type, d.Size);
  if (AOpen) t->Open();
  return t;
}

// Appends one row per value into the field AField (Null: left empty).
inline void AppendValues(TDataSet* ATable, const String& AField, const std::vector<Variant>& AValues) {
  for (const Variant& v : AValues) {
    ATable->Append();
    if (!v.IsNull()) ATable->FieldByName(AField)->SetAsVariant(v);
    ATable->Post();
  }
}

// The texts of a field in table order ("<null>" for NULL); the cursor ends at the end.
inline std::vector<std::string> Column(TDataSet* ATable, const String& AField) {
  std::vector<std::string> r;
  ATable->First();
  while (!ATable->Eof()) {
    TField* f = ATable->FieldByName(AField);
    r.push_back(f->IsNull() ? std::string("<null>") : StringToUtf8(f->AsString()));
    ATable->Next();
  }
  return r;
}

inline Integer IdOf(const TBookmark& ABookmark) {
  Integer id = 0;
  if (ABookmark.size() == 4) std::memcpy(&id, ABookmark.data(), 4);
  return id;
}

// Recording dialog services (message boxes, wait windows) while it lives.
class TRecordingDialogs {
 public:
  TRecordingDialogs() : fServices(NxCreate<TNxRecordingDialogServices>()) {
    fPrevious = SetDialogServices(TIntfPtr<INxDialogServices>(fServices.get()));
  }
  ~TRecordingDialogs() { SetDialogServices(fPrevious); }
  TRecordingDialogs(const TRecordingDialogs&) = delete;
  TRecordingDialogs& operator=(const TRecordingDialogs&) = delete;
  TNxRecordingDialogServices* operator->() const { return fServices.get(); }
  // The recorded calls of one kind as "caption|text|timeout" lines.
  std::vector<std::string> Of(TNxRecordedDialog::TKind AKind) const {
    std::vector<std::string> r;
    for (const TNxRecordedDialog& c : fServices->Calls)
      if (c.Kind == AKind)
        r.push_back(StringToUtf8(c.Caption) + "|" + StringToUtf8(c.Text) + "|" + std::to_string(c.TimeOut));
    return r;
  }

 private:
  TIntfPtr<TNxRecordingDialogServices> fServices;
  TIntfPtr<INxDialogServices> fPrevious;
};

}  // namespace nx_test
