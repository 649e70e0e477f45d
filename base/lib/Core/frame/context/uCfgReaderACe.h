// Configuration sections: the reader of one section of an INI file (INxSectionReader,
// obtained from the unit's service container under its GUID key, so another reader can
// be put in its place) and TNxConfigSectionACe, the base of the settings services. A
// settings service keeps its values in fields; each getter takes the service's lock,
// loads the sections on first use (defaults first, then the file) and copies the field.
#pragma once

#include "base/lib/Core/frame/context/iSimpleIOC.h"
#include "base/lib/Core/frame/context/uAppContextExt.h"
#include "platform/classes/Classes.h"
#include "platform/files/IniFiles.h"

#include <memory>

class INxSectionReader : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{662A3101-E875-4BEC-B36E-1033ED7BA077}");
  virtual String ReadString(const String& AName, const String& ADefault) = 0;
  virtual Integer ReadInteger(const String& AName, Integer ADefault) = 0;
  virtual Integer ReadInteger(const String& AName, Integer AMin, Integer AMax, Integer ADefault) = 0;
  virtual bool ReadBool(const String& AName, bool ADefault) = 0;
  virtual void ReadSection(TStrings* AValues) = 0;
  virtual String GetSection() = 0;
};

class INxSectionReaderInternals : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{5D750985-192C-4E1E-95BA-32C021EF97F6}");
  virtual void Open(const String& AFileName, const String& ASection) = 0;
  virtual void Close() = 0;
  virtual bool Exists(const String& AFileName) = 0;
};

class INxCfgSectionACe : public virtual INxApplicationContextExtension {
 public:
  NX_INTERFACE_GUID("{C00999F2-5CEA-4AAB-8649-DE643E9346A4}");
  virtual void Reload() = 0;
  virtual void Reload(const String& AConfigFileName) = 0;
  virtual void LogConfiguration() = 0;
};

class INxCfgSectionLog : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{BCCBC6C9-0753-4DC3-8617-F68F8B4E771E}");
  virtual void LogValue(const String& AName, const String& AValue) = 0;
  virtual void LogValue(const String& AName, Integer AValue) = 0;
  virtual void LogValue(const String& AName, bool AValue) = 0;
};

NX_DECLARE_EXCEPTION(ECfgReaderACe, Exception);

// The INI reader of one section.
class TNxSettingsReader : public TInterfaced<TInterfacedObject, INxSectionReader, INxSectionReaderInternals> {
 public:
  String ReadString(const String& AName, const String& ADefault) override;
  Integer ReadInteger(const String& AName, Integer ADefault) override;
  Integer ReadInteger(const String& AName, Integer AMin, Integer AMax, Integer ADefault) override;
  bool ReadBool(const String& AName, bool ADefault) override;
  void ReadSection(TStrings* AValues) override;
  String GetSection() override { return fSection; }
  void Open(const String& AFileName, const String& ASection) override;
  void Close() override { fIniFile.reset(); }
  bool Exists(const String& AFileName) override;

 private:
  String fSection;
  std::unique_ptr<TMemIniFile> fIniFile;
};

// The key of the reader in the unit's container.
extern const char16_t* const kNxSettingsReaderKey;
// The unit's container (nil outside the unit's lifetime).
TIntfPtr<INxSimpleIOC> CfgReaderIOC();
void CfgReaderACeUnitInitialization();
void CfgReaderACeUnitFinalization();

class TNxConfigSectionACe : public TInterfaced<TNxACeWithLogSupport, INxCfgSectionACe, INxCfgSectionLog> {
 public:
  TNxConfigSectionACe() = default;
  ~TNxConfigSectionACe() override;
  // Sets the defaults (the most-derived DoSetDefaults runs here).
  void AfterConstruction() override;

  void Lock() override { TNxACeWithLogSupport::Lock(); }
  void Unlock() override { TNxACeWithLogSupport::Unlock(); }
  void Reload() override;
  void Reload(const String& AConfigFileName) override;
  void LogConfiguration() override;
  void LogValue(const String& AName, const String& AValue) override;
  void LogValue(const String& AName, Integer AValue) override;
  void LogValue(const String& AName, bool AValue) override;

  // The file read: the one given to Reload, else the default.
  String ConfigFileName();

 protected:
  void DoInit() override;
  void DoFinalize() override;
  virtual void DoReadSection(INxSectionReader* AReader) { (void)AReader; }
  virtual void DoSetDefaults() {}
  virtual void DoLogConfiguration(INxCfgSectionLog* ALog) { (void)ALog; }
  virtual String GetDefaultConfigFileName() = 0;
  virtual void DoFillConfigSections(TStrings* ASections) = 0;

  // Called by every getter under the lock.
  void EnsureLoaded();
  void SetDefaultValues();
  void ReadConfiguration();

  // A bounded integer key: a value outside AMin..AMax becomes the nearer bound, with a
  // warning in the log.
  Integer ReadBoundedInteger(INxSectionReader* AReader, const String& AName, Integer AMin, Integer AMax,
                             Integer ADefault);
  // Logs that the value read for AName of ASection was replaced by AUsed.
  void WarnOutOfRange(const String& ASection, const String& AName, const String& ARead, const String& AUsed);

  // Copies a field under the lock after loading.
  template <class T>
  T Get(const T& AField) {
    TNxACeLockGuard g(this);
    EnsureLoaded();
    return AField;
  }

 private:
  bool fLoaded = false;
  std::unique_ptr<TStringList> fConfigSections;
  String fConfigFileName;
};
