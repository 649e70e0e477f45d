// Reference-counted object references in variants ("ARC variants"): a variant of the
// type TARCDataVariantType carries an object for scripts. Copying the variant adds a
// reference, clearing or overwriting it drops one, and when the last one goes the
// object is freed through the free procedure chosen when the reference was made.
//
// Hazards covered: an object owned by another component is never freed by the
// counting (a guard component watches it and disposes of the record when the owner
// frees it); an object freed by someone else while references remain is detected by
// the guard, and every later use of such a reference raises
// EVariantARCUseAfterInstanceRelease naming the object, the script type and the script
// call stack at creation; reference-counted interface objects are left to their own
// count. Every free, guard event and refusal is written to the log "ARCScripting"
// through the log procedure the logging unit installs (SetARCLogProc); the script's
// call stack and type come from the procedure the scripting context installs
// (SetARCScriptingInfoSource).
//
// Objects given to scripts as bare addresses (64-bit integers) are known here too:
// whoever hands one out names it (HandOut), and ObjectOfValue, the one road from a
// script value to an object, follows a number only when it is such an address and the
// object was not freed since (a component is watched; other objects stay known until
// withdrawn). Any other number raises EInvalidCast, so a number a script makes up is
// never taken for an object. Whatever keeps such an address (the script engine's event
// members) hears when it stops standing for its object (AddWithdrawObserver). The table
// is process-wide behind one lock.
//
// Counts are plain integers: an ARC variant and its copies belong to one thread at a
// time.
#pragma once

#include "nx/zud/text/iZUDTypeCast.h"
#include "platform/classes/Classes.h"

#include <memory>
#include <functional>
#include <vector>

NX_DECLARE_EXCEPTION(EVariantARC, Exception);
NX_DECLARE_EXCEPTION(EVariantARCUnsupportedCastTo, EVariantARC);
NX_DECLARE_EXCEPTION(EVariantARCInvalidUse, EVariantARC);
NX_DECLARE_EXCEPTION(EVariantARCUseAfterScriptingFreeCall, EVariantARCInvalidUse);
NX_DECLARE_EXCEPTION(EVariantARCUseAfterInstanceRelease, EVariantARCInvalidUse);

// The levels at which the references write to the log "ARCScripting".
enum class TARCLogLevel : uint8_t { llSeriousText, llText, llDebug };
// Writes the text to the log when the log admits the level; AGetText runs only then.
using TARCLogProc = void (*)(TARCLogLevel ALevel, const std::function<String()>& AGetText);
// The calling thread's script call-stack text and last script type.
using TARCScriptingInfoSource = void (*)(String& ACallstack, String& AType);
// The native call stack to record with a new reference; empty when not asked for.
using TARCNativeCallstackSource = String (*)();

// Each setter returns the procedure it replaces.
TARCLogProc SetARCLogProc(TARCLogProc AProc);
TARCScriptingInfoSource SetARCScriptingInfoSource(TARCScriptingInfoSource ASource);
TARCNativeCallstackSource SetARCNativeCallstackSource(TARCNativeCallstackSource ASource);
// Writes through the installed log procedure (nothing when none is installed).
void ARCLog(TARCLogLevel ALevel, const std::function<String()>& AGetText);

using TARCObserverNotify = std::function<void(TObject*)>;

class TARCObserver;

// The observers of one object's freeing, in attachment order.
class TARCObservers : public TObject {
 public:
  TARCObservers() = default;
  // Detaches and frees the observers still attached.
  ~TARCObservers() override;
  // A new observer attached here; the caller owns it (freeing it detaches it).
  TARCObserver* New(const TARCObserverNotify& AOnNotify);
  void Attach(TARCObserver* AObserver);
  void Detach(TARCObserver* AObserver);
  // Calls every observer in order; an error of one is swallowed and the next still runs.
  void Notify(TObject* AInstance);
  Integer Count() const { return static_cast<Integer>(fObservers.size()); }

 private:
  std::vector<TARCObserver*> fObservers;
};

class TARCObserver : public TObject {
 public:
  TARCObserver(TARCObservers* AOwner, const TARCObserverNotify& AOnNotify);
  ~TARCObserver() override;
  TARCObservers* Owner() const { return fOwner; }

 private:
  friend class TARCObservers;
  TARCObservers* fOwner;
  TARCObserverNotify fOnNotify;
};

struct TARCInfo;
using PARCInfo = TARCInfo*;

// Watches a component that an ARC variant carries: hears when it is freed by
// anyone, and tells whether something else frees it (an owner, or a parent control).
class TARCGuardComponent : public TComponent {
 public:
  TARCGuardComponent(TComponent* AGuardedComponent, PARCInfo ARCInfo);
  ~TARCGuardComponent() override;
  bool IsOwned() const;
  TComponent* GuardedComponent() const { return fGuardedComponent; }
  // "instance %0:x of type %1:s", or "nil".
  static String Description(const TObject* AComponent);
  static String Description(const TObject* AComponent, const String& AClassName);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend struct TARCInfo;
  String Describe(TComponent* AComponent) const;
  PARCInfo fARCInfo;
  TComponent* fGuardedComponent;
  String fGuardedClassName;
};

// The shared record behind every copy of one carried object.
struct TARCInfo {
  TARCFreeProc fARCFreeProc;
  String fClassName;
  std::unique_ptr<TARCObservers> fFreeObservers;
  bool fExpropriated = false;
  bool fInstanceIsReleased = false;
  bool fScriptingFreeCalled = false;
  int32_t fRefCounter = 1;
  TARCGuardComponent* fARCGuard = nullptr;
  NativeInt fInstance = 0;
  PARCInfo fGroupInfo = nullptr;
  String fScriptingCallstack;
  String fScriptingType;
  String fCallstack;

  static PARCInfo New(TObject* AInstance, const TARCFreeProc& AFreeProc);
  TObject* Instance() const { return reinterpret_cast<TObject*>(fInstance); }
  // The info and every info up its group chain gain (lose) one reference.
  void IncRefCounter();
  void DecRefCounter();
  // The count of the group's root.
  int32_t EffectiveRefCount() const;
  void Drop();
  void DropInfo();
  void Expropriate() { fExpropriated = true; }
  void MarkAsReleased() { fInstanceIsReleased = true; }
  void MarkAsFreeByScripting() { fScriptingFreeCalled = true; }
  void NotifyFree(TObject* AInstance);
  void ReleasedByARCGuard(TComponent* AComponent);
  String DebugInfo() const;
  String ScriptingInfo() const;

 private:
  void FreeInstance();
};

class TARCDataVariantType : public TCustomVariantType {
 public:
  static constexpr TVarType kVarType = 0x0110;
  static TARCDataVariantType& Instance();
  void Copy(TVarData& dest, const TVarData& source) override;
  void Clear(TVarData& v) override;
  // Only to Int64: the object's address (after CheckUse).
  void CastTo(TVarData& dest, const TVarData& source, TVarType AVarType) override;
  // = and <> of two references, or of a reference and a Byte value.
  bool CompareOp(const TVarData& ALeft, const TVarData& ARight, TVarOp AOp) override;

 private:
  TARCDataVariantType() : TCustomVariantType(kVarType) {}
};

class TARCData {
 public:
  TARCData() = delete;
  // A variant that carries the object with the default free procedure: an interface
  // object whose interface references are still counted is left alone; any other
  // object is freed.
  static Variant New(TObject* obj);
  // The same with the given free procedure. A nil object is allowed.
  static Variant New(TObject* obj, const TARCFreeProc& freeProc);
  // The object a variant of this type carries (nil for any other variant), once CheckUse
  // let the reference pass.
  static TObject* ObjectOf(const Variant& v);
  // The one road from a script value to an object: an object reference gives its object
  // (ObjectOf: a released one raises); any other value is read as a 64-bit integer
  // (Null raises the variant conversion error), 0 is nil, and any other number must be
  // the address of an object handed out to scripts and not freed since (HandOut), else
  // EInvalidCast "Invalid class typecast": a number a script made up is never followed.
  static TObject* ObjectOfValue(const Variant& V);
  // The engine or the host gives the object to scripts by its bare address (a 64-bit
  // integer): from now on that address stands for the object. A component is forgotten
  // by itself when it is freed; any other object when Withdraw names it (or never).
  static void HandOut(TObject* AObject);
  static void Withdraw(TObject* AObject);
  // A new observer of the object's withdrawal (Withdraw, or the freeing of a handed-out
  // component), which hears of it once; nil when the object is not handed out. Observers
  // still attached then are freed after they are told; the caller may free one before to
  // detach it.
  static TARCObserver* AddWithdrawObserver(const TObject* AObject, const TARCObserverNotify& AOnNotify);
  // Whether the address is that of an object handed out and not freed or withdrawn since.
  static bool IsHandedOut(const void* AAddress);
  static bool IsARCData(const Variant& v) { return v.VarType() == TARCDataVariantType::kVarType; }
  // The record of an ARC variant (nil for any other variant).
  static PARCInfo InfoOf(const Variant& v);
  static void Expropriate(const Variant& V);
  static int32_t RefCount(const Variant& V);
  // A new observer of the object's freeing; the caller may free it to detach it.
  static TARCObserver* AddFreeObserver(const Variant& V, const TARCObserverNotify& AOnNotify);
  static TVarType VarType() { return TARCDataVariantType::kVarType; }
  // Raises EVariantARCUseAfterInstanceRelease when the object was freed by someone else.
  static void CheckUse(const Variant& V);
};
