// The entries of the type-ahead suggestion list of the roll editors and the list that
// keeps them in the order they were added, with a cursor to step through them.
#pragma once

#include "nx/zud/system/uNRLInterfacedObject.h"
#include "platform/runtime/SysUtils.h"

#include <vector>

class INxWhispererItem : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{BD57A054-EAF0-4517-AF92-AA5C0DE0050D}");
  virtual String GetIdentification() = 0;
  virtual String GetID() = 0;
  virtual String GetCaption() = 0;
  virtual String GetSecondaryRow() = 0;
  virtual bool GetHasSecondaryRow() = 0;
  virtual String GetHaderCaption() = 0;
  virtual bool GetIsError() = 0;
  virtual String GetClassIdentification() = 0;
};

// One offered entry: a new packed GUID identifies it; the id is the suggested object's.
class TNxWhispererItem : public TInterfaced<TNxInterfacedObject, INxWhispererItem> {
 public:
  TNxWhispererItem(const String& AID, const String& AHaderCaption);
  String GetIdentification() override { return fIdentification; }
  String GetID() override { return fID; }
  String GetHaderCaption() override { return fHaderCaption; }
  bool GetIsError() override { return fIsError; }
  void SetIsError(bool AValue) { fIsError = AValue; }

 private:
  String fIdentification;
  String fID;
  String fHaderCaption;
  bool fIsError = false;
};

// The entry of the autocomplete popup: a caption without a second line.
class TNxWhispererItemAutoComplete : public TNxWhispererItem {
 public:
  TNxWhispererItemAutoComplete(const String& AID, const String& ACaption, const String& AHaderCaption)
      : TNxWhispererItem(AID, AHaderCaption), fCaption(ACaption) {}
  // An entry that only reports a problem: id "0000000000", no caption.
  static TNxWhispererItemAutoComplete* CreateError(const String& ACaption, const String& AHaderCaption);
  String GetCaption() override { return fCaption; }
  String GetSecondaryRow() override { return String(); }
  bool GetHasSecondaryRow() override { return false; }
  String GetClassIdentification() override { return u"TNxWhispererItemAutoComplete"; }

 private:
  String fCaption;
};

class INxWhispererItems : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{483A439B-55A3-4F60-81F9-BA84B3051687}");
  virtual void First() = 0;
  virtual bool Next() = 0;
  virtual bool Eof() = 0;
  virtual TIntfPtr<INxWhispererItem> GetItem() = 0;
  virtual TIntfPtr<INxWhispererItem> FindItem(const String& AItemID) = 0;
  virtual void Add(const TIntfPtr<INxWhispererItem>& AItem) = 0;
};

class INxWhispererActuallySearched : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{619FDE8F-8557-40ED-9558-11C814B99E79}");
  virtual String GetActuallySearched() = 0;
  virtual bool GetUseActuallySearched() = 0;
  virtual void SetActuallySearched(const String& AValue) = 0;
  virtual void SetUseActuallySearched(bool AValue) = 0;
};

class TNxWhispererItems
    : public TInterfaced<TNxInterfacedObject, INxWhispererItems, INxWhispererActuallySearched> {
 public:
  // Cursor on the first entry; Eof turns true on the Next that finds no further entry.
  void First() override;
  bool Next() override;
  bool Eof() override { return fEof; }
  // The entry at the cursor; nil when there is none.
  TIntfPtr<INxWhispererItem> GetItem() override;
  // The first entry whose identification is AItemID; nil when none.
  TIntfPtr<INxWhispererItem> FindItem(const String& AItemID) override;
  void Add(const TIntfPtr<INxWhispererItem>& AItem) override { fItems.push_back(AItem); }
  Integer Count() const { return static_cast<Integer>(fItems.size()); }
  String GetActuallySearched() override { return fActuallySearched; }
  bool GetUseActuallySearched() override { return fUseActuallySearched; }
  void SetActuallySearched(const String& AValue) override { fActuallySearched = AValue; }
  void SetUseActuallySearched(bool AValue) override { fUseActuallySearched = AValue; }

 private:
  std::vector<TIntfPtr<INxWhispererItem>> fItems;
  Integer fActualItem = 0;
  bool fEof = false;
  String fActuallySearched;
  bool fUseActuallySearched = false;
};
