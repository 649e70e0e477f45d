// A small driver for fuzz targets where libFuzzer is not at hand: runs the target
// over every file of a seed corpus and then over a bounded number of mutations of
// those seeds, made by a fixed-seed generator so that every run is the same.
//
//   fuzz_driver <corpus folder> [mutations] [seed] [-dict=<file>] [-last_input=<file>]
//   fuzz_driver <input file>       (runs that one input, to reproduce a finding)
//
// With -last_input each input is written to the file before it runs, so the input of
// a crash is there afterwards.
// The dictionary file is in libFuzzer's format (one "word" a line, \xNN escapes,
// '#' comments); without one the driver inserts XML words. Memory is bounded: under
// AddressSanitizer one allocation may not exceed 512 MiB, otherwise the address space
// is limited to 4 GiB, so an input that asks for gigabytes stops the run.
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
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
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NX_FUZZ_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define NX_FUZZ_ASAN 1
#endif

#ifdef NX_FUZZ_ASAN
// Defaults that ASAN_OPTIONS can still override. The interception of __tls_get_addr is off
// for the leak checker's sake, also in campaigns run outside the test run (the reason is at
// nx_sanitized_test_environment in cmake/NxTargets.cmake).
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=512:intercept_tls_get_addr=0"; }
#endif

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

// Reads a dictionary in libFuzzer's format; an unreadable line is skipped.
std::vector<std::string> ReadDictionary(const std::string& fileName) {
  std::vector<std::string> words;
  std::ifstream f(fileName);
  if (!f) {
    std::fprintf(stderr, "cannot read dictionary %s\n", fileName.c_str());
    std::exit(2);
  }
  std::string line;
  while (std::getline(f, line)) {
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    size_t open = line.find('"');
    size_t close = line.rfind('"');
    if (open == std::string::npos || close <= open) continue;
    std::string word;
    for (size_t i = open + 1; i < close; ++i) {
      if (line[i] != '\\' || i + 1 >= close) {
        word.push_back(line[i]);
      } else if (line[i + 1] == 'x' && i + 3 < close && std::isxdigit(static_cast<unsigned char>(line[i + 2])) &&
                 std::isxdigit(static_cast<unsigned char>(line[i + 3]))) {
        word.push_back(static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16)));
        i += 3;
      } else {
        word.push_back(line[++i]);
      }
    }
    if (!word.empty()) words.push_back(word);
  }
  return words;
}

std::vector<std::string> gDictionary;
std::string gLastInput;

void Run(const std::string& input) {
  if (!gLastInput.empty()) std::ofstream(gLastInput, std::ios::binary | std::ios::trunc) << input;
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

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
        s.insert(pos, gDictionary[rng() % gDictionary.size()]);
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
  std::vector<std::string> positional;
  std::string dictionary;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("-dict=", 0) == 0) dictionary = a.substr(6);
    else if (a.rfind("-last_input=", 0) == 0) gLastInput = a.substr(12);
    else positional.push_back(a);
  }
  if (positional.empty()) {
    std::fprintf(stderr, "usage: %s <corpus folder> [mutations] [seed] [-dict=<file>]\n", argv[0]);
    return 2;
  }
#ifndef NX_FUZZ_ASAN
  rlimit limit{rlim_t(4) << 30, rlim_t(4) << 30};
  setrlimit(RLIMIT_AS, &limit);
#endif
  if (dictionary.empty()) gDictionary.assign(std::begin(kDictionary), std::end(kDictionary));
  else gDictionary = ReadDictionary(dictionary);
  if (gDictionary.empty()) gDictionary.push_back(std::string(1, '\0'));
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  const bool oneInput = std::filesystem::is_regular_file(positional[0]);
  long mutations = positional.size() > 1 ? std::strtol(positional[1].c_str(), nullptr, 10) : oneInput ? 0 : 1000;
  unsigned seed = positional.size() > 2 ? static_cast<unsigned>(std::strtoul(positional[2].c_str(), nullptr, 10)) : 20261212u;
  std::vector<std::string> corpus;
  // Seeds in name order, so the mutations are the same on every machine.
  std::vector<std::filesystem::path> seedFiles;
  if (oneInput) {
    seedFiles.push_back(positional[0]);
  } else {
    for (const auto& entry : std::filesystem::directory_iterator(positional[0]))
      if (entry.is_regular_file()) seedFiles.push_back(entry.path());
  }
  std::sort(seedFiles.begin(), seedFiles.end());
  for (const auto& path : seedFiles) {
    std::ifstream f(path, std::ios::binary);
    corpus.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  if (corpus.empty()) {
    std::fprintf(stderr, "no seeds in %s\n", positional[0].c_str());
    return 2;
  }
  for (const std::string& s : corpus) Run(s);
  std::mt19937 rng(seed);
  for (long i = 0; i < mutations; ++i) Run(Mutate(corpus[rng() % corpus.size()], corpus, rng));
  std::printf("%zu seeds and %ld mutations ran\n", corpus.size(), mutations);
  return 0;
}
