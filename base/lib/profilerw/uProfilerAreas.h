// The profiler's 28 areas: how the calls of each area are shown (captions decoded from
// the recorded class and method texts, the colour of its rows) and what the method
// detail panel shows for a selected entry. The detail panels are models here (text,
// grid cells, visibility); the window layer draws them.
//
// Recorded method texts that the areas decode:
//   PA   "<method>?<O|C><action number><data>"
//   SRV  the same, or any text without the action part
//   TCP  "<name1>?<name2>?<command kind>?<message bytes in hexadecimal>"
//   SCR  "<script>?<routine>?<kind number>"
// Class texts are packed class ids where the areas look up descriptors.
#pragma once

#include "base/lib/repos/uRepObj.h"
#include "nx/profilere/iProfilerIntf.h"
#include "nx/zud/regex/iRegex.h"

#include <memory>
#include <vector>

// ---------------------------------------------------------------------------
// Data decoders

class INxProfilerDataDecoder : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{8E3B6C52-1D7A-4B0E-9F21-6A4C0D5E7B93}");
  // True when the pattern matches AValue (first match from the start); the parts of
  // that match are read afterwards.
  virtual bool Decode(const String& AValue) = 0;
};

// The PA and SRV decoders.
class INxMethodDecoder : public virtual INxProfilerDataDecoder {
 public:
  NX_INTERFACE_GUID("{2CE52975-B9F3-4E64-A835-959C43D85B7C}");
  virtual String GetMethodName() = 0;
  virtual bool IsObjectAction() = 0;
  // -1 when the number is not one.
  virtual Integer GetActionIndex() = 0;
  virtual String GetData() = 0;
};

class INxTCPMethodDecoder : public virtual INxProfilerDataDecoder {
 public:
  NX_INTERFACE_GUID("{E80FF8BF-57CF-451B-918D-D1191A9FAA05}");
  virtual String GetMethodName() = 0;
  virtual Integer GetCommandIndex() = 0;
  virtual String GetCommandName() = 0;
  virtual String GetData() = 0;
};

class TNxCustomDataDecoder : public TInterfaced<TInterfacedObject, INxProfilerDataDecoder> {
 public:
  ~TNxCustomDataDecoder() override;
  bool Decode(const String& AValue) override;

 protected:
  // Sets the pattern; called once, right after the expression is made.
  virtual void InitRegEx(TNxRegEx& ARegex) {}
  // Group AIndex of the last match; empty when it did not take part.
  String Sub(Integer AIndex);

 private:
  TNxRegEx& Regex();
  std::unique_ptr<TNxRegEx> fRegex;
};

enum class TNxMethodDecoderKind : Byte { PA, SRV };

class TNxMethodDecoder : public TInterfaced<TNxCustomDataDecoder, INxMethodDecoder> {
 public:
  explicit TNxMethodDecoder(TNxMethodDecoderKind AKind) : fKind(AKind) {}
  bool Decode(const String& AValue) override { return TNxCustomDataDecoder::Decode(AValue); }
  String GetMethodName() override;
  bool IsObjectAction() override { return Sub(2) == u"O"; }
  Integer GetActionIndex() override;
  String GetData() override { return Sub(4); }

  static TIntfPtr<INxMethodDecoder> New(TNxMethodDecoderKind AKind);

 protected:
  void InitRegEx(TNxRegEx& ARegex) override;

 private:
  TNxMethodDecoderKind fKind;
};

class TNxTCPMethodDecoder : public TInterfaced<TNxCustomDataDecoder, INxTCPMethodDecoder> {
 public:
  bool Decode(const String& AValue) override { return TNxCustomDataDecoder::Decode(AValue); }
  String GetMethodName() override { return Sub(1) + u"." + Sub(2); }
  Integer GetCommandIndex() override;
  String GetCommandName() override;
  String GetData() override { return Sub(4); }

  static TIntfPtr<INxTCPMethodDecoder> New();

 protected:
  void InitRegEx(TNxRegEx& ARegex) override;
};

// ---------------------------------------------------------------------------
// Descriptors the areas read

// Where the areas find the business-class and SQL persistence descriptors of a class
// id; the default opens them read-only in the root application context. A text that
// names no stored descriptor (or any failure to open one) gives nil.
class TNxProfilerDescriptorSource {
 public:
  virtual ~TNxProfilerDescriptorSource() = default;
  virtual std::unique_ptr<TNxClassDescriptor, void (*)(TObject*)> OpenClass(const String& APackedId);
  virtual std::unique_ptr<TNxPersistSQLClassDescriptor, void (*)(TObject*)> OpenPersistSQL(const String& APackedId);

  // The source every area uses; a test puts its own in place for its run (nil restores
  // the default). The caller keeps the source alive while it is in place.
  static TNxProfilerDescriptorSource& Current();
  static void SetCurrent(TNxProfilerDescriptorSource* ASource);
};

// ---------------------------------------------------------------------------
// Detail panels

class INxProfilerAreaDetail;

// An area with a detail panel.
class INxProfilerAreaFrame : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{3015C73B-2C28-4F9A-8261-6AE942500DED}");
  // A new detail panel of the area's kind, initialised.
  virtual std::unique_ptr<class TNxProfilerAreaDetail> CreateForm() = 0;
};

// The detail panel of an area: its base shows "No detail avaliable.".
class TNxProfilerAreaDetail {
 public:
  static constexpr const char16_t* cNoDetail = u"No detail avaliable.";

  virtual ~TNxProfilerAreaDetail() = default;
  virtual void InitializeForm() {}
  // EAssertionFailed without an entry.
  void UpdateData(const TIntfPtr<INxMethodStatistics>& AStatistics);
  void ActivateFrameForm() { fActive = true; }
  void DeactivateFrameForm() { fActive = false; }
  bool Active() const { return fActive; }
  // The class name of the panel (the window layer picks its form by it).
  const String& FormClassName() const { return fFormClassName; }
  // The text shown under the panel's own controls.
  String Description() const { return cNoDetail; }
  TIntfPtr<INxProfilerAreaFrame> ProfilerArea() const { return fProfilerArea; }

 protected:
  virtual void DoUpdateData(const TIntfPtr<INxMethodStatistics>& AStatistics) {}

 private:
  friend class TNxProfilerAreaFrame;
  TIntfPtr<INxProfilerAreaFrame> fProfilerArea;
  String fFormClassName;
  bool fActive = false;
};

// PA: the SQL text of the action followed by the parameters of the call, in a code
// editor with a word-wrap switch ("Zalamovanie riadkov").
class TNxProfilerPSAAreaDetail : public TNxProfilerAreaDetail {
 public:
  enum TScrollBars : Byte { ssNone, ssVertical, ssBoth };
  static constexpr const char16_t* cWordWrapCaption = u"Zalamovanie riadkov";

  void InitializeForm() override;
  const String& Text() const { return fText; }
  bool WordWrap() const { return fWordWrap; }
  TScrollBars ScrollBars() const { return fScrollBars; }
  // The check box was clicked into AChecked.
  void SetWordWrap(bool AChecked);
  // The parameter text of the data part: parts split at character 30, each "name=value"
  // shown as name, ":", CR LF, value; parts separated by CR LF, 80 "-" and CR LF.
  static String ParameterText(const String& AData);

 protected:
  void DoUpdateData(const TIntfPtr<INxMethodStatistics>& AStatistics) override;

 private:
  TIntfPtr<INxMethodDecoder> fDecoder;
  String fText;
  bool fWordWrap = false;
  TScrollBars fScrollBars = ssBoth;
};

// SRV: the SQL command of the called method.
class TNxProfilerAppServerAreaDetail : public TNxProfilerAreaDetail {
 public:
  void InitializeForm() override;
  const String& Text() const { return fText; }

 protected:
  void DoUpdateData(const TIntfPtr<INxMethodStatistics>& AStatistics) override;

 private:
  TIntfPtr<INxMethodDecoder> fDecoder;
  String fText;
};

// TCP: the message bytes as a hexadecimal dump, 24 bytes a row: the offset as 8 digits
// and ":", 24 byte cells, and the bytes as characters (a 0 byte as ".").
class TNxProfilerTCPAreaDetail : public TNxProfilerAreaDetail {
 public:
  static constexpr Integer cColCount = 26;
  static constexpr Integer cBytesPerRow = cColCount - 2;

  void InitializeForm() override;
  // The grid panel is shown only when there are bytes.
  bool BottomVisible() const { return fBottomVisible; }
  Integer RowCount() const { return Integer(fCells.size()); }
  const String& Cell(Integer ACol, Integer ARow) const { return fCells[size_t(ARow)][size_t(ACol)]; }

 protected:
  // The conversion error of hexadecimal that is not valid passes on.
  void DoUpdateData(const TIntfPtr<INxMethodStatistics>& AStatistics) override;

 private:
  TIntfPtr<INxTCPMethodDecoder> fDecoder;
  bool fBottomVisible = false;
  std::vector<std::vector<String>> fCells;
};

// ---------------------------------------------------------------------------
// Areas

// An area with a detail panel; the panel kind is chosen by the area.
class TNxProfilerAreaFrame : public TInterfaced<TNxProfilerArea, INxProfilerAreaFrame> {
 public:
  TNxProfilerAreaFrame(const String& AArea, const String& AFullAreaName, Integer ABackground,
                       const String& AFormClassName);
  Integer GetBackgroundColor() override { return fBackground; }
  std::unique_ptr<TNxProfilerAreaDetail> CreateForm() override;

 protected:
  virtual std::unique_ptr<TNxProfilerAreaDetail> NewDetail();

 private:
  Integer fBackground;
  String fFormClassName;
};

// The 28 areas in registration order (code, full name, row colour, detail kind).
std::vector<TIntfPtr<INxProfilerArea>> NewProfilerAreas();

// Creates the 28 areas and registers them with the profiler's controller
// ("Assertion failure" without a profiler extension).
void RegisterProfilerAreas(const TIntfPtr<INxProfilerACe>& AProfilerACe);
