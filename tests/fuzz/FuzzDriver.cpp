// A small driver for fuzz targets where libFuzzer is not at hand: runs the target
// over every file of a seed corpus and then over a bounded number of mutations of
// those seeds, made by a fixed-seed generator so that every run is the same.
//
//   fuzz_driver <corpus folder> [mutations] [seed]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

const char* const kDictionary[] = {
    "<",        ">",         "/>",        "</",        "&",         ";",          "&#",        "&#x",
    "&amp;",    "&lt;",      "'",         "\"",        "=",         "<!--",       "-->",       "--",
    "<?",       "?>",        "<?xml version='1.0'?>",  "<?xml encoding='UTF-16'?>", "<![CDATA[", "]]>",
    "<!DOCTYPE a [",          "]>",        "<!ELEMENT a (b|c)*>",    "<!ATTLIST a b CDATA #IMPLIED>",
    "<!ENTITY e 'v'>",        "<!ENTITY % p '<!ELEMENT x ANY>'>",    "%p;",       "&e;",       "<![INCLUDE[",
    "<![IGNORE[",             "xmlns:p='u'",            "\xEF\xBB\xBF",           "\xFF\xFE",  "\xFE\xFF",
    "\xC3",     "\xF0\x9F\x98\x80",       "\r\n",      "\t",        "#PCDATA",   "&#37;p;",
};

std::string Mutate(const std::string& seed, const std::vector<std::string>& all, std::mt19937& rng) {
  std::string s = seed;
  int ops = 1 + static_cast<int>(rng() % 6);
  for (int i = 0; i < ops; ++i) {
    size_t pos = s.empty() ? 0 : rng() % (s.size() + 1);
    switch (rng() % 6) {
      case 0:  // flip a byte
        if (!s.empty()) s[pos % s.size()] = static_cast<char>(rng());
        break;
      case 1: {  // insert a dictionary word
        const char* w = kDictionary[rng() % std::size(kDictionary)];
        s.insert(pos, w);
        break;
      }
      case 2: {  // delete a range
        size_t n = rng() % 16;
        if (pos < s.size()) s.erase(pos, n);
        break;
      }
      case 3: {  // duplicate a range
        if (pos < s.size()) {
          size_t n = 1 + rng() % 32;
          s.insert(pos, s.substr(pos, n));
        }
        break;
      }
      case 4: {  // splice with another seed
        const std::string& o = all[rng() % all.size()];
        if (!o.empty()) s.insert(pos, o.substr(rng() % o.size()));
        break;
      }
      default:  // cut the tail
        s.resize(pos);
        break;
    }
  }
  if (s.size() > 16 * 1024) s.resize(16 * 1024);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <corpus folder> [mutations] [seed]\n", argv[0]);
    return 2;
  }
  long mutations = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 1000;
  unsigned seed = argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 20261212u;
  std::vector<std::string> corpus;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
    if (!entry.is_regular_file()) continue;
    std::ifstream f(entry.path(), std::ios::binary);
    corpus.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  if (corpus.empty()) {
    std::fprintf(stderr, "no seeds in %s\n", argv[1]);
    return 2;
  }
  for (const std::string& s : corpus) LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  std::mt19937 rng(seed);
  for (long i = 0; i < mutations; ++i) {
    std::string m = Mutate(corpus[rng() % corpus.size()], corpus, rng);
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(m.data()), m.size());
  }
  std::printf("%zu seeds and %ld mutations ran\n", corpus.size(), mutations);
  return 0;
}
