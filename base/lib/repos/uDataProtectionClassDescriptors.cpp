/*
 * Extends the stored descriptor form by one text: reading, writing and clearing each run the
 * inherited step first and then handle Name, so both stream directions keep the same order. The
 * added Open and Delete reach an entry by a key built from the packed class id.
 */
#include "base/lib/repos/uDataProtectionClassDescriptors.h"

#include "base/lib/repos/uRepos.h"
#include "nx/zud/streams/iZUDGuid.h"

void DataProtectionClassDescriptorsUnitInitialization() {
  static const bool done = [] {
    RegisterDescriptorClass<TNxDataProtectionClassDescriptor>(199700);
    NxPublishClass<TNxDataProtectionClassDescriptor, TNxVersionStreamedDescriptor>(u"TNxDataProtectionClassDescriptor")
        .Str(u"Name", [](TNxDataProtectionClassDescriptor& d) { return d.Name; },
             [](TNxDataProtectionClassDescriptor& d, const String& v) { d.Name = v; });
    return true;
  }();
  (void)done;
}

namespace {
// Statics of different source files start in no fixed order, so the base classes are published by
// an explicit call first; a static inside each function lets its work run once.
const bool gDataProtectionRegistered = (DescriptorsUnitInitialization(), DataProtectionClassDescriptorsUnitInitialization(), true);
}  // namespace

void TNxDataProtectionClassDescriptor::ReadData(TNxReader* Reader) {
  TNxPersistCustomDescriptor::ReadData(Reader);
  Name = Reader->ReadString();
}

void TNxDataProtectionClassDescriptor::WriteData(TNxWriter* Writer) {
  TNxPersistCustomDescriptor::WriteData(Writer);
  Writer->WriteString(Name);
}

void TNxDataProtectionClassDescriptor::ClearData() {
  TNxPersistCustomDescriptor::ClearData();
  Name.clear();
}

bool TNxDataProtectionClassDescriptor::Open(const TGUID& AClassID, TNxTypeOpen ATypeOpen, const String& AKey) {
  return OpenParams(ATypeOpen, ROOT, Format(AKey, {ZUDGuid::Pack(AClassID)}));
}

bool TNxDataProtectionClassDescriptor::Delete(const TGUID& AClassID, const String& AKey) {
  TNxRepositoryBracket bracket(this);
  TNxRepository* repository = GetRepository();
  // GetRepository has just selected the root left by the last Open, so ROOT is set again here.
  repository->SetRootKey(ROOT);
  return repository->DeleteKey(Format(AKey, {ZUDGuid::Pack(AClassID)}));
}
