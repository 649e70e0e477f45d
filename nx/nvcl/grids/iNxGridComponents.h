// The interfaces through which the data grid, its columns, the column extenders and the
// columns manager meet, and the null columns manager used where no real manager can be had
// (while a form is designed, or without an object space): it answers every question with
// "nothing" and ignores every command, so the grid and its title menu need no special cases.
#pragma once

#include "base/lib/Core/expressions/uEvalObj.h"
#include "base/lib/Core/frame/projects/iUlvex.h"
#include "nx/nvcl/grids/uVclDBGrids.h"
#include "nx/zud/runtime/iDisposable.h"
#include "platform/runtime/Interfaces.h"

namespace nx_nvcl {

// Defines who may ask what of whom around a data grid with user-defined columns. A manager reads
// the grid and its columns through getter-only interfaces, while an extender goes the other way,
// from its column to the grid and on to the canvas, dataset and evaluator. A manager hands out
// lists of layouts, a list hands out layouts, and a storage loads and saves them once it has been
// given its keys. The null classes at the end follow the same contracts: lists and three of the
// layouts are real objects made on first request, while the other object getters answer null and
// callers must expect that.
enum class TNxUserDefColType : Byte { udtLinked = 0, udtCounted = 1, udtExpression = 2 };
// The values are written out, so a name can move within the list without changing its number.
enum class TNxUserDefColDisplayType : Byte {
  uddtDefault = 0, uddtCheck = 1, uddtPercent = 2, uddtRol = 3, uddtDateTime = 4, uddtDifferenceInQuantity = 5
};

class INxGridColumn;
class INxGridLayout;

// The grid as the columns manager sees it.
class INxGrid : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{F775D3DD-A0A6-433B-AD2C-613C7B7A8957}");
  // A raw pointer, so holding it does not keep the columns alive.
  virtual TDBGridColumns* GetColumns() = 0;
  virtual TGUID GetGridID() = 0;
  virtual bool ColDefsAreSiteIndependent() = 0;
};

// A column as the columns manager reads it.
class INxGridColumn : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{5CD8BB0A-20EF-4BF8-83D5-93843CFAD391}");
  // Asked separately from GetFieldName below, so an implementation may answer the two differently.
  virtual String CookFieldName() = 0;
  virtual String GetIdentificator() = 0;
  virtual bool GetVisible() = 0;
  // The assigned width, else the default width.
  virtual Integer GetRealWidth() = 0;
  virtual String GetTitleCaption() = 0;
  virtual bool IsFixed() = 0;
  // The extender's properties.
  virtual bool GetActive() = 0;
  // INxColExtender has no property of this name, while the other getters from GetActive down do
  // have a pair there. A property added to one of the two interfaces usually needs its partner in
  // the other.
  virtual bool GetActiveOnSystem() = 0;
  virtual bool GetIsSystem() = 0;
  virtual bool GetIsDesign() = 0;
  virtual TNxUserDefColType GetColumnType() = 0;
  virtual TNxUserDefColDisplayType GetDisplayType() = 0;
  virtual String GetFieldName() = 0;
  virtual String GetExpression() = 0;
  virtual String GetDisplayLinkedField() = 0;
  // Starts the conditional half of the formatting: a condition with its own colours, bold and
  // italic. The getters from GetIsForeColor to GetItalic form the half without a condition.
  virtual bool GetConditionalFormat() = 0;
  virtual String GetCondition() = 0;
  // The colour and its use are asked separately, because an Integer colour has no value set aside
  // for "none"; 0, for example, is black as a VCL colour. Read the flag before the colour.
  virtual bool GetIsCondForeColor() = 0;
  virtual Integer GetCondForeColor() = 0;
  virtual bool GetIsCondBackColor() = 0;
  virtual Integer GetCondBackColor() = 0;
  virtual String GetExpressionBackColor() = 0;
  virtual bool GetBackFillRectangle() = 0;
  virtual bool GetCondBold() = 0;
  virtual bool GetCondItalic() = 0;
  virtual bool GetIsForeColor() = 0;
  virtual Integer GetForeColor() = 0;
  virtual bool GetIsBackColor() = 0;
  virtual Integer GetBackColor() = 0;
  virtual bool GetBold() = 0;
  virtual bool GetItalic() = 0;
  virtual String GetDisplayMask() = 0;
  virtual bool GetDisplayPercent() = 0;
  virtual bool GetIsOver100Color() = 0;
  virtual Integer GetOver100Color() = 0;
  virtual String GetBusinessObjectCLSID() = 0;
};

// The grid as a column extender sees it.
class INxGridToColumnConnector : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{40459338-D64C-4B58-A6DD-2C57E05C35F5}");
  // Needs the column and its data index as well as the rectangle and state. INxColExtender::Draw
  // receives just the last two, so an extender falling back to this drawing gets the rest from its
  // column.
  virtual void DefaultDrawColumnCell(const TRect& ARect, int ADataCol, TColumn* AColumn, TGridDrawState AState) = 0;
  virtual bool ActiveRowSelected() = 0;
  virtual bool Focused() = 0;
  virtual bool GetIsColumnFixed(int AColumnIndex) = 0;
  virtual void CreateChannel() = 0;
  // The pointers handed out from here on, apart from the object space, are raw: they hold no
  // reference, so an extender should ask again rather than keep them beyond the grid's life.
  virtual TGridDataLink* GetDataLink() = 0;
  virtual TIntfPtr<INxObjectSpace> GetObjectSpace() = 0;
  virtual TNxRptEvaluator* GetEvaluator() = 0;
  virtual TColor GetColor() = 0;
  virtual TCanvas* GetCanvas() = 0;
  // In the VCL this set contains csDesigning while a form is being designed, which lets an
  // extender tell design time from running.
  virtual TComponentState GetComponentState() = 0;
  // Not interchangeable with GetActiveRecord. In VCL grids the row counts the title row too, while
  // the active record counts the buffered records from 0, so with titles shown record 0 sits in
  // row 1.
  virtual int GetRow() = 0;
  virtual TObject* GetInstance() = 0;
  virtual int GetActiveRecord() = 0;
  virtual TDataSet* GetDataSet() = 0;
};

// The behaviour of a user-defined column.
class INxColExtender : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{5C883AB4-AD47-4665-A85E-759537D014DA}");
  virtual String GetProperDBMeaning() = 0;
  // No record number is passed, so the dataset must already stand on the record whose value is
  // wanted.
  virtual TNxEvalDisplayResult GetDisplayValue(TDataSet* ADataset) = 0;
  // The expression is an argument, so this can evaluate a text other than the one GetExpression
  // answers, for example a condition or a colour expression.
  virtual TNxEvalDisplayResult Evaluate(const String& AExpression, const int ASubKey, TDataSet* ADataset) = 0;
  // Gets neither canvas nor column: both have to come through the connectors, the canvas from
  // INxGridToColumnConnector and the column from INxColExtenderExt.
  virtual void Draw(TRect ARect, TGridDrawState AState) = 0;
  virtual String GetDisplayValueAsString(TDataSet* ADataset) = 0;
  virtual void ClearCache() = 0;
  // The narrow form of ClearCache, for a change that touches a single record and leaves the
  // results of other rows valid.
  virtual void ClearCacheOnCurrentRow() = 0;
  // From here on the properties are set one at a time, so an extender passes through mixed states,
  // such as udtExpression while its expression is still empty. Implementations must bear any order
  // of the setters.
  virtual TNxUserDefColType GetColumnType() = 0;
  virtual void SetColumnType(TNxUserDefColType AValue) = 0;
  virtual TNxUserDefColDisplayType GetDisplayType() = 0;
  virtual void SetDisplayType(TNxUserDefColDisplayType AValue) = 0;
  virtual String GetFieldName() = 0;
  virtual void SetFieldName(const String& AValue) = 0;
  virtual String GetExpression() = 0;
  virtual void SetExpression(const String& AValue) = 0;
  virtual String GetDisplayLinkedField() = 0;
  virtual void SetDisplayLinkedField(const String& AValue) = 0;
  virtual bool GetActive() = 0;
  virtual void SetActive(bool AValue) = 0;
  virtual String GetDisplayMask() = 0;
  virtual void SetDisplayMask(const String& AValue) = 0;
  // A String, like the AColID that INxGridLayout::IndexOf looks for.
  virtual String GetColumnID() = 0;
  virtual void SetColumnID(const String& AValue) = 0;
  virtual bool GetIsSystem() = 0;
  virtual void SetIsSystem(bool AValue) = 0;
  virtual bool GetIsDesign() = 0;
  virtual void SetIsDesign(bool AValue) = 0;
  virtual bool GetConditionalFormat() = 0;
  virtual void SetConditionalFormat(bool AValue) = 0;
  virtual String GetCondition() = 0;
  virtual void SetCondition(const String& AValue) = 0;
  virtual bool GetIsCondForeColor() = 0;
  virtual void SetIsCondForeColor(bool AValue) = 0;
  virtual Integer GetCondForeColor() = 0;
  virtual void SetCondForeColor(Integer AValue) = 0;
  virtual bool GetIsCondBackColor() = 0;
  virtual void SetIsCondBackColor(bool AValue) = 0;
  virtual Integer GetCondBackColor() = 0;
  virtual void SetCondBackColor(Integer AValue) = 0;
  virtual String GetExpressionBackColor() = 0;
  virtual void SetExpressionBackColor(const String& AValue) = 0;
  virtual bool GetBackFillRectangle() = 0;
  virtual void SetBackFillRectangle(bool AValue) = 0;
  virtual bool GetCondBold() = 0;
  virtual void SetCondBold(bool AValue) = 0;
  virtual bool GetCondItalic() = 0;
  virtual void SetCondItalic(bool AValue) = 0;
  virtual bool GetIsForeColor() = 0;
  virtual void SetIsForeColor(bool AValue) = 0;
  virtual Integer GetForeColor() = 0;
  virtual void SetForeColor(Integer AValue) = 0;
  virtual bool GetIsBackColor() = 0;
  virtual void SetIsBackColor(bool AValue) = 0;
  virtual Integer GetBackColor() = 0;
  virtual void SetBackColor(Integer AValue) = 0;
  virtual bool GetBold() = 0;
  virtual void SetBold(bool AValue) = 0;
  virtual bool GetItalic() = 0;
  virtual void SetItalic(bool AValue) = 0;
  virtual bool GetDisplayPercent() = 0;
  virtual void SetDisplayPercent(bool AValue) = 0;
  virtual bool GetIsOver100Color() = 0;
  virtual void SetIsOver100Color(bool AValue) = 0;
  virtual Integer GetOver100Color() = 0;
  virtual void SetOver100Color(Integer AValue) = 0;
  // The object behind the interface, as a raw pointer that adds no reference; keep the interface
  // pointer for as long as it is used.
  virtual TObject* GetInstance() = 0;
  virtual String GetBusinessObjectCLSID() = 0;
  virtual void SetBusinessObjectCLSID(const String& AValue) = 0;
};

// The column as its extender sees it.
class INxColumnToColExtenderConnector : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{433F2F92-A198-4998-B23B-04901495FCE7}");
  // The extender's way to the grid's data: from INxColExtenderExt::GetColumn to this getter and
  // then to GetDataSet or GetEvaluator.
  virtual TIntfPtr<INxGridToColumnConnector> GetGrid() = 0;
  virtual String GetFieldName() = 0;
  virtual void SetFieldName(const String& AValue) = 0;
  virtual TAlignment GetAlignment() = 0;
  virtual void SetAlignment(TAlignment AValue) = 0;
  virtual int GetIndex() = 0;
  virtual void SetIndex(int AValue) = 0;
  // Typed as TColumn, unlike the other GetInstance methods, so it can go straight into
  // DefaultDrawColumnCell without a cast.
  virtual TColumn* GetInstance() = 0;
};

// The extender's link to its column, set apart from INxColExtender, so code that holds just that
// interface must first obtain this one to attach or read the column.
class INxColExtenderExt : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{8544715E-9B6E-415D-8AAC-BFE7D2939580}");
  virtual TIntfPtr<INxColumnToColExtenderConnector> GetColumn() = 0;
  // The pointer is counted. If an extender stores it and the column stores the extender in the
  // same way, each keeps the other alive until one of them lets go.
  virtual void SetColumn(const TIntfPtr<INxColumnToColExtenderConnector>& AValue) = 0;
};

// One column entry of a layout; its operations belong to the columns manager, which lies
// outside this system, and nothing here calls them.
class INxGridLayoutItem : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{BD1BC82E-1FC4-462A-9EE8-72B3E13C4651}");
};

// A named layout of the columns.
class INxGridLayout : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{AA5931D3-C625-4275-B463-D66282751F51}");
  virtual String GetName() = 0;
  virtual void SetName(const String& AValue) = 0;
  // Part of a layout's identity: INxGridLayouts::IndexOf takes the name together with this flag,
  // so a global and a non-global layout can be told apart under one name.
  virtual bool GetGlobal() = 0;
  virtual void SetGlobal(bool AValue) = 0;
  virtual Integer GetCount() = 0;
  virtual TIntfPtr<INxGridLayoutItem> GetItem(Integer AIndex) = 0;
  virtual bool GetIsDefault() = 0;
  virtual void SetIsDefault(bool AValue) = 0;
  virtual String GetTag() = 0;
  virtual void SetTag(const String& AValue) = 0;
  // Making and adding are separate steps: New hands out an item and Add takes one. The result can
  // be null, as in the null layout.
  virtual TIntfPtr<INxGridLayoutItem> New() = 0;
  virtual Integer Add(const TIntfPtr<INxGridLayoutItem>& AItem) = 0;
  virtual void Delete(Integer AIndex) = 0;
  virtual void Clear() = 0;
  virtual void Assign(const TIntfPtr<INxGridLayout>& ASource) = 0;
  virtual void AssignColumns(const TIntfPtr<INxGridLayout>& ASource) = 0;
  virtual void Use() = 0;
  virtual void LoadFromPackedColumns(const String& AValue) = 0;
  // The layout's columns as one string, the form that LoadFromPackedColumns takes back. The null
  // layout answers an empty string whatever was loaded.
  virtual String SaveToPackedColumns() = 0;
  virtual Integer IndexOf(const String& AColID) = 0;
};

// A list of layouts.
class INxGridLayouts : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{759899A6-9BBF-45B1-ADDA-54C8501B35DC}");
  virtual Integer GetCount() = 0;
  virtual TIntfPtr<INxGridLayout> GetItem(Integer AIndex) = 0;
  // As with items, the new layout has to be passed to Add to enter the list.
  virtual TIntfPtr<INxGridLayout> New() = 0;
  virtual Integer Add(const TIntfPtr<INxGridLayout>& ALayout) = 0;
  virtual void Delete(Integer AIndex) = 0;
  // -1 when absent.
  virtual Integer IndexOf(const String& AName, bool AGlobal) = 0;
  virtual void UnsetDefault() = 0;
  // Null is a valid answer, given by the null list, so test it before use.
  virtual TIntfPtr<INxGridLayout> GetDefaultLayout() = 0;
  virtual void Clear() = 0;
};

// Where layouts are kept.
class INxGridLayoutsStorage : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{1A0CA7F9-B285-43AA-B8C7-68B3EA7F1712}");
  // Must come before the other calls: Save, Delete and Load take no keys, so the context, site and
  // grid they concern are the ones given here.
  virtual void Prepare(const TIntfPtr<INxContext>& AContext, const TGUID& ASiteCLSID, const TGUID& AGridID) = 0;
  // The same keys narrowed to one user, named by the ID.
  virtual void Prepare(const TIntfPtr<INxContext>& AContext, const TGUID& ASiteCLSID, const TGUID& AGridID,
                       const String& AUserID) = 0;
  virtual void Save(const TIntfPtr<INxGridLayout>& ALayout) = 0;
  virtual void Delete(const TIntfPtr<INxGridLayout>& ALayout) = 0;
  virtual void SaveDefault(const TIntfPtr<INxGridLayout>& ALayout) = 0;
  // Takes no layout, unlike Delete: the prepared keys alone have to identify the default.
  virtual void DeleteDefault() = 0;
  // Results arrive in the list passed in, which the caller therefore has to create first.
  // LoadDefault works the same way and also takes a list, not a single layout.
  virtual void Load(const TIntfPtr<INxGridLayouts>& ALayouts) = 0;
  virtual void LoadDefault(const TIntfPtr<INxGridLayouts>& ALayouts) = 0;
};

// The columns manager of one grid.
class INxGridManager : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{DE03856D-670B-4B62-B21C-55557262369C}");
  // The sole method that receives the grid. RefillFromGrid and RecreateFactoryLayout name no grid,
  // so a manager that reads one depends on this call having been made.
  virtual void Init(const TIntfPtr<INxGrid>& AGrid) = 0;
  virtual void EditDialog() = 0;
  virtual bool GetSupportsEdit() = 0;
  virtual TGUID GetGridID() = 0;
  virtual TGUID GetSiteCLSID() = 0;
  virtual void SetSiteCLSID(const TGUID& ACLSID) = 0;
  virtual TIntfPtr<INxGridLayoutsStorage> GetLayoutStorage() = 0;
  virtual TIntfPtr<INxGridLayouts> GetLayouts() = 0;
  virtual TIntfPtr<INxGridLayouts> GetVolatileLayouts() = 0;
  // Data flows from the grid into the layout passed in, not the other way round.
  virtual void RefillFromGrid(const TIntfPtr<INxGridLayout>& ALayout) = 0;
  virtual void RecreateFactoryLayout() = 0;
  virtual TIntfPtr<INxGridLayout> GetFactoryLayout() = 0;
  virtual TIntfPtr<INxGridLayout> GetCloseLayout() = 0;
  virtual TIntfPtr<INxGridLayout> GetUnsavedColumnsLayout() = 0;
  virtual TIntfPtr<INxGridLayout> GetActiveLayout() = 0;
  virtual TIntfPtr<INxGridLayout> GetProcessingLayout() = 0;
  // The parameters are a raw pointer and the name selects the entry, so loading finds what
  // SaveAgendaFinalLayout stored if both use the same name.
  virtual void LoadAgendaInitialLayout(const String& AParamName, TNxParameters* AParams) = 0;
  virtual void SaveAgendaFinalLayout(const String& AParamName, TNxParameters* AParams) = 0;
  virtual void ColumnsChanged() = 0;
  virtual void Reset() = 0;
  // Tells the null manager from a real one without a cast, for callers to whom an ignored command
  // would matter.
  virtual bool IsDummy() = 0;
  // A plain flag, not a counter: nested users should read the old value first and put it back. The
  // const concerns the parameter alone and is not part of the signature, so an override may leave
  // it out.
  virtual void SetDisableActiveLayoutChange(const bool AValue) = 0;
  virtual bool GetDisableActiveLayoutChange() = 0;
  virtual TIntfPtr<INxGridColumn> GetColumn(Integer AIndex) = 0;
  virtual Integer GetColumnCount() = 0;
  virtual void DeleteColumn(Integer AIndex) = 0;
  // Looks for the text a column answers from GetIdentificator, not for its field name or title.
  virtual Integer IndexOfColumn(const String& AIdentificator) = 0;
};

// The null columns manager.
class TNxDummyGridColumnsManager : public TInterfaced<TInterfacedObject, INxDisposable, INxGridManager> {
 public:
  // A layout list that holds nothing; New makes a fresh null layout each time.
  class TNxDummyGridLayouts : public TInterfaced<TInterfacedObject, INxGridLayouts> {
   public:
    Integer GetCount() override { return 0; }
    // Null for every index, matching the count of 0. A loop bounded by GetCount never gets here,
    // but a direct call must test the result.
    TIntfPtr<INxGridLayout> GetItem(Integer) override { return nullptr; }
    TIntfPtr<INxGridLayout> New() override;
    // The layout is dropped and -1 says that it has no place in the list, so IndexOf for its name
    // still answers -1 afterwards.
    Integer Add(const TIntfPtr<INxGridLayout>&) override { return -1; }
    void Delete(Integer) override {}
    Integer IndexOf(const String&, bool) override { return -1; }
    void UnsetDefault() override {}
    TIntfPtr<INxGridLayout> GetDefaultLayout() override { return nullptr; }
    void Clear() override {}
  };
  // A layout without name, items or effect.
  class TNxDummyGridLayout : public TInterfaced<TInterfacedObject, INxGridLayout> {
   public:
    String GetName() override { return String(); }
    // Setters leave no trace: after SetName("A") GetName is still empty. Code that reads a setting
    // back must not rely on having just written it.
    void SetName(const String&) override {}
    bool GetGlobal() override { return false; }
    void SetGlobal(bool) override {}
    Integer GetCount() override { return 0; }
    TIntfPtr<INxGridLayoutItem> GetItem(Integer) override { return nullptr; }
    bool GetIsDefault() override { return false; }
    void SetIsDefault(bool) override {}
    String GetTag() override { return String(); }
    void SetTag(const String&) override {}
    // Null, unlike New of the null list, so the result must be tested before it is used.
    TIntfPtr<INxGridLayoutItem> New() override { return nullptr; }
    Integer Add(const TIntfPtr<INxGridLayoutItem>&) override { return -1; }
    void Delete(Integer) override {}
    void Clear() override {}
    void Assign(const TIntfPtr<INxGridLayout>&) override {}
    void AssignColumns(const TIntfPtr<INxGridLayout>&) override {}
    void Use() override {}
    void LoadFromPackedColumns(const String&) override {}
    String SaveToPackedColumns() override { return String(); }
    Integer IndexOf(const String&) override { return -1; }
  };

  // Releases nothing: lists and layouts already made stay in their fields until the manager itself
  // is destroyed, and the getters go on answering.
  void Dispose() override {}

  void Init(const TIntfPtr<INxGrid>&) override {}
  void EditDialog() override {}
  bool GetSupportsEdit() override { return false; }
  // The null GUID.
  TGUID GetGridID() override { return TGUID{}; }
  TGUID GetSiteCLSID() override { return TGUID{}; }
  void SetSiteCLSID(const TGUID&) override {}
  // No storage exists, so callers must test for null before they call Prepare on it.
  TIntfPtr<INxGridLayoutsStorage> GetLayoutStorage() override { return nullptr; }
  TIntfPtr<INxGridLayouts> GetLayouts() override;
  TIntfPtr<INxGridLayouts> GetVolatileLayouts() override;
  void RefillFromGrid(const TIntfPtr<INxGridLayout>&) override {}
  // A factory layout already handed out stays as it is, and GetFactoryLayout keeps answering that
  // same object.
  void RecreateFactoryLayout() override {}
  TIntfPtr<INxGridLayout> GetFactoryLayout() override;
  TIntfPtr<INxGridLayout> GetCloseLayout() override;
  TIntfPtr<INxGridLayout> GetUnsavedColumnsLayout() override;
  // Null here and for the processing layout, whereas the factory, close and unsaved-columns
  // layouts are objects. Code that handles them alike must still test these two.
  TIntfPtr<INxGridLayout> GetActiveLayout() override { return nullptr; }
  TIntfPtr<INxGridLayout> GetProcessingLayout() override { return nullptr; }
  void LoadAgendaInitialLayout(const String&, TNxParameters*) override {}
  void SaveAgendaFinalLayout(const String&, TNxParameters*) override {}
  void ColumnsChanged() override {}
  void Reset() override {}
  bool IsDummy() override { return true; }
  void SetDisableActiveLayoutChange(const bool) override {}
  // Stays false even after SetDisableActiveLayoutChange(true), so saving the old value and
  // restoring it works without effect.
  bool GetDisableActiveLayoutChange() override { return false; }
  TIntfPtr<INxGridColumn> GetColumn(Integer) override { return nullptr; }
  Integer GetColumnCount() override { return 0; }
  void DeleteColumn(Integer) override {}
  Integer IndexOfColumn(const String&) override { return -1; }

 private:
  // Takes the field by reference because it stores the new layout there. Given a local variable
  // instead, it would make a new layout at each call.
  TIntfPtr<INxGridLayout> LayoutOnce(TIntfPtr<INxGridLayout>& AField);

  // This and the fields below start null, are filled on first request and are not reset
  // afterwards, so repeated calls of one getter answer the same object. This one is also filled by
  // the first request for any of the three layouts.
  TIntfPtr<INxGridLayouts> fLayouts;
  TIntfPtr<INxGridLayouts> fVolatileLayouts;
  TIntfPtr<INxGridLayout> fFactoryLayout;
  TIntfPtr<INxGridLayout> fCloseLayout;
  TIntfPtr<INxGridLayout> fUnsavedColumnsLayout;
};

}  // namespace nx_nvcl
