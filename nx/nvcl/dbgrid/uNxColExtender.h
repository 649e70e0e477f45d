// User-defined columns of the data grid. A TNxColumn is a data-grid column with an owned
// extender (TNxColExtender); while the extender is inactive the column shows its field, once
// active the column shows a computed value: a dataset field named by the extender (linked),
// an expression over the row's business object (counted; an enumerated user field shown as
// the text of its item) or a report expression over the row (expression). The extender keeps
// what it evaluated over business objects in a small result cache keyed by the object's id
// and version (its size from [Client] "UserDefinedColumnsCache"; 0 = always evaluate).
//
// Expressions are evaluated by the grid's evaluator for display only: they read the row,
// never write it. The grid reaches the extender through INxGridToColumnConnector, which the
// data grid implements; a grid without it gives the extender no dataset and no evaluator.
#pragma once

#include "base/lib/Core/expressions/uRptEvResultCache.h"
#include "nx/nvcl/grids/iNxGridComponents.h"
#include "nx/nvcl/grids/uNCLDBGrid.h"
#include "nx/zud/system/uNRLInterfacedObject.h"

#include <memory>

namespace nx_nvcl {

class TNxColumn;

// The texts the extender shows.
extern const char16_t* const SNxUserDefColYes;          // "Áno"
extern const char16_t* const SNxUserDefColNo;           // "Nie"
extern const char16_t* const SNxUserDefColError;        // "Chyba (%s)"
extern const char16_t* const SNxUserDefColCannotEval;   // "Výraz nie je možné vyhodnotiť"
extern const char16_t* const SNxUserDefColItemNotFound;  // "Položka vyúčtovania (%s) nebola nájdená"
// The system event hook run before a user-defined cell is drawn, with the handles of the grid
// and its canvas.
extern const char16_t* const SNxCanvasForUserDefColumnHook;  // "CanvasForUserDefColumn_Hook"

// The definition of an enumerated user field, reached through the field description's
// UserFieldDef2: its enumeration kind (items are shown for kinds 1, 2 and 3), its items as
// text with one item per line, and the number of the first item.
class INxUserFieldEnumDefinition : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{C5A5C76D-1EF2-11D6-BFB7-0020AFF92537}");
  virtual Integer GetEnumKind() = 0;
  virtual String GetItemsText() = 0;
  virtual Integer GetFirstItemNumber() = 0;
};

// The service of the root context that tells whether a class keeps the "X_"/"Y_" user fields
// elsewhere: any object it answers for the class id sends the lookup to the class
// {E22CC88F-B402-4C0B-801C-B8B45BE13BB0}.
class INxUserFieldClassRedirect : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{85E8A93C-648F-42E2-834B-18721DBBAC5A}");
  virtual TIntfPtr<IInterface> Find(const TGUID& AClassID) = 0;
};

class TNxColExtender : public TInterfaced<TNxNoRefCountObject, INxColExtender, INxColExtenderExt> {
 public:
  explicit TNxColExtender(INxColumnToColExtenderConnector* AColumn);
  ~TNxColExtender() override;
  TNxColExtender(const TNxColExtender&) = delete;
  TNxColExtender& operator=(const TNxColExtender&) = delete;

  // Copies the properties through their setters in the stream order (activation first).
  void Assign(const TNxColExtender& ASource);

  // ---- INxColExtenderExt
  TIntfPtr<INxColumnToColExtenderConnector> GetColumn() override { return fColumn; }
  void SetColumn(const TIntfPtr<INxColumnToColExtenderConnector>& AValue) override { fColumn = AValue.get(); }

  // ---- INxColExtender
  String GetProperDBMeaning() override;
  TNxEvalDisplayResult GetDisplayValue(TDataSet* ADataset) override;
  TNxEvalDisplayResult Evaluate(const String& AExpression, const int ASubKey, TDataSet* ADataset) override;
  // Draws the data cell after the grid's own drawing: the display value as text, check box,
  // percentage bar or signed difference, with the fixed or conditional formatting; a system
  // column "$A$B" shows two fields in one cell.
  void Draw(TRect ARect, TGridDrawState AState) override;
  String GetDisplayValueAsString(TDataSet* ADataset) override { return GetDisplayValue(ADataset).Data; }
  void ClearCache() override;
  void ClearCacheOnCurrentRow() override;
  // The condition over the grid's current row (sub-key 1); false on every error.
  bool EvalCondition();
  // The back colour computed by ExpressionBackColor (sub-key 2); $FFFFFF on an error.
  Integer EvalExpressionBackColor();

  TNxUserDefColType GetColumnType() override { return fColumnType; }
  void SetColumnType(TNxUserDefColType AValue) override { fColumnType = AValue; }
  TNxUserDefColDisplayType GetDisplayType() override { return fDisplayType; }
  void SetDisplayType(TNxUserDefColDisplayType AValue) override { fDisplayType = AValue; }
  String GetFieldName() override { return fFieldName; }
  void SetFieldName(const String& AValue) override { fFieldName = AValue; }
  String GetExpression() override { return fExpression; }
  void SetExpression(const String& AValue) override;
  String GetDisplayLinkedField() override { return fDisplayLinkedField; }
  void SetDisplayLinkedField(const String& AValue) override { fDisplayLinkedField = AValue; }
  bool GetActive() override { return fActive; }
  void SetActive(bool AValue) override;
  bool GetActiveOnSystem() const { return fActiveOnSystem; }
  void SetActiveOnSystem(bool AValue);
  String GetDisplayMask() override { return fDisplayMask; }
  // The cached values were formatted with the old mask: they go with it.
  void SetDisplayMask(const String& AValue) override {
    if (AValue == fDisplayMask) return;
    fDisplayMask = AValue;
    ClearCache();
  }
  String GetColumnID() override { return fColumnID; }
  void SetColumnID(const String& AValue) override { fColumnID = AValue; }
  bool GetIsSystem() override { return fIsSystem; }
  void SetIsSystem(bool AValue) override { fIsSystem = AValue; }
  bool GetIsDesign() override { return fIsDesign; }
  void SetIsDesign(bool AValue) override { fIsDesign = AValue; }
  bool GetConditionalFormat() override { return fConditionalFormat; }
  void SetConditionalFormat(bool AValue) override { fConditionalFormat = AValue; }
  String GetCondition() override { return fCondition; }
  void SetCondition(const String& AValue) override { fCondition = AValue; }
  bool GetIsCondForeColor() override { return fIsCondForeColor; }
  void SetIsCondForeColor(bool AValue) override { fIsCondForeColor = AValue; }
  Integer GetCondForeColor() override { return fCondForeColor; }
  void SetCondForeColor(Integer AValue) override { fCondForeColor = AValue; }
  bool GetIsCondBackColor() override { return fIsCondBackColor; }
  void SetIsCondBackColor(bool AValue) override { fIsCondBackColor = AValue; }
  Integer GetCondBackColor() override { return fCondBackColor; }
  void SetCondBackColor(Integer AValue) override { fCondBackColor = AValue; }
  String GetExpressionBackColor() override { return fExpressionBackColor; }
  void SetExpressionBackColor(const String& AValue) override { fExpressionBackColor = AValue; }
  bool GetBackFillRectangle() override { return fBackFillRectangle; }
  void SetBackFillRectangle(bool AValue) override { fBackFillRectangle = AValue; }
  bool GetCondBold() override { return fCondBold; }
  void SetCondBold(bool AValue) override { fCondBold = AValue; }
  bool GetCondItalic() override { return fCondItalic; }
  void SetCondItalic(bool AValue) override { fCondItalic = AValue; }
  bool GetIsForeColor() override { return fIsForeColor; }
  void SetIsForeColor(bool AValue) override { fIsForeColor = AValue; }
  Integer GetForeColor() override { return fForeColor; }
  void SetForeColor(Integer AValue) override { fForeColor = AValue; }
  bool GetIsBackColor() override { return fIsBackColor; }
  void SetIsBackColor(bool AValue) override { fIsBackColor = AValue; }
  Integer GetBackColor() override { return fBackColor; }
  void SetBackColor(Integer AValue) override { fBackColor = AValue; }
  bool GetBold() override { return fBold; }
  void SetBold(bool AValue) override { fBold = AValue; }
  bool GetItalic() override { return fItalic; }
  void SetItalic(bool AValue) override { fItalic = AValue; }
  bool GetDisplayPercent() override { return fDisplayPercent; }
  void SetDisplayPercent(bool AValue) override { fDisplayPercent = AValue; }
  bool GetIsOver100Color() override { return fIsOver100Color; }
  void SetIsOver100Color(bool AValue) override { fIsOver100Color = AValue; }
  Integer GetOver100Color() override { return fOver100Color; }
  void SetOver100Color(Integer AValue) override { fOver100Color = AValue; }
  TObject* GetInstance() override { return this; }
  String GetBusinessObjectCLSID() override { return fBusinessObjectCLSID; }
  void SetBusinessObjectCLSID(const String& AValue) override { fBusinessObjectCLSID = AValue; }

  // The item texts of a counted column's enumeration: 0 not looked for, 1 none found,
  // 2 loaded; the number of the first item.
  int HiddenState() const { return fHiddenState; }
  int HiddenStartValue() const { return fHiddenStartValue; }
  const TStringList& HiddenList() const { return *fHiddenList; }
  // Takes the item texts of the enumeration the counted column shows (the user-field
  // definition's items, one per line, and its first item number).
  void SetHiddenItems(const String& AItemsText, int AStartValue);
  // A counted column's display text for a value: the item of that number, empty for 0 (when
  // the items do not start at 0), else the not-found text; other columns keep the text.
  String HiddenItemText(const String& AText);
  // The cache, nil until the first cached evaluation (and always with a size of 0 or less).
  TNxRptEvResultCache* Cache() const { return fCache.get(); }
  TGridDrawState GridDrawState() const { return fGridDrawState; }
  void SetGridDrawState(TGridDrawState AValue) { fGridDrawState = AValue; }

 private:
  TIntfPtr<INxGridToColumnConnector> Grid() const;
  TDataSet* DataSetOr(TDataSet* ADataset) const;
  void FieldDisplayValue(TField* AField, TNxEvalDisplayResult& AResult);
  TNxRptEvResultCache* CacheForUse();
  // One evaluation: the row it reads, the grid, and the cache entry's key when cached.
  struct TEvaluation;
  // Builds the row context and marks an edited row's entry not valid; false when there is
  // nothing to evaluate (no row object, or a rejected object id).
  bool PrepareEvaluation(TDataSet* ADataset, int ASubKey, TEvaluation& AEval);
  // The grid's evaluator of the kind the row needs, its channel made first for expressions.
  TNxRptEvaluator* EvaluatorFor(TEvaluation& AEval);
  // Looks for the counted column's items once per expression.
  void LoadHiddenItems(TDataSet* ADataSet);
  // Lets the installation's script adjust the canvas's font and colours before the cell is
  // drawn (through handles, see uNxScriptCanvasHandles); only when the grid's object space
  // gives a context.
  void RunCanvasHook(INxGridToColumnConnector& AGrid, TCanvas& ACanvas);
  // Drawing steps over the grid's canvas.
  struct TDrawState;
  void DrawCellText(TDrawState& ADraw, const String& AText);
  void DrawCheckBox(TDrawState& ADraw, bool AChecked, bool AAvailable);
  void DrawPercent(TDrawState& ADraw, double AFraction, const String& AText);
  void DrawDifference(TDrawState& ADraw, const String& AText);
  void DrawTwoFields(TDrawState& ADraw);

  INxColumnToColExtenderConnector* fColumn;
  std::unique_ptr<TStringList> fHiddenList;
  int fHiddenState = 0;
  int fHiddenStartValue = 1;
  bool fActive = false;
  bool fActiveOnSystem = false;
  bool fIsSystem = false;
  bool fIsDesign = false;
  String fColumnID;
  TNxUserDefColType fColumnType = TNxUserDefColType::udtLinked;
  TNxUserDefColDisplayType fDisplayType = TNxUserDefColDisplayType::uddtDefault;
  String fFieldName;
  String fExpression;
  String fDisplayLinkedField;
  bool fConditionalFormat = false;
  String fCondition;
  bool fIsCondForeColor = false;
  Integer fCondForeColor = 0;
  bool fIsCondBackColor = false;
  Integer fCondBackColor = 0;
  String fExpressionBackColor;
  bool fBackFillRectangle = false;
  bool fCondBold = false;
  bool fCondItalic = false;
  bool fIsForeColor = false;
  Integer fForeColor = 0;
  bool fIsBackColor = false;
  Integer fBackColor = 0;
  bool fBold = false;
  bool fItalic = false;
  String fDisplayMask;
  bool fDisplayPercent = false;
  bool fIsOver100Color = false;
  Integer fOver100Color = 0;
  String fBusinessObjectCLSID;
  std::unique_ptr<TNxRptEvResultCache> fCache;
  TGridDrawState fGridDrawState = 0;
};

// The column with its extender. It answers INxColumnToColExtenderConnector itself and
// INxGridColumn through a view of its own (both name a GetFieldName: the column's field
// there, the extender's here); neither counts references: the collection owns the column.
class TNxColumn : public TColumn, public virtual INxColumnToColExtenderConnector {
 public:
  explicit TNxColumn(TDBGridColumns* ACollection);
  ~TNxColumn() override;

  TNxColExtender& ColExtender() { return *fColExtender; }
  const TNxColExtender& ColExtender() const { return *fColExtender; }
  // Assigns AValue into the own extender (the object is never replaced).
  void SetColExtender(const TNxColExtender& AValue) { fColExtender->Assign(AValue); }
  const String& Hint() const { return fHint; }
  void SetHint(const String& AValue) { fHint = AValue; }
  bool IsFixed() const;
  // The extender's IsSystem while it is active, else true.
  bool IsSystem() const;

  void Assign(const TColumn& ASource) override;
  // The extender's ColumnID when active; else the field name; else "^" and the title caption
  // with every "=" turned into "^".
  String GetIdentificator() const;
  // The extender's meaning when active, else the field name.
  String CookFieldName() const;
  INxGridColumn& AsGridColumn();

  // ---- IInterface, without counting
  HRESULT QueryInterface(const TGUID& IID, void** Obj) override;
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }

  // ---- INxColumnToColExtenderConnector
  TIntfPtr<INxGridToColumnConnector> GetGrid() override;
  String GetFieldName() override { return FieldName(); }
  void SetFieldName(const String& AValue) override { TColumn::SetFieldName(AValue); }
  TAlignment GetAlignment() override { return Alignment(); }
  void SetAlignment(TAlignment AValue) override { TColumn::SetAlignment(AValue); }
  int GetIndex() override { return Index(); }
  void SetIndex(int AValue) override { TColumn::SetIndex(AValue); }
  TColumn* GetInstance() override { return this; }

  // The columns stream: the extender's properties that differ from their defaults.
  void WriteExtraProperties(TComponentWriter& AWriter) const override;
  bool ReadExtraProperty(const String& AName, TComponentReader& AReader) override;

 private:
  class TGridColumnView;
  std::unique_ptr<TNxColExtender> fColExtender;
  std::unique_ptr<TGridColumnView> fGridColumn;
  String fHint;
};

class TNxDBGridColumns : public TNCLDBGridColumns {
 public:
  explicit TNxDBGridColumns(TNVclCustomDBGrid* AGrid);
  TNxColumn* GetColumn(int AIndex) const { return static_cast<TNxColumn*>(Items(AIndex)); }
  // Assigns AValue into the existing column.
  void SetColumn(int AIndex, const TNxColumn& AValue) { GetColumn(AIndex)->Assign(AValue); }
  // The first column whose identificator equals AIdentificator exactly; nil when none.
  TNxColumn* GetColumnByIdentificator(const String& AIdentificator) const;
  void ClearCacheOnColumns();
  void ClearCacheOnCurrentRow();
  // The result-cache size of the columns' extenders: [Client] "UserDefinedColumnsCache" when
  // the collection is made; 0 or less: no cache. A change reaches caches made afterwards.
  Integer UserDefinedColumnsCache() const { return fUserDefinedColumnsCache; }
  void SetUserDefinedColumnsCache(Integer AValue) { fUserDefinedColumnsCache = AValue; }

 private:
  Integer fUserDefinedColumnsCache;
};

// The column class name of the stream.
extern const char16_t* const SNxColumnClassName;  // "TNxColumn"

}  // namespace nx_nvcl
