// The completion parser's growth: parsing a unit whose interface declares 16,000 names
// in one scope against a unit of 1,000 of the same declarations, as time per byte of
// source. A parser that stays linear in the number of names gives a ratio near 1.
//
// The tree the parser keeps grows past the processor's caches between the two sizes, so
// even a linear parser pays more per character at 16,000. The least work beside it is the
// same tree built bare: the entities the parser left, made again as plain blocks of the
// entity's size with the same strings, child lists and name index per scope from a flat
// copy of the tree, then freed the way the parser frees them, with no parsing at all. The
// parser's growth over the bare tree's growth shows what the parser adds to the cost of
// its tree's memory.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/lib/paspar/uISParser.h"
#include "bench/BenchSupport.h"

namespace {

using nx_bench::TRatioRow;

// Variables, constants, records, functions and procedures in turn.
String UnitText(int aDeclarations) {
  std::string s = "unit Big;\ninterface\n";
  char line[160];
  for (int i = 0; i < aDeclarations; ++i) {
    switch (i % 5) {
      case 0: std::snprintf(line, sizeof line, "var Value%d: Integer;\n", i); break;
      case 1: std::snprintf(line, sizeof line, "const Limit%d = %d;\n", i, i * 3); break;
      case 2: std::snprintf(line, sizeof line, "type TRec%d = record A, B: Integer; Name: string; end;\n", i); break;
      case 3:
        std::snprintf(line, sizeof line, "function Compute%d(A: Integer; const B: string): Boolean;\n", i);
        break;
      default: std::snprintf(line, sizeof line, "procedure Apply%d(var X: Double; Y: Integer);\n", i); break;
    }
    s += line;
  }
  s += "implementation\nend.\n";
  return Utf8ToString(s);
}

void BM_PasParserUnit(benchmark::State& state) {
  const int declarations = static_cast<int>(state.range(0));
  TStringList lines;
  lines.SetText(UnitText(declarations));
  const double bytes = static_cast<double>(lines.Text().size());
  auto once = [&] {
    TJBPasPar parser;
    parser.Parse(&lines, u"Big", false);
    return parser.RootEntity()->KindPars().Count();
  };
  // Variables, constants, types and the routine headings of the interface are each an
  // entity of the unit's scope.
  const Integer entities = once();
  const Integer expected = declarations;
  if (entities != expected) {
    const std::string why = "unexpected entities: " + std::to_string(entities) + " for " + std::to_string(expected);
    state.SkipWithError(why.c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(once());
  state.counters["declarations"] = declarations;
  state.counters["entities"] = entities;
  state.counters["chars"] = bytes;
  // Seconds per character of source (the inverse of a rate over all iterations).
  state.counters["s_per_char"] = benchmark::Counter(bytes, benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
  if (nx_bench::HeapMeterOn()) {
    // The heap the unit's declarations take in the tree: what leaves it as the module's
    // entities are cleared (as a new parse of the module clears them).
    TJBPasPar parser;
    parser.Parse(&lines, u"Big", false);
    const size_t before = nx_bench::HeapLive();
    parser.ClearEntitiesByModuleName(u"Big");
    state.counters["tree_bytes_per_declaration"] = static_cast<double>(before - nx_bench::HeapLive()) / declarations;
  }
}

// ---- the same tree built bare

// What an entity of the parser holds, member for member, in a block of the entity's size.
struct TBareEntity;
using TBareIndex = std::unordered_map<String, std::vector<TBareEntity*>>;
struct TBareEntity {
  TBareEntity* parent = nullptr;
  uint64_t order = 0;
  TJBStatementType kind = stUnknown;
  String name, type, value;
  Integer startLine = 0, endLine = 0;
  std::vector<TBareEntity*> kids;
  uint64_t nextOrder = 0;
  std::unique_ptr<TBareIndex> byName;
  String module, enumPar, param, resultText;
  void* icon = nullptr;
};
static_assert(sizeof(TBareEntity) <= sizeof(TJBParEntity), "a bare entity fits the parser's entity's block");

// A scope's list keeps its children by name from this length on, as the parser's does.
constexpr size_t kBareIndexFrom = 16;

// The tree the parser left, flat: its entities depth first with their parent's place and
// their strings in one pool, so that copying it reads memory in a line, as the parser
// reads its source.
struct TShape {
  static constexpr int kStrings = 7;  // name, type, value, module, enumeration, parameters, result text
  struct TNode {
    int parent;  // the place of the parent, -1 for the root
    TJBStatementType kind;
    Integer startLine, endLine;
    uint32_t at[kStrings], length[kStrings];
  };
  std::vector<TNode> nodes;
  String pool;

  void Add(int aParent, const TJBParEntity& aFrom) {
    TNode n{aParent, aFrom.StatementKind(), aFrom.StartLineNumber(), aFrom.EndLineNumber(), {}, {}};
    const String* texts[kStrings] = {&aFrom.NameEnt(), &aFrom.TypeEnt(), &aFrom.ValueEnt(), &aFrom.ModuleName(),
                                     &aFrom.EnumPar(), &aFrom.Param(),   nullptr};
    const String noResult;
    texts[6] = aFrom.ResultText() == aFrom.NameEnt() ? &noResult : &aFrom.ResultText();
    for (int i = 0; i < kStrings; ++i) {
      n.at[i] = static_cast<uint32_t>(pool.size());
      n.length[i] = static_cast<uint32_t>(texts[i]->size());
      pool += *texts[i];
    }
    const int self = static_cast<int>(nodes.size());
    nodes.push_back(n);
    const TJBParEntities& kids = aFrom.KindPars();
    for (Integer i = 0; i < kids.Count(); ++i) Add(self, *kids.Items(i));
  }
};

// A child added to its parent's list, and to the parent's name index once the list is long.
void AddChild(TBareEntity* aParent, TBareEntity* aChild) {
  aChild->order = aParent->nextOrder++;
  aParent->kids.push_back(aChild);
  if (aParent->byName) {
    (*aParent->byName)[aChild->name].push_back(aChild);
  } else if (aParent->kids.size() >= kBareIndexFrom) {
    aParent->byName = std::make_unique<TBareIndex>();
    for (TBareEntity* k : aParent->kids) (*aParent->byName)[k->name].push_back(k);
  }
}

// The tree of the shape, in its order (a parent before its children, children in list
// order); aMade keeps each node's entity. Returns the root.
TBareEntity* BuildBare(const TShape& aShape, std::vector<TBareEntity*>& aMade) {
  aMade.resize(aShape.nodes.size());
  const char16_t* pool = aShape.pool.data();
  for (size_t i = 0; i < aShape.nodes.size(); ++i) {
    const TShape::TNode& n = aShape.nodes[i];
    auto* e = new (::operator new(sizeof(TJBParEntity))) TBareEntity;
    e->kind = n.kind;
    String* texts[TShape::kStrings] = {&e->name, &e->type, &e->value, &e->module, &e->enumPar, &e->param, &e->resultText};
    for (int t = 0; t < TShape::kStrings; ++t)
      if (n.length[t]) texts[t]->assign(pool + n.at[t], n.length[t]);
    e->startLine = n.startLine;
    e->endLine = n.endLine;
    if (n.parent >= 0) {
      e->parent = aMade[static_cast<size_t>(n.parent)];
      AddChild(e->parent, e);
    }
    aMade[i] = e;
  }
  return aMade.empty() ? nullptr : aMade[0];
}

// Frees the subtree as the parser does: the name index first, then the children, last first.
void FreeBare(TBareEntity* aEntity) {
  aEntity->byName.reset();
  while (!aEntity->kids.empty()) {
    TBareEntity* last = aEntity->kids.back();
    aEntity->kids.pop_back();
    FreeBare(last);
  }
  aEntity->~TBareEntity();
  ::operator delete(aEntity);
}

// The tree made and freed. With the heap meter, also the heap the declarations take in
// the tree, as the parser's benchmark measures it.
void BM_PasParserBareTree(benchmark::State& state) {
  const int declarations = static_cast<int>(state.range(0));
  TStringList lines;
  lines.SetText(UnitText(declarations));
  const double bytes = static_cast<double>(lines.Text().size());
  TShape shape;
  {
    TJBPasPar parser;
    parser.Parse(&lines, u"Big", false);
    if (parser.RootEntity()->KindPars().Count() != declarations) {
      state.SkipWithError("unexpected entities");
      return;
    }
    shape.Add(-1, *parser.RootEntity());
  }
  std::vector<TBareEntity*> made;
  auto once = [&] { FreeBare(BuildBare(shape, made)); };
  once();  // warm-up
  for (auto _ : state) once();
  state.counters["declarations"] = declarations;
  state.counters["chars"] = bytes;
  state.counters["s_per_char"] = benchmark::Counter(bytes, benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
  if (nx_bench::HeapMeterOn()) {
    // The root's children go one by one, last first, out of its list and its name index.
    TBareEntity* copy = BuildBare(shape, made);
    const size_t before = nx_bench::HeapLive();
    while (!copy->kids.empty()) {
      TBareEntity* last = copy->kids.back();
      copy->kids.pop_back();
      if (copy->byName) {
        auto it = copy->byName->find(last->name);
        it->second.pop_back();
        if (it->second.empty()) copy->byName->erase(it);
      }
      FreeBare(last);
    }
    state.counters["tree_bytes_per_declaration"] = static_cast<double>(before - nx_bench::HeapLive()) / declarations;
    FreeBare(copy);
  }
}

int Register() {
  for (int n : {1000, 16000}) {
    benchmark::RegisterBenchmark("PasParser/Unit", BM_PasParserUnit)->Arg(n)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PasParser/BareTree", BM_PasParserBareTree)->Arg(n)->Unit(benchmark::kMillisecond);
  }
  nx_bench::AddRatio({"pascal parser", "time per character, 16,000 declarations / 1,000 (linear: ~1)",
                      TRatioRow::kCounter, "PasParser/Unit/16000", "PasParser/Unit/1000", "s_per_char", 1,
                      "<= 1.3"});
  nx_bench::AddRatio({"pascal parser", "the same tree built bare: time per character, 16,000 / 1,000",
                      TRatioRow::kCounter, "PasParser/BareTree/16000", "PasParser/BareTree/1000", "s_per_char", 1,
                      "-"});
  nx_bench::AddRatio({"pascal parser", "growth, 16,000 declarations / 1,000: parser / the same tree built bare",
                      TRatioRow::kGrowth, "PasParser/Unit/16000", "PasParser/BareTree/16000", "s_per_char", 1,
                      "<= 1.3", false, "PasParser/Unit/1000", "PasParser/BareTree/1000"});
  nx_bench::AddRatio({"pascal parser", "tree heap per declaration at 16,000: parser / the same tree built bare",
                      TRatioRow::kCounter, "PasParser/Unit/16000", "PasParser/BareTree/16000",
                      "tree_bytes_per_declaration", 1, "-", true});
  return 0;
}
const int kRegistered = Register();

}  // namespace

NX_BENCH_MAIN("Pascal parser")
