/*
 * Exercises the DTD model through its public calls: matching child names against content models,
 * first-wins declarations and their keys, ownership of content models, and entity references with
 * external resolution. ModelBuilder turns a short text such as (a,b?) into a tree of content
 * models created by an element declaration, and Split turns a spaced text into child names; the
 * matcher cases feed both into Match. Tests build their own models, so no declarations carry over
 * from one to the next, and the declaration pointers come out of the models' Set calls. Refused
 * operations are checked by exception type and message.
 */
#include "nx/nrtl/base/uRtlDtdModel.h"

#include <sstream>

#include "tests/nx/nrtl/DomTestSupport.h"

namespace {

// Builds a content model from a small text: names, "," sequences, "|" choices,
// parentheses and the indicators ? + *.
class ModelBuilder {
 public:
  ModelBuilder(TDtdElementDecl* decl, const String& text) : fDecl(decl), fText(text) {}
  TDtdContentModel* Parse() { return ParseParticle(); }

 private:
  // Recursive descent over one particle: a name or a bracketed group, then an optional frequency
  // sign. All levels advance the same fPos, so on return it stands just past the particle.
  TDtdContentModel* ParseParticle() {
    TDtdContentModel* cm;
    if (fText[fPos] == u'(') {
      ++fPos;
      std::vector<TDtdContentModel*> items{ParseParticle()};
      // The character after the first item decides the kind of group. In (a) it is the closing
      // bracket, so a single item becomes a sequence. Later separators are not compared with it,
      // so a group in the text must not mix the two.
      char16_t sep = fText[fPos];
      while (fText[fPos] == u',' || fText[fPos] == u'|') {
        ++fPos;
        items.push_back(ParseParticle());
      }
      // Skipped without a check; the text has to be balanced.
      ++fPos;  // ')'
      // The children already exist at this point; the group is created after them and takes them
      // in source order.
      cm = fDecl->CreateContentModel(u"", sep == u'|' ? DTD_CHOICE_CM : DTD_SEQUENCE_CM);
      for (auto* i : items) cm->AppendSubModel(i);
    } else {
      size_t start = fPos;
      while (fPos < fText.size() && (std::isalnum(fText[fPos]) != 0)) ++fPos;
      cm = fDecl->CreateContentModel(fText.substr(start, fPos - start), DTD_ELEMENT_CM);
    }
    // The sign must follow directly. Without one the frequency stays as CreateContentModel set it.
    if (fPos < fText.size()) {
      switch (fText[fPos]) {
        case u'?': cm->SetFrequency(DTD_OPTIONAL_FRQ); ++fPos; break;
        case u'+': cm->SetFrequency(DTD_ONE_OR_MORE_FRQ); ++fPos; break;
        case u'*': cm->SetFrequency(DTD_ZERO_OR_MORE_FRQ); ++fPos; break;
        default: break;
      }
    }
    return cm;
  }
  TDtdElementDecl* fDecl;
  String fText;
  // One cursor for the whole parse and not rewound, so a builder serves a single Parse call.
  size_t fPos = 0;
};

// Runs of spaces count as one separator and an empty text gives an empty list, which is how the
// cases express an element without children.
std::vector<String> Split(const String& s) {
  std::vector<String> r;
  String cur;
  for (char16_t c : s) {
    if (c == u' ') {
      if (!cur.empty()) r.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) r.push_back(cur);
  return r;
}

// The table pins down the greedy rules. In (a*,a) on "a" the starred part takes the only name and
// is not asked to give it back, so the match fails. In (a,(b|c)+,d?) on "a c b c d" the index goes
// to 1, through three repeats to 4, then to 5.
TEST(DtdModel, ContentModelMatcher) {
  struct Case {
    const char16_t* model;
    const char16_t* names;
    bool match;
    bool nonDeterministic;
    int index;
  } cases[] = {
      {u"(a,b?)", u"a", true, false, 1},
      {u"(a,b?)", u"a b", true, false, 2},
      {u"(a*,a)", u"a", false, false, 0},
      {u"(a|(a,b))", u"a b", false, true, 0},
      {u"(a|b)+", u"a b a", true, false, 3},
      {u"((a?)|b)", u"", true, false, 0},
      {u"(a?|b)", u"c", true, false, 0},     // only an optional alternative matches: nothing consumed
      {u"(a,b)", u"a b c", true, false, 2},  // the caller rejects the leftover name
      {u"(a,b)", u"b", false, false, 0},
      {u"(a,b)*", u"a b a b", true, false, 4},
      {u"(a|b)*", u"", true, false, 0},
      {u"(a,(b|c)+,d?)", u"a c b c d", true, false, 5},
      {u"(a)", u"x", false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.model) + " on [" + StringToUtf8(c.names) + "]");
    TDtdModel model;
    TDtdElementDecl* decl;
    ASSERT_TRUE(model.SetElementDecl(u"e", DTD_ELEMENT_CONTENTTYPE, DTD_INTERNALLY_DECLARED, decl));
    TDtdContentModel* top = ModelBuilder(decl, c.model).Parse();
    decl->ReplaceContentModel(top);
    std::vector<String> names = Split(c.names);
    int index = 0;
    // Starts as true so that a Match which leaves the flag untouched is caught in the
    // deterministic cases.
    bool nd = true;
    EXPECT_EQ(top->Match(names, index, nd), c.match);
    EXPECT_EQ(nd, c.nonDeterministic);
    // The index of a failed match is not compared, so the zeros in those rows carry no
    // expectation.
    if (c.match) {
      EXPECT_EQ(index, c.index);
    }
  }
}

// The first declaration of a name stays in force: a second Set call returns false and hands back
// the existing declaration unchanged.
TEST(DtdModel, DeclarationsBindFirst) {
  TDtdModel model;
  // A new model already holds the five entities predefined by XML.
  EXPECT_EQ(model.EntityDecls()->Length(), 5);
  EXPECT_EQ(model.PreparationStatus(), PS_UNPREPARED);
  TDtdEntityDecl* lt;
  EXPECT_FALSE(model.SetEntityDecl(u"lt", u"x", u"", u"", u"", u"", DTD_INTERNALLY_DECLARED, lt));
  ASSERT_NE(lt, nullptr);
  EXPECT_EQ(lt->ReplacementText(), u"&#60;");
  EXPECT_EQ(lt->EntityType(), DTD_PREDEFINED_ENTITY);
  // Predefined entities can be neither redeclared nor removed.
  EXPECT_FALSE(model.RemoveEntityDecl(u"lt"));
  EXPECT_TRUE(RaisesWith<ENot_Supported_Err>(
      [&] { model.SetEntityDecl(u"x", u"", u"", u"", u"", u"", DTD_PREDEFINED, lt); },
      "Setting of predefined entity declarations not supported."));

  TDtdElementDecl* e1;
  TDtdElementDecl* e2;
  EXPECT_TRUE(model.SetElementDecl(u"p", DTD_MIXED_CONTENTTYPE, DTD_INTERNALLY_DECLARED, e1));
  EXPECT_FALSE(model.SetElementDecl(u"p", DTD_EMPTY_CONTENTTYPE, DTD_EXTERNALLY_DECLARED, e2));
  EXPECT_EQ(e1, e2);
  EXPECT_EQ(e2->ContentType(), DTD_MIXED_CONTENTTYPE);
  // Keys grow with creation, so the element ranks after the predefined entity.
  EXPECT_GT(e1->Key(), lt->Key());

  TDtdAttributeDecl* a;
  EXPECT_TRUE(model.SetAttributeDecl(u"p", u"x", u"1", {}, AS_STRING_DATATYPE, AVC_DEFAULT, DTD_INTERNALLY_DECLARED, a));
  EXPECT_TRUE(
      model.SetAttributeDecl(u"p", u"xml:space", u"", {u"default", u"preserve"}, AS_NMTOKEN_DATATYPE, AVC_IMPLIED,
                             DTD_INTERNALLY_DECLARED, a));
  EXPECT_EQ(a->Enumeration().size(), 2u);
  // The output pointer held xml:space before this call. The refused call points it back to the
  // first x, whose default is still "1".
  EXPECT_FALSE(model.SetAttributeDecl(u"p", u"x", u"2", {}, AS_ID_DATATYPE, AVC_REQUIRED, DTD_INTERNALLY_DECLARED, a));
  EXPECT_EQ(a->DefaultValue(), u"1");
  EXPECT_TRUE(model.RemoveAttributeDecl(u"p", u"x"));
  // The attribute collection of "p" lives as long as it holds an attribute: it survives the
  // removal of x and goes with xml:space.
  EXPECT_NE(model.FindAttDeclCollection(u"p"), nullptr);
  EXPECT_TRUE(model.RemoveAttributeDecl(u"p", u"xml:space"));
  EXPECT_EQ(model.FindAttDeclCollection(u"p"), nullptr);
  EXPECT_FALSE(model.RemoveAttributeDecl(u"p", u"x"));

  TDtdNotationDecl* n;
  EXPECT_TRUE(model.SetNotationDecl(u"gif", u"-//pub//EN", u"viewer.exe", DTD_INTERNALLY_DECLARED, n));
  // Kept as a plain number, because the notation is not to be touched after the model is cleared.
  Int64 lastKey = n->Key();
  EXPECT_TRUE(RaisesWith<EInvalid_Character_Err>(
      [&] { model.SetNotationDecl(u"bad", u"{}", u"", DTD_INTERNALLY_DECLARED, n); }, "Invalid character error."));
  EXPECT_TRUE(RaisesWith<EInvalid_Character_Err>(
      [&] { model.SetElementDecl(u"1x", DTD_ANY_CONTENTTYPE, DTD_INTERNALLY_DECLARED, e1); },
      "Invalid character error."));
  EXPECT_TRUE(RaisesWith<EAccessViolation>([&] { TDtdElementDecl d(nullptr, u"x", DTD_ANY_CONTENTTYPE, DTD_PREDEFINED); },
                                           "Owner DTD subset model not specified."));
  // Removing an unknown name from the collection itself raises, whereas RemoveAttributeDecl above
  // reports it by returning false.
  EXPECT_TRUE(RaisesWith<ENot_Found_Err>([&] { model.ElementDecls()->RemoveNamedItem(u"nope"); }, "Not found error."));

  // Clearing drops the declarations and brings the predefined entities back, but does not restart
  // the key counter. With a last key of 20 the entities would take 21 to 25, so q must come out
  // above 25.
  model.Clear();
  EXPECT_EQ(model.EntityDecls()->Length(), 5);
  EXPECT_EQ(model.ElementDecls()->Length(), 0);
  EXPECT_EQ(model.PreparationStatus(), PS_UNPREPARED);
  TDtdElementDecl* after;
  model.SetElementDecl(u"q", DTD_ANY_CONTENTTYPE, DTD_INTERNALLY_DECLARED, after);
  EXPECT_GT(after->Key(), lastKey + 5);  // keys keep counting (five predefined entities in between)
}

// Content models are created by a declaration, and attaching them is a separate step. A model can
// have one parent at most, and only a detached one can be freed.
TEST(DtdModel, ContentModelOwnership) {
  TDtdModel model;
  TDtdElementDecl* decl;
  TDtdElementDecl* empty;
  model.SetElementDecl(u"e", DTD_ELEMENT_CONTENTTYPE, DTD_INTERNALLY_DECLARED, decl);
  model.SetElementDecl(u"x", DTD_EMPTY_CONTENTTYPE, DTD_INTERNALLY_DECLARED, empty);
  TDtdContentModel* seq = decl->CreateContentModel(u"", DTD_SEQUENCE_CM);
  TDtdContentModel* leaf = decl->CreateContentModel(u"a", DTD_ELEMENT_CM);
  EXPECT_EQ(seq->Name(), u"");
  EXPECT_EQ(leaf->Name(), u"a");
  // An element model cannot stand at the top, even though decl created it; in the matcher cases
  // even a single name is wrapped in a group.
  EXPECT_TRUE(RaisesWith<ENot_Supported_Err>([&] { decl->ReplaceContentModel(leaf); }, "Not supported error."));
  // The sequence belongs to another declaration as well, yet the expected message is the general
  // one and not the wrong-owner text used below.
  EXPECT_TRUE(RaisesWith<ENot_Supported_Err>([&] { empty->ReplaceContentModel(seq); }, "Not supported error."));
  TDtdModel otherModel;
  TDtdElementDecl* foreignDecl;
  otherModel.SetElementDecl(u"f", DTD_ELEMENT_CONTENTTYPE, DTD_INTERNALLY_DECLARED, foreignDecl);
  TDtdContentModel* foreign = foreignDecl->CreateContentModel(u"", DTD_CHOICE_CM);
  EXPECT_TRUE(RaisesWith<ENot_Supported_Err>([&] { decl->ReplaceContentModel(foreign); },
                                             "Not supported error: Wrong owner element declaration."));
  seq->AppendSubModel(leaf);
  EXPECT_TRUE(RaisesWith<EInuse_Err>([&] { seq->AppendSubModel(leaf); }, "Content model in use error."));
  // Returns the model that was current before: null at first, and seq once other takes its place.
  // The replaced model is detached but not freed, so the caller can still use seq below.
  EXPECT_EQ(decl->ReplaceContentModel(seq), nullptr);
  EXPECT_EQ(decl->ReplaceContentModel(seq), seq);  // the current one again: returned at once
  TDtdContentModel* other = decl->CreateContentModel(u"", DTD_CHOICE_CM);
  EXPECT_EQ(decl->ReplaceContentModel(other), seq);
  // The leaf is a child of seq, so other has nothing to remove.
  EXPECT_TRUE(RaisesWith<ENot_Found_Err>([&] { other->RemoveSubModel(leaf); }, "Node not found error."));
  // A copy, because the call takes the pointer by reference; other is still the current model and
  // must not be freed.
  TDtdContentModel* inUse = other;
  EXPECT_TRUE(RaisesWith<EInuse_Err>([&] { decl->FreeAndNilContentModel(inUse); }, "Content model in use error."));
  int before = decl->CreatedContentModels()->Length();
  decl->FreeAndNilContentModel(seq);  // frees its sub-model too
  EXPECT_EQ(seq, nullptr);
  // The count falls by two: seq and its leaf.
  EXPECT_EQ(decl->CreatedContentModels()->Length(), before - 2);
  decl->ReplaceContentModel(nullptr);
  EXPECT_EQ(decl->ContentModel(), nullptr);
}

TEST(DtdModel, Entities) {
  TDtdModel model;
  TDtdEntityDecl* a;
  TDtdEntityDecl* b;
  TDtdEntityDecl* c;
  model.SetEntityDecl(u"a", u"x &b; y &lt; &undeclared;", u"", u"", u"", u"", DTD_INTERNALLY_DECLARED, a);
  model.SetEntityDecl(u"b", u"&c;", u"", u"", u"", u"", DTD_INTERNALLY_DECLARED, b);
  model.SetEntityDecl(u"c", u"plain", u"", u"", u"", u"", DTD_INTERNALLY_DECLARED, c);
  // References are listed in order of appearance, whether or not the names are declared.
  EXPECT_EQ(a->EntityRefs(), (std::vector<String>{u"b", u"lt", u"undeclared"}));
  // Neither the undeclared name nor the chain from a through b to c counts as recursion; only a
  // path back to an entity already on it does, as with l1 and l2 or s below.
  EXPECT_TRUE(a->CheckNoRecursion());
  TDtdEntityDecl* loop1;
  TDtdEntityDecl* loop2;
  TDtdEntityDecl* self;
  model.SetEntityDecl(u"l1", u"&l2;", u"", u"", u"", u"", DTD_INTERNALLY_DECLARED, loop1);
  model.SetEntityDecl(u"l2", u"text &l1;", u"", u"", u"", u"", DTD_INTERNALLY_DECLARED, loop2);
  model.SetEntityDecl(u"s", u"&s;", u"", u"", u"", u"", DTD_INTERNALLY_DECLARED, self);
  EXPECT_FALSE(loop1->CheckNoRecursion());
  EXPECT_FALSE(self->CheckNoRecursion());

  TDtdEntityDecl* ext;
  TDtdEntityDecl* unparsed;
  model.SetEntityDecl(u"ext", u"", u"", u"ext.xml", u"", u"file:///base/", DTD_EXTERNALLY_DECLARED, ext);
  // The notation name gif is what makes this entity unparsed; ext has a system identifier but no
  // notation.
  model.SetEntityDecl(u"img", u"", u"", u"a.gif", u"gif", u"", DTD_INTERNALLY_DECLARED, unparsed);
  EXPECT_EQ(ext->EntityType(), DTD_EXTERNAL_ENTITY);
  EXPECT_FALSE(ext->IsResolved());
  EXPECT_FALSE(unparsed->IsParsedEntity());
  int calls = 0;
  TDomResolveEntityProc resolve = [&](TDtdOrigin, const String& base, const String&, const String& sys, String& text,
                                      TXmlErrorType& error) {
    ++calls;
    EXPECT_EQ(base, u"file:///base/");
    EXPECT_EQ(sys, u"ext.xml");
    text = u"resolved &c;";
    error = ET_NONE;
  };
  // Refused before the resolver is asked; a call would fail the checks inside it and raise the
  // count above 1.
  EXPECT_EQ(unparsed->ResolveReplacementText(resolve), ET_REFERS_TO_UNPARSED_ENTITY);
  EXPECT_EQ(ext->ResolveReplacementText(resolve), ET_NONE);
  EXPECT_EQ(ext->ReplacementText(), u"resolved &c;");
  // The references come from the resolved text, as the declaration was given an empty one.
  EXPECT_EQ(ext->EntityRefs(), std::vector<String>{u"c"});
  EXPECT_EQ(ext->ResolveReplacementText(resolve), ET_NONE);  // resolved once
  EXPECT_EQ(calls, 1);
  // An internal entity has its text already. Running the resolver here would fail its check of the
  // system identifier.
  EXPECT_EQ(c->ResolveReplacementText(resolve), ET_NONE);
}

}  // namespace
