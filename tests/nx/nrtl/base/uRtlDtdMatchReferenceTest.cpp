// Content-model matching compared with a small greedy matcher over seeded
// random content models and child name lists.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "nx/nrtl/base/uRtlDtdModel.h"

namespace dtd_match_ref {

// The expected content model as a plain value tree, owned by its parent. An element particle uses
// only the name; a choice or sequence uses only the sub-particles.
struct Particle {
  TDtdContentModelType type;
  String name;
  TDtdFrequency freq;
  std::vector<Particle> subs;
};

// The greedy single-pass matcher: no backtracking, a choice with two
// consuming alternatives is non-deterministic.
struct Matcher {
  // Held by reference, so the name list must outlive the matcher.
  const std::vector<String>& names;
  // Set once an ambiguous choice is met and not reset, so every new name list needs a fresh
  // Matcher.
  bool nd = false;
  int size() const { return static_cast<int>(names.size()); }

  // Matches one occurrence of the particle, without repetition. The index moves only when names
  // were consumed; optional turns a miss into success with the index left alone.
  bool ByType(const Particle& p, int& index, bool optional) {
    switch (p.type) {
      case DTD_ELEMENT_CM:
        if (index < size() && names[index] == p.name) {
          ++index;
          return true;
        }
        return optional;
      case DTD_SEQUENCE_CM: {
        // The sequence advances a copy, so a partial match costs nothing: (a,b) on "a" brings t to
        // 1, then b fails and index stays 0.
        int t = index;
        bool ok = !p.subs.empty();
        for (const Particle& s : p.subs)
          if (!Match(s, t)) {
            ok = false;
            break;
          }
        if (nd) return false;
        if (ok) index = t;
        return ok || optional;
      }
      default: {
        // Each alternative starts from the same index. One that matches without consuming counts
        // as a match but cannot cause ambiguity. For (a|(a,b)) on "a b" the first consumes one
        // name and the second two, so nd is set.
        bool matched = false;
        int consumed = -1;
        for (const Particle& s : p.subs) {
          int t = index;
          if (Match(s, t)) {
            matched = true;
            if (t > index) {
              if (consumed >= 0) {
                nd = true;
                break;
              }
              consumed = t;
            }
          } else if (nd) {
            break;
          }
        }
        if (nd) return false;
        if (matched) {
          if (consumed >= 0) index = consumed;
          return true;
        }
        return optional;
      }
    }
  }
  bool Match(const Particle& p, int& index) {
    bool optional = p.freq == DTD_OPTIONAL_FRQ || p.freq == DTD_ZERO_OR_MORE_FRQ;
    bool r = ByType(p, index, optional);
    if (r && !nd && (p.freq == DTD_ONE_OR_MORE_FRQ || p.freq == DTD_ZERO_OR_MORE_FRQ)) {
      for (;;) {
        int t = index;
        if (t >= size()) break;
        // Repeats pass false for optional and must consume something; otherwise a group such as
        // (a?)* would match nothing forever.
        if (ByType(p, t, false) && !nd && t > index) index = t;
        else break;
      }
    }
    return r && !nd;
  }
};

Particle RandomParticle(std::mt19937& rng, int depth) {
  static const char16_t* kNames[] = {u"a", u"b", u"c"};
  Particle p;
  p.freq = static_cast<TDtdFrequency>(rng() % 4);
  // Depth 3 forces an element, which ends the recursion.
  int kind = depth >= 3 ? 1 : static_cast<int>(rng() % 3);
  p.type = kind == 0 ? DTD_CHOICE_CM : kind == 1 ? DTD_ELEMENT_CM : DTD_SEQUENCE_CM;
  if (p.type == DTD_ELEMENT_CM) {
    p.name = kNames[rng() % 3];
  } else {
    // Zero to three sub-particles, so empty groups are covered as well.
    for (int i = static_cast<int>(rng() % 4); i > 0; --i) p.subs.push_back(RandomParticle(rng, depth + 1));
  }
  return p;
}

TDtdContentModel* Build(TDtdElementDecl* decl, const Particle& p) {
  TDtdContentModel* cm = decl->CreateContentModel(p.name, p.type);
  cm->SetFrequency(p.freq);
  for (const Particle& s : p.subs) cm->AppendSubModel(Build(decl, s));
  return cm;
}

std::string Show(const Particle& p) {
  std::string s;
  if (p.type == DTD_ELEMENT_CM) {
    s = std::string(p.name.begin(), p.name.end());
  } else {
    s = "(";
    for (size_t i = 0; i < p.subs.size(); ++i) s += (i ? (p.type == DTD_CHOICE_CM ? "|" : ",") : "") + Show(p.subs[i]);
    s += ")";
  }
  // Indexed by the numeric frequency, in the same 0 to 3 range that RandomParticle draws from.
  static const char* kFreq[] = {"", "?", "+", "*"};
  return s + kFreq[p.freq];
}

TEST(DtdContentModelReference, RandomModelsMatchTheGreedyMatcher) {
  std::mt19937 rng(6116);
  TDtdModel model;
  for (int round = 0; round < 3000; ++round) {
    TDtdElementDecl* decl = nullptr;
    // Only the first round creates "e"; later rounds get false together with the existing
    // declaration, which is just as good here.
    ASSERT_TRUE(model.SetElementDecl(u"e", DTD_ELEMENT_CONTENTTYPE, DTD_INTERNALLY_DECLARED, decl) || decl);
    Particle p = RandomParticle(rng, 0);
    TDtdContentModel* cm = Build(decl, p);
    for (int list = 0; list < 8; ++list) {
      std::vector<String> names;
      for (int i = static_cast<int>(rng() % 5); i > 0; --i) names.push_back(String(1, static_cast<char16_t>(u'a' + rng() % 3)));
      // The start may equal the list size, which tests matching with no names left.
      int start = static_cast<int>(rng() % (names.size() + 1));
      Matcher m{names};
      int wantIndex = start;
      bool want = m.Match(p, wantIndex);
      int gotIndex = start;
      bool nd = false;
      bool got = cm->Match(names, gotIndex, nd);
      std::string list_text;
      for (auto& n : names) list_text += static_cast<char>(n[0]);
      ASSERT_EQ(got, want) << Show(p) << " on [" << list_text << "] from " << start;
      ASSERT_EQ(nd, m.nd) << Show(p) << " on [" << list_text << "] from " << start;
      // The index is compared after failures too, so both matchers must leave it at the same
      // place.
      ASSERT_EQ(gotIndex, wantIndex) << Show(p) << " on [" << list_text << "] from " << start;
    }
    decl->Clear();
  }
}

}  // namespace dtd_match_ref
