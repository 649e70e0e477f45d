// A test object space whose persistence runs on a backend session over SQLite: the
// version action of the dynamic-SQL class ("SELECT VER FROM {TableName} WHERE ID = :ID")
// as a backend action over the loopback wire, on a table (ID, VER) of the server's
// database, with the class's table named by the root context's repository. Built apart
// from the dataset tests: the backend's headers and the datasets' define the same error
// code, so no file sees both.
#pragma once

#include <memory>

#include "tests/support/TestObjectSpace.h"

class TBackendVersionSpace {
 public:
  virtual ~TBackendVersionSpace() = default;
  // The object space (a new test object space of this kind).
  virtual TIntfPtr<nx_test::TTestObjectSpace> Space() = 0;
  // One statement on the server's database.
  virtual void Exec(const String& ASQL) = 0;
};

// The server with the table ATable (ID, VER) for the class AClass; the root context's
// repository names the table while the result lives.
std::unique_ptr<TBackendVersionSpace> NewBackendVersionSpace(const TGUID& AClass, const String& ATable);
