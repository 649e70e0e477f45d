// The descriptor that names a business class for data protection, stored below
// "\CLASSES_ROOT\DataProtection" (persistent class id 199700, version 1).
#pragma once

#include "base/lib/repos/uRepObj.h"

class TNxDataProtectionClassDescriptor : public TNxPersistCustomDescriptor {
 public:
  using TNxPersistCustomDescriptor::TNxPersistCustomDescriptor;
  void ReadData(TNxReader* Reader) override;
  void WriteData(TNxWriter* Writer) override;
  void ClearData() override;
  String GetDescriptorKey() override { return u"\\CLASSES_ROOT\\DataProtection"; }

  using TNxPersistCustomDescriptor::Delete;
  using TNxPersistCustomDescriptor::Open;
  // AKey is a format text with one "%s", filled with the packed class id. The id of
  // the descriptor is not set (it loads only for an id set before).
  bool Open(const TGUID& AClassID, TNxTypeOpen ATypeOpen, const String& AKey);
  bool Delete(const TGUID& AClassID, const String& AKey);

  String Name;
};

void DataProtectionClassDescriptorsUnitInitialization();
