// The detail forms of the profiler's areas, shown in the method detail panel of a
// profiling data view: the base form says "No detail avaliable."; the PA form shows the
// action's SQL text with the call's parameters in a read-only code editor with a word-wrap
// switch, the SRV form the SQL command of the called method, the TCP form the message bytes
// as a hexadecimal dump, 24 bytes a row, in a string grid. What they show comes from the
// area's detail model (base/lib/profilerw/uProfilerAreas); the form is chosen by the
// model's form class name. A form is never shown itself: its panel is docked into the view.
#pragma once

#include "base/lib/profilerw/uProfilerAreas.h"
#include "platform/widgets/kernel/Forms.h"

#include <memory>

namespace nx_nvcl {

class TNCLPanel;
class TNCLLabel;
class TNxSynEdit;
class TNxSynSQLSyn;
class TNxCheckBox;
class TNxStringGrid;

using nx_widgets::TWinControl;

class TNxProfilerAreaForm : public nx_widgets::TForm {
 public:
  // ADetail: the area's detail model, initialised.
  TNxProfilerAreaForm(TComponent* AOwner, std::unique_ptr<TNxProfilerAreaDetail> ADetail);
  ~TNxProfilerAreaForm() override;

  TNCLPanel* pnFrame = nullptr;
  TNCLLabel* lblDescription = nullptr;

  TNxProfilerAreaDetail& Detail() const { return *fDetail; }
  TIntfPtr<INxProfilerAreaFrame> ProfilerArea() const { return fDetail->ProfilerArea(); }

  void ActivateFrameForm();
  void DeactivateFrameForm();
  // The parent of pnFrame; setting it moves pnFrame there and drops the form's own window.
  TWinControl* DockTo() const;
  void SetDockTo(TWinControl* AValue);
  // EAssertionFailed without an entry; the model decodes it, the form shows the result.
  void UpdateData(const TIntfPtr<INxMethodStatistics>& AStatistics);
  // The control the detail label leads to (none in the base form).
  virtual TWinControl* GetFocusControl() { return nullptr; }

 protected:
  // Shows what the model holds after an update.
  virtual void ShowData() {}

 private:
  std::unique_ptr<TNxProfilerAreaDetail> fDetail;
};

// PA: the action's SQL text and the call's parameters.
class TNxProfilerPSAAreaForm : public TNxProfilerAreaForm {
 public:
  TNxProfilerPSAAreaForm(TComponent* AOwner, std::unique_ptr<TNxProfilerAreaDetail> ADetail);
  TNCLPanel* pnBottom = nullptr;
  TNxSynEdit* synText = nullptr;
  TNxSynSQLSyn* synSQL = nullptr;  // the editor's colouring (shared, not owned)
  TNxCheckBox* cbxWordWrap = nullptr;
  TWinControl* GetFocusControl() override;

 protected:
  void ShowData() override;

 private:
  TNxProfilerPSAAreaDetail& Model() const { return static_cast<TNxProfilerPSAAreaDetail&>(Detail()); }
  void WordWrapClick();
};

// SRV: the SQL command of the called method, as plain text.
class TNxProfilerAppServerAreaForm : public TNxProfilerAreaForm {
 public:
  TNxProfilerAppServerAreaForm(TComponent* AOwner, std::unique_ptr<TNxProfilerAreaDetail> ADetail);
  TNxSynEdit* synText = nullptr;
  TWinControl* GetFocusControl() override;

 protected:
  void ShowData() override;
};

// TCP: the message bytes, 24 a row: the offset, the bytes in hexadecimal, the characters.
class TNxProfilerTCPAreaForm : public TNxProfilerAreaForm {
 public:
  TNxProfilerTCPAreaForm(TComponent* AOwner, std::unique_ptr<TNxProfilerAreaDetail> ADetail);
  TNCLPanel* pnBottom = nullptr;
  TNxStringGrid* grdData = nullptr;
  TWinControl* GetFocusControl() override;

 protected:
  void ShowData() override;

 private:
  TNxProfilerTCPAreaDetail& Model() const { return static_cast<TNxProfilerTCPAreaDetail&>(Detail()); }
};

// The detail form of an area, owned by AOwner: the area makes its model (CreateForm), the
// model's form class name picks the form. An area without detail forms fails an assertion
// whose message is the area code.
TNxProfilerAreaForm* NewProfilerAreaForm(TComponent* AOwner, const TIntfPtr<INxProfilerArea>& AArea);

}  // namespace nx_nvcl
