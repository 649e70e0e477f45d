// The interfaces through which the framework reaches the host platform's session
// objects: the session context INxContext, the company and central caches, and
// contextual objects; the records of JSON Web Token data; and two helpers that clone a
// context at company level and get a fresh context from a cache. No class of this
// module implements the context or the caches: objects behind them come from the host.
#pragma once

#include "base/lib/Core/frame/projects/ujwt.h"
#include "nx/zud/runtime/Core.Types.h"
#include "nx/zud/runtime/iAppContext.h"
#include "platform/runtime/Interfaces.h"
#include "platform/classes/Variants.h"

class TStrings;
class TDataSet;
class TNxParameters;
// Of the login unit: the kind of a login (interactive or not).
enum class TNxInteractiveLogin : uint8_t;

class IConnectionItem;
class INxBusinessObject;
class INxSecurityDefinitionManager;
class INxSecurityManager;
class INxScriptingEngine;

// How a transaction isolates its work.
enum TNxTransactionType : Byte {
  taReadCommited = 0,
  taReadCommitedReadonly,
  taRepeatableRead,
  taRepeatableReadReadOnly,
  taSerializable,
  taBackup
};

// Whether a load may use the object space's cache of business objects.
enum TNxSupportsBOCaching : Byte { sbocDisable = 0, sbocEnable };

// The common services of an object space.
class INxObjectSpaceCommonServices : public virtual IInterface {};

// The host's object space (one declaration for the context units and the business
// objects alike): the operations the framework calls.
class INxObjectSpace : public virtual INxObjectSpaceCommonServices {
 public:
  NX_INTERFACE_GUID("{72FC3660-AC39-11D1-950D-0000E8D78F59}");
  // The class's object that answers questions about the class (its keys, its fields).
  virtual TIntfPtr<INxBusinessObject> GetDummyObject(const TGUID& ACLSID) = 0;
  // The object of the class with that object id; nil when there is none. ACallTest
  // asks the class to test the object as it loads.
  virtual TIntfPtr<INxBusinessObject> Load(const TGUID& ACLSID, const String& AOID, bool ACallTest,
                                           TNxSupportsBOCaching ACaching) = 0;
  virtual TIntfPtr<INxApplicationContext> GetAppContext() = 0;
  // A new object of the class (neither new-ed nor prefilled yet).
  virtual TIntfPtr<INxBusinessObject> CreateObject(const TGUID& ACLSID) = 0;
  // The connection the object space works under (Backend.Types).
  virtual TIntfPtr<IConnectionItem> GetConnection() = 0;
  virtual bool GetInTransaction() = 0;
  virtual void StartTransaction(TNxTransactionType ATransactionType) = 0;
  virtual void Commit() = 0;
  virtual void RollBack() = 0;
};
class INxJWTSetting : public virtual IInterface {};

enum TNxContextLevel : uint8_t { clCentral = 0, clCompany = 1 };

struct TJWTExpirationData {
  String fToken;
  int32_t fExpiration = 0;

  TJWTExpirationData() = default;
  TJWTExpirationData(const String& AToken, int32_t AExpiration) : fToken(AToken), fExpiration(AExpiration) {}
};

struct TJWTAccessData {
  TJWTExpirationData fAccess;
  TMaybe<TJWTExpirationData> fRefresh;

  TJWTAccessData() = default;
  // No refresh token.
  TJWTAccessData(const String& AAccess, int32_t AAccessExp)
      : fAccess(AAccess, AAccessExp), fRefresh(Maybe::Nothing<TJWTExpirationData>()) {}
  TJWTAccessData(const String& AAccess, int32_t AAccessExp, const String& ARefresh, int32_t ARefreshExp)
      : fAccess(AAccess, AAccessExp), fRefresh(Maybe::Just(TJWTExpirationData(ARefresh, ARefreshExp))) {}
};

class INxContext;

class INxContextualObject : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{8F799520-C804-11D2-A712-006008A9D450}");
  virtual TIntfPtr<INxContext> GetContext() = 0;
};

// Offered by the owner of the controls of a site form; it has no operations of its own.
class INxSiteForm : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{196D25CE-7F31-420C-AA85-BCC30A3ED60D}");
};

class INxContextualObject2 : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{57E9DA7B-029E-46ED-AC28-CC64A73AC17E}");
  virtual void InitContext(const TIntfPtr<INxContext>& AContext) = 0;
};

class INxCentralCache;
class INxCompanyCache;

class INxContext : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{E192C0A0-BAAF-11D2-A712-006008A9D450}");
  virtual TIntfPtr<INxRunEnvironment> GetRunEnvironment() = 0;
  virtual TGUID GetConnection() = 0;
  virtual String GetConnectionName() = 0;
  virtual TIntfPtr<INxCentralCache> GetCentralCache() = 0;
  virtual TIntfPtr<INxCompanyCache> GetCompanyCache() = 0;
  virtual TIntfPtr<INxObjectSpace> GetObjectSpace() = 0;
  virtual bool IsLogged() = 0;
  virtual TIntfPtr<INxContext> Clone(TNxContextLevel ALevel) = 0;
  virtual TIntfPtr<INxContextualObject> CreateContextualObject(const TGUID& AClassId) = 0;
  virtual void ConnectOn(const TGUID& AConnection, const String& APassphrase) = 0;
  virtual void LogOn(const String& AUsername, const String& APassword, TNxInteractiveLogin AInteractive) = 0;
  virtual TNALVerification LogOnJWT(const String& AJWT) = 0;
  virtual TJWTAccessData NewJWTAccess(const TIntfPtr<INxJWTSetting>& AJWTSetting) = 0;
  virtual bool IsCompatibleWith(const TIntfPtr<INxContext>& AContext) = 0;
  virtual Integer SQLExecute(const String& ASQL, TNxParameters* AInputParams) = 0;
  virtual void SQLSelect(const String& ASQL, TStrings* AResult, TNxParameters* AInputParams) = 0;
  virtual void SQLSelect(const String& ASQL, TDataSet* AResult, TNxParameters* AInputParams) = 0;
  virtual TIntfPtr<INxApplicationContext> GetAppContext() = 0;
};

// The host's caches: the operations the framework calls.
class INxCompanyCache : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{CBCF21A4-E77E-11D1-9911-00E0ED0111A9}");
  virtual TIntfPtr<INxContext> CreateContext() = 0;
  // The object id of the logged user.
  virtual String GetUserID() = 0;
  // The id of the login whose rights are checked.
  virtual String GetLoginID() = 0;
  // The value of a company parameter (Unassigned when the company has none).
  virtual Variant GetParameterValue(const TGUID& AParameterID) = 0;
  // The company's stored properties under ASubKey into AParams (cleared first; empty
  // when nothing is stored), and AParams stored there.
  virtual void LoadPropertiesForCompany(const String& ASubKey, TNxParameters* AParams) = 0;
  virtual void SavePropertiesForCompany(const String& ASubKey, TNxParameters* AParams) = 0;
};

class INxCentralCache : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{CBCF21A7-E77E-11D1-9911-00E0ED0111A9}");
  virtual TIntfPtr<INxContext> CreateContext() = 0;
  virtual TIntfPtr<INxSecurityDefinitionManager> GetSecurityDefinitionManager() = 0;
  virtual TIntfPtr<INxSecurityManager> GetSecurityManager() = 0;
  virtual TIntfPtr<INxScriptingEngine> GetScriptEngine() = 0;
};

// The host's interface on a company-level clone that is told the class of the context
// (its second operation). The host declares it; this is the part the framework calls.
class INxHostCompanyContext : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{AEB23C36-82DF-4504-AF0A-1653F6472276}");
  virtual void SetContextClass(const TGUID& AClassId) = 0;
};

// The class the company-level clone is told.
inline constexpr TGUID kCompanyContextClassId = TGUID::Parse("{C01BD842-03C4-11D3-A0FC-006008ABDC8E}");

// AContext cloned at company level; asserts a context; raises EIntfCastError when the
// clone does not offer the host's company-context interface.
TIntfPtr<INxContext> CloneCompanyContext(const TIntfPtr<INxContext>& AContext);
// A new context from the company cache, else from the central cache; nil when ACache
// (or nil) supports neither. An object that supports both gives a company context.
TIntfPtr<INxContext> CreateContextFromCache(const TIntfPtr<IInterface>& ACache);
