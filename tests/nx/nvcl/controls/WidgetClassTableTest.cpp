// The table of the classes worlds of widgets are built of (tests/nx/nvcl/WidgetClassTable):
// every published class of the framework is in it, so a new control cannot be left out of
// the widget-lifetime fuzz target and the property sweeps, and each factory makes its class.
#include "tests/nx/nvcl/WidgetClassTable.h"

#include "platform/classes/TypInfo.h"
#include "tests/nx/nvcl/NvclTestSupport.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace nvcl_test {
namespace {

using widget_world::TWorldClass;

// The class names the framework's sources publish (NxPublishClass<...>(u"Name")) in the
// widget side of the tree: the platform and nx. Comments are left out.
std::set<std::string> ClassesPublishedInTheSources() {
  std::set<std::string> names;
  const std::regex publish(R"(NxPublishClass<[^>]*>\(\s*u"([A-Za-z0-9_]+)\")");
  for (const char* folder : {"platform", "nx"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(NX_SOURCE_DIR) / folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      std::ifstream in(entry.path());
      std::string code, line;
      while (std::getline(in, line)) {
        const size_t comment = line.find("//");
        code += (comment == std::string::npos ? line : line.substr(0, comment)) + "\n";
      }
      for (std::sregex_iterator it(code.begin(), code.end(), publish), end; it != end; ++it) names.insert((*it)[1]);
    }
  }
  return names;
}

bool Listed(const std::vector<const char16_t*>& AList, const String& AName) {
  for (const char16_t* n : AList)
    if (AName == n) return true;
  return false;
}

class WidgetClassTableTest : public NvclTest {};

TEST_F(WidgetClassTableTest, HoldsEveryPublishedClassAndMakesEachClassItNames) {
  const std::set<std::string> published = ClassesPublishedInTheSources();
  EXPECT_GT(published.size(), 50u) << "the sources' registrations were not found under " << NX_SOURCE_DIR;
  // Every factory: an object of the very class it names. The registrations that describe
  // the objects, with their ancestors, are what the table covers.
  widget_world::RegisterWorldClasses();
  std::set<String> described;
  for (const TWorldClass& c : widget_world::WorldClasses()) {
    SCOPED_TRACE(Narrow(c.Name));
    if (c.CreateImageList) {
      std::unique_ptr<nx_graphics::TImageList> images(c.CreateImageList());
      const nx_graphics::TImageList& list = *images;
      EXPECT_EQ(ClassNameOf(typeid(list)), c.Name);
      continue;
    }
    TComponent* made = c.Create(nullptr);
    EXPECT_EQ(made->ClassName(), c.Name);
    for (const TPublishedClass* p = PublishedClassOf(made); p; p = p->Parent()) described.insert(p->ClassName());
    // A published class is described by its own registration.
    if (published.count(Narrow(c.Name))) {
      const TPublishedClass* own = PublishedClassOf(made);
      EXPECT_TRUE(own && own->ClassName() == c.Name) << (own ? Narrow(own->ClassName()) : "none");
    }
    TObject::Free(made);
  }
  // Each class the sources publish: in the table, or a base the table's classes descend
  // from, or no component at all.
  for (const std::string& name8 : published) {
    const String name = Utf8ToString(name8);
    const bool inTable = widget_world::FindWorldClass(name) != nullptr;
    const bool base = Listed(widget_world::PublishedBaseClasses(), name);
    const bool noComponent = Listed(widget_world::PublishedNonComponentClasses(), name);
    EXPECT_TRUE(inTable || base || noComponent)
        << name8 << " is published but missing from the widget class table (tests/nx/nvcl/WidgetClassTable.cpp)";
    if (inTable || base) EXPECT_TRUE(described.count(name)) << name8 << " describes none of the table's objects";
  }
  // The registry holds nothing of the framework's that the sources do not name.
  for (const TPublishedClass* p : PublishedClasses())
    if (described.count(p->ClassName())) EXPECT_TRUE(published.count(Narrow(p->ClassName()))) << Narrow(p->ClassName());
}

}  // namespace
}  // namespace nvcl_test
