/*
 * Checks that TOwnedPtr ends an object through the full TObject sequence, BeforeDestruction and
 * then the destructor, exactly once. TJournaled writes its steps into a vector owned by the test,
 * which compares them after the owner has gone.
 */
#include "platform/runtime/OwnedPtr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records the steps of its life in a journal.
class TJournaled : public TObject {
 public:
  // Keeps a reference to the journal, which must outlive the object because the destructor still
  // writes to it.
  TJournaled(std::vector<std::string>& aJournal, std::string aName) : fJournal(aJournal), fName(std::move(aName)) {}
  ~TJournaled() override { fJournal.push_back("destroy " + fName); }
  void AfterConstruction() override { fJournal.push_back("after construction " + fName); }
  void BeforeDestruction() override { fJournal.push_back("before destruction " + fName); }

 private:
  std::vector<std::string>& fJournal;
  std::string fName;
};

TEST(OwnedPtr, FreesThroughTObjectFree) {
  struct Case {
    const char* name;
    void (*act)(TOwnedPtr<TJournaled>&);
  };
  // All three ways must leave the same journal. After reset or a move, p is empty, and the end of
  // its scope must not add a second destruction.
  const Case cases[] = {
      {"end of scope", [](TOwnedPtr<TJournaled>&) {}},
      {"reset", [](TOwnedPtr<TJournaled>& p) { p.reset(); }},
      {"moved to another owner", [](TOwnedPtr<TJournaled>& p) { TOwnedPtr<TJournaled> other = std::move(p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> journal;
    {
      TOwnedPtr<TJournaled> p = NxCreateOwned<TJournaled>(journal, "a");
      c.act(p);
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"after construction a", "before destruction a", "destroy a"}));
  }
}

TEST(OwnedPtr, OwnsThroughABaseAndTakesNil) {
  std::vector<std::string> journal;
  {
    // The owner knows only TObject, yet the entries of TJournaled must appear, so destruction has
    // to go through virtual calls. The empty owner beside it adds no entry.
    TOwnedPtr<TObject> base(NxCreate<TJournaled>(journal, "b"));
    TOwnedPtr<TObject> empty;
    EXPECT_EQ(empty.get(), nullptr);
  }
  EXPECT_EQ(journal, (std::vector<std::string>{"after construction b", "before destruction b", "destroy b"}));
  TObjectFree()(nullptr);  // nil is ignored
}

}  // namespace
