// layercheck: fails when a source file of a layer includes a file of a layer it may not
// use. The table comes from the build (nx_write_layer_table in cmake/NxTargets.cmake):
// one line per layer or floor, "<folder> <node> <node it may use>...". A file belongs to
// the node whose folder holds it directly (a subfolder is a node of its own). An
// include names a file by its path from the source root; one that names a file of no
// layer (tests, tools, the driver, the host) is refused as well, and includes of files
// that are not in the tree (system and library headers) are left alone.
//
//   layercheck <source root> <layer table>
//
// Exit code 0 when every include runs downward, 1 when one does not (each is printed
// as "file:line: ..."), 2 on a usage or input error.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TNode {
  std::string Name;
  std::set<std::string> Allowed;
};

// The quoted name of an include line, or empty.
std::string QuotedInclude(const std::string& ALine) {
  size_t i = ALine.find_first_not_of(" \t");
  if (i == std::string::npos || ALine[i] != '#') return {};
  i = ALine.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || ALine.compare(i, 7, "include") != 0) return {};
  i = ALine.find_first_not_of(" \t", i + 7);
  if (i == std::string::npos || ALine[i] != '"') return {};
  size_t end = ALine.find('"', i + 1);
  if (end == std::string::npos) return {};
  return ALine.substr(i + 1, end - i - 1);
}

bool IsSource(const fs::path& APath) {
  const std::string ext = APath.extension().string();
  return ext == ".h" || ext == ".cpp" || ext == ".c" || ext == ".hpp";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: layercheck <source root> <layer table>\n";
    return 2;
  }
  const fs::path root = argv[1];
  std::ifstream table(argv[2]);
  if (!table) {
    std::cerr << "layercheck: cannot read the layer table " << argv[2] << "\n";
    return 2;
  }
  std::map<std::string, TNode> byFolder;
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream words(line);
    std::string folder;
    TNode node;
    if (!(words >> folder >> node.Name)) continue;
    for (std::string w; words >> w;) node.Allowed.insert(w);
    byFolder[folder] = std::move(node);
  }
  if (byFolder.empty()) {
    std::cerr << "layercheck: the layer table " << argv[2] << " lists no layer\n";
    return 2;
  }

  int faults = 0;
  size_t files = 0;
  for (const auto& [folder, node] : byFolder) {
    const fs::path dir = root / folder;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) continue;
    std::vector<fs::path> sources;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.is_regular_file() && IsSource(entry.path())) sources.push_back(entry.path());
    std::sort(sources.begin(), sources.end());
    for (const fs::path& source : sources) {
      ++files;
      std::ifstream in(source);
      const std::string shown = folder + "/" + source.filename().string();
      int lineNo = 0;
      while (std::getline(in, line)) {
        ++lineNo;
        const std::string name = QuotedInclude(line);
        if (name.empty()) continue;
        // A name without a folder is a file beside the includer.
        if (name.find('/') == std::string::npos) continue;
        if (!fs::exists(root / name, ec)) continue;
        const std::string target = fs::path(name).parent_path().generic_string();
        if (target == folder) continue;
        auto it = byFolder.find(target);
        if (it == byFolder.end()) {
          std::cout << shown << ":" << lineNo << ": " << node.Name << " includes " << name
                    << ", which belongs to no layer\n";
          ++faults;
        } else if (it->second.Name != node.Name && !node.Allowed.count(it->second.Name)) {
          std::cout << shown << ":" << lineNo << ": " << node.Name << " includes " << name << " of "
                    << it->second.Name << ", which is not below it\n";
          ++faults;
        }
      }
    }
  }
  if (faults) {
    std::cout << faults << " include(s) run up or out of the layers\n";
    return 1;
  }
  std::cout << "layercheck: " << files << " files of " << byFolder.size() << " layers and floors, every include runs downward\n";
  return 0;
}
