// Data protection of datasets: a dataset that restricts which fields a user may see
// answers for each field, and the helpers of components ask it. The helpers also give
// every control the same data-link services: whether its link is active, Enabled and
// ReadOnly through the link, and which caption is its own. And two services of any
// component: its children and the application context it works in.
#pragma once

#include "nx/zud/runtime/iAppContext.h"
#include "platform/data/DB.h"
#include "platform/runtime/Interfaces.h"

class INxDatasetDataProtection : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{A54437EE-83C5-4434-924E-74373704A03A}");
  // Whether the field of that name may be seen (AObjectLinkField: the object-link field
  // the name is reached through, empty for the dataset's own field).
  virtual bool Accessible(const String& AFieldName, const String& AObjectLinkField) = 0;
  virtual bool AccessibleByField(TField* AField) = 0;
};

// A data link whose events fire only while it is enabled; enabling it again replays the
// state once. Handed out without reference counting.
class INxDataSetDataLink : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{B041F830-D1D1-4302-B4F7-E83381D577ED}");
  virtual bool GetEnabled() = 0;
  virtual void SetEnabled(bool AValue) = 0;
};

// What the component helpers ask of the control library's switchable field data link
// (TNxFieldDataLink): the name of its field and the field bound now (nil when unbound).
class INxFieldDataLinkAccess : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{5C0E2D7A-93B1-4F6E-A8C4-1D27E9B3F605}");
  virtual String GetDataLinkFieldName() = 0;
  virtual TField* GetDataLinkField() = 0;
};

class TComponentHelper {
 public:
  TComponentHelper() = delete;
  // True when ADataSet is nil or has no data protection; else its answer for the name.
  static bool FieldNameAccessible(TDataSet* ADataSet, const String& AFieldName, const String& AObjectLinkField);
  // The same for a field object.
  static bool FieldObjectAccessible(TDataSet* ADataSet, TField* AField);

  // ALink (nil allowed) has a data source.
  static bool HasDataSource(TDataLink* ALink);
  // A field data link: a data source, a field name and a dataset; any other link: a data
  // source.
  static bool IsDataLinkActive(TDataLink* ALink);
  // Enabled of an active switchable link; False otherwise.
  static bool GetDataLinkEnabled(TDataLink* ALink);
  static void SetDataLinkEnabled(TDataLink* ALink, bool AValue);
  // ReadOnly of a field data link with a data source, else ADefault. A link that is not
  // a field data link raises EInvalidCast.
  static bool GetDataLinkReadOnly(TDataLink* ALink, bool ADefault);
  static void SetDataLinkReadOnly(TDataLink* ALink, bool AValue);
  // Whether the control may show its field's value: True, except for a field data link
  // with a data source, a dataset and a bound field, which asks the dataset's protection.
  static bool FieldAccessible(TDataLink* ALink);
  // Whether a data-aware control's read-only state AEffective is no longer the read-only
  // state asked for (ARequested) joined with FieldAccessible: a field bound, changed or let
  // go since ReadOnly was last set. The control then applies ReadOnly again.
  static bool ProtectionVerdictChanged(TDataLink* ALink, bool ARequested, bool AEffective) {
    return AEffective != (ARequested || !FieldAccessible(ALink));
  }
  // Whether AText (a caption or text) is the component's own, to be stored with it: not
  // while the link is active, not when empty, and not when it is the component's name
  // (letter case aside).
  static bool IsOwnText(const TComponent* AComponent, TDataLink* ALink, const String& AText);

  // The component's children as the component streaming lists them.
  static void GetChildren(TComponent* AComponent, const TComponent::TGetChildProc& AProc, TComponent* ARoot) {
    AComponent->GetChildren(AProc, ARoot);
  }
  // Sets or clears the component's csDesigning, with ASetChildren on its owned components.
  static void SetDesigning(TComponent* AComponent, bool AValue, bool ASetChildren = true);
  // The application context of the component's owner when the owner serves one, else the
  // root application context.
  static TIntfPtr<INxApplicationContext> GetAppContext(const TComponent* AComponent);
};
