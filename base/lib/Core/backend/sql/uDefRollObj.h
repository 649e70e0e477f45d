// The definition of a user-defined roll: the business class it lists, the site that shows
// it, the dynamic SQL that selects its rows and the program point the SQL is registered
// under. Class id 82, version 4, key "\DEFROLLS\<packed id>". Saving it also creates (or
// completes, never overwrites) the dynamic SQL, the program point and their relation;
// deleting it removes them.
#pragma once

#include "base/lib/repos/uRepObj.h"

class TNxDefRollDescriptor : public TNxPersistCustomDescriptor {
 public:
  using TNxPersistCustomDescriptor::TNxPersistCustomDescriptor;
  void ReadData(TNxReader* Reader) override;
  void WriteData(TNxWriter* Writer) override;
  // The inherited saving, then the related SQL, program point and relation; EDescriptor,
  // with nothing saved, when the descriptor is not open.
  void Flush() override;
  Integer GetVersion() override { return 4; }
  String GetDescriptorKey() override { return u"\\DEFROLLS"; }
  void ClearData() override;
  using TNxPersistCustomDescriptor::Delete;
  // Removes the related items, then the descriptor itself under its own id; False, with
  // nothing removed, when the descriptor holds no id.
  bool Delete();

  String BOCLSIDPacked() const;
  String SiteCLSIDPacked() const;
  String ProgPointIDPacked() const;
  String DynSQLIDPacked() const;
  String BitmapIDPacked() const;

  bool System = false;
  String BOName;
  String BOUserName;
  String DynSQLName;
  String SiteUserDescription;
  String RollUserName;
  String SiteUserName;
  String ProgPointName;
  String RollName;
  String SiteName;
  String SiteDefaultPage;
  Integer SiteDefaultPosition = 0;
  TGUID BOCLSID;
  TGUID SiteCLSID;
  TGUID ProgPointID;
  TGUID DynSQLID;
  TGUID BitmapID;
  bool HideSystemFields = false;
  String SiteDefaultPath;
  String BOWebAPICollectionName;

 private:
  void SaveRelated();
  void DeleteRelated();
};

// Registers the class id (idempotent).
void DefRollObjUnitInitialization();
