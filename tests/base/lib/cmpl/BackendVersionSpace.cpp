/*
 * Wraps a version server with a SQLite session behind the TBackendVersionSpace interface, so
 * callers reach its object space and run SQL on its database without including the backend
 * headers.
 */
#include "tests/base/lib/cmpl/BackendVersionSpace.h"

#include "tests/base/lib/Core/BackendPersistenceTestSupport.h"

namespace {

class TServer : public TBackendVersionSpace {
 public:
  TServer(const TGUID& AClass, const String& ATable) : fServer(nx_backend_test::TSQLSessionKind::SQLite, AClass, ATable) {}
  TIntfPtr<nx_test::TTestObjectSpace> Space() override {
    return TIntfPtr<nx_test::TTestObjectSpace>(fServer.Space.get());
  }
  void Exec(const String& ASQL) override { fServer.Session->Exec(ASQL); }

 private:
  // Held by value, so the server ends together with the object the factory returned.
  nx_backend_test::TVersionServer fServer;
};

}  // namespace

std::unique_ptr<TBackendVersionSpace> NewBackendVersionSpace(const TGUID& AClass, const String& ATable) {
  return std::make_unique<TServer>(AClass, ATable);
}
