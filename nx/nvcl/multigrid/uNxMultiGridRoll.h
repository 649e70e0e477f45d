// The roll columns of the multi-line grid: a cell that holds the object id of another record
// (the bound field) and shows one of its texts (by default its "Code"), both looked up, found
// and corrected by a roll, the host's named browse list of a class.
//
// Every request to the roll travels in a parameter tree: "_ID" and "_Text" (the roll writes
// its answer back into them), "_ForcedField" (False, only for a column whose field is not
// forced), "_Rect" (the editor's screen rectangle as four 32-bit integers, a null rectangle
// without editor), "_TextField", one string member per "name=value" line of Parameters and,
// on a site form, "_AsyncRequestObject". A roll list docked into the application answers
// later: the roll sets "_AsyncRequest" True and the answer comes as NXM_ROLLANSWER (1690)
// through a ticket the column hands out, so an answer after the column has gone reaches
// nobody. While an answer is awaited, a second Validate raises NxError 2501.
#pragma once

#include "nx/nvcl/hosting/iNxCustRollComboEdit.h"
#include "nx/nvcl/hosting/uNxCustRollComboEdit.h"
#include "nx/nvcl/multigrid/uNxMultiGrid.h"
#include "nx/nvcl/hosting/uNxSiteRequestTicket.h"

#include <memory>

class TNxCustomObjectDataSet;

namespace nx_nvcl {

// The error of a second validation while an answer is awaited.
constexpr Integer cNxErrMultiGridRollPending = 2501;
extern const char16_t* const SMultiGridRollPending;  // "Validate is in async request"

class TNxMultiGridCustomRollColumn : public TNxMultiGridCustomColumn {
 public:
  explicit TNxMultiGridCustomRollColumn(TComponent* AOwner);
  ~TNxMultiGridCustomRollColumn() override;

  // ---- properties
  // The roll's class as packed text (26 characters; any other length is the null class).
  String ClassID() const;
  void SetClassID(const String& AValue);
  const TGUID& ClassGuid() const { return FClassID; }
  Integer SecurityMask() const { return FSecurityMask; }
  void SetSecurityMask(Integer AValue);
  bool ForcedField() { return GetForcedField(); }
  void SetForcedField(bool AValue) { FForcedField = AValue; }
  // Not while designed: an empty value is taken from the roll's default text key, then
  // "Code".
  String TextField();
  void SetTextField(const String& AValue);
  TStrings* Parameters() const { return FParameters.get(); }
  // Copied; nil is ignored.
  void SetParameters(const TStrings* AValue);
  String DataText() { return GetDataText(); }
  void SetDataTextValue(const String& AValue) { SetDataText(AValue); }
  bool CallGetTextEvent() const { return fCallGetTextEvent; }
  void SetCallGetTextEvent(bool AValue) { fCallGetTextEvent = AValue; }
  // The roll, loaded on first use through the context's roll provider; may be nil.
  TIntfPtr<INxRoll> Roll();
  bool InAsyncRequest() const { return fInAsyncRequest; }
  bool IDSelectedFromRoll() const { return fIDSelectedFromRoll; }

  TEventRoll OnAfterLoadRoll;
  TEventValidate OnBeforeValidate;
  TEventValidate OnAfterValidate;
  TNotifyEvent OnCheckClassID;

  // The one validation of the value against the roll.
  bool Validate(TNxValidate ATyp);

  // ---- column operations
  bool IsRollColumn() const override { return true; }
  void RefreshColumnText() override;
  void UpdateData() override;
  String GetText() override;
  String GetDisplayText() override;
  bool CompleteText(String& AText) override;
  void SetText(const String& AText) override;
  bool ReadOnlyByObject(const TIntfPtr<INxBusinessObject>& AObject) override;
  void UserAction() override;
  void AfterSetInplaceEdit(TNxInplaceEdit* AEdit) override;
  int GetEditLimit() const override { return 0; }
  String ClipboardKeySuffix() override { return TextField(); }

  // The answer of a roll list docked in the application (NXM_ROLLANSWER): WParam carries the
  // validate request; Result becomes 0.
  void RollAnswer(TMessage& AMessage);

  // ---- own steps, in their fixed order
  // Fires OnCheckClassID, then answers whether the class is the null class.
  virtual bool ClassIDIsNull();
  virtual TIntfPtr<INxContext> GetContext();
  virtual String GetDataText() { return FDataText; }
  virtual void SetDataText(const String& AValue);
  virtual void FillRollParams(TNxParameters* AParams, TNxValidate AType);
  virtual void ReadRollResult(TNxParameters* AParams);
  // Asked by nothing here; answers False.
  virtual bool RollQuery() { return false; }
  virtual bool GetForcedField() { return FForcedField; }
  virtual void BeforeValidate(bool AResult, TNxParameters* AParams, TNxValidate AType);
  virtual void AfterValidate(bool AResult, TNxParameters* AParams, TNxValidate AType);
  virtual void PostValidatedValue(bool AResult);

 protected:
  bool AllowRollInitParams() const { return fAllowRollInitParams; }
  // The roll is let go (the next use loads it again).
  void ReleaseRoll() { FRoll = nullptr; }
  void SetClassGuid(const TGUID& AValue);

 private:
  // The roll's text for the id now held (a look-up under the null wait board).
  String LookUpText(const String& AID);
  void ApplyValidation(TNxValidate ATyp, TNxParameters* AParams, bool AResult);
  // The id into the field while the link edits; with ACorrect an exact find by the text first.
  void WriteID(bool ACorrect);
  void CorrectDataText();
  String NullID();
  // Kept while the answer is outstanding or the column lives.
  TNxSiteRequestTicket* Ticket();
  void DetachTicket();

  TGUID FClassID{};
  TIntfPtr<INxRoll> FRoll;
  bool fInAsyncRequest = false;
  TNxValidate fAsyncType = vkFindExact;
  bool FForcedField = false;
  Integer FSecurityMask = 0;
  String FDataText;
  std::unique_ptr<TStringList> FParameters;
  String FTextField = u"Code";
  String FText;
  bool fCorrectingDataText = false;
  bool fIDSelectedFromRoll = false;
  std::unique_ptr<TNxExchangeWaitWinBoard> fExchangeWaitWinBoard;
  bool fAllowRollInitParams = false;
  bool fCallGetTextEvent = false;
  TNxSiteRequestTicket* fTicket = nullptr;
};

// A roll column configured by its roll class and security mask; the roll adds its own
// parameters to a validation's tree.
class TNxMultiGridRollColumn : public TNxMultiGridCustomRollColumn {
 public:
  using TNxMultiGridCustomRollColumn::TNxMultiGridCustomRollColumn;
  void FillRollParams(TNxParameters* AParams, TNxValidate AType) override;
};

// A roll column whose roll comes from the business object behind the dataset: the roll's
// class and security mask are those the business class gives the bound field (asked of a
// new object of the class when the field name or the data source changes, and whenever the
// class is still unknown), the field's forced flag and roll parameters come from the object
// that holds the field in the current record, and that object is told before and after
// each validation of the field by its roll.
class TNxMultiGridObjectRollColumn : public TNxMultiGridCustomRollColumn {
 public:
  using TNxMultiGridCustomRollColumn::TNxMultiGridCustomRollColumn;

  void Loaded() override;
  void UpdateDataSource() override;
  void SetFieldName(const String& AValue) override;
  bool ClassIDIsNull() override;
  void FillRollParams(TNxParameters* AParams, TNxValidate AType) override;
  bool GetForcedField() override;
  void AfterValidate(bool AResult, TNxParameters* AParams, TNxValidate AType) override;

 private:
  // The object dataset behind the column's data source; nil for another dataset.
  TNxCustomObjectDataSet* ObjectDataSet();
  // The object of the current record that holds the bound field, with the field's code;
  // False without a current object or holder.
  bool FindFieldOwner(TIntfPtr<INxLinkFieldValidation>& AOwner, Integer& ACode);
  // ClassID and SecurityMask from the business class's definition of the field.
  void AssignClassIDFromField();
};

}  // namespace nx_nvcl
