/*
 * Supplies readable class names and the end of an object's life. The last _Release leads to
 * TObject::Free, which runs the destruction hooks before deleting, so both ways of freeing follow
 * the same steps.
 */
#include "platform/runtime/Interfaces.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/runtime/SysUtils.h"

String TObject::ClassName() const { return ClassNameOf(typeid(*this)); }

String ClassNameOf(const std::type_info& type) {
  const char* mangled = type.name();
  int status = 0;
  // The demangler allocates its result with malloc, hence std::free as deleter.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                   std::free);
  std::string name = (status == 0 && demangled) ? demangled.get() : mangled;
  // Drop namespace qualifiers of the class itself (not those inside template arguments).
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c == '<') ++depth;
    else if (c == '>') --depth;
    else if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':') {
      // The last qualifier outside angle brackets wins: "a::B<c::D>" becomes "B<c::D>".
      start = i + 2;
      ++i;
    }
  }
  return Utf8ToString(name.substr(start));
}

void TObject::Free(TObject* obj) {
  if (!obj) return;
  obj->MarkDestroying();
  // Runs while the object is still whole, so derived overrides are reached.
  obj->BeforeDestruction();
  delete obj;
}

HRESULT TInterfacedObject::QueryInterface(const TGUID& iid, void** obj) {
  if (!obj) return E_NOINTERFACE;
  if (iid == IInterface::IID) {
    _AddRef();
    *obj = static_cast<IInterface*>(this);
    return S_OK;
  }
  *obj = nullptr;
  return E_NOINTERFACE;
}

int32_t TInterfacedObject::_AddRef() { return fRefCount.fetch_add(1, std::memory_order_acq_rel) + 1; }

int32_t TInterfacedObject::_Release() {
  // The new count is kept in a local, because the object may be gone when it is returned.
  int32_t r = fRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (r == 0) TObject::Free(this);
  return r;
}
