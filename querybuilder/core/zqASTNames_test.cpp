/*
 * Tests qualified SQL names and lists of such names: the order and editing of parts, quoting, the
 * leaving out of default prefixes, comparison under the letter-case rules, indexed search, binding
 * to a source object, and the XML form. The tests make a dialect and then a standalone context on
 * it, build nodes in that context, and compare printed SQL or list positions with literals. The
 * context keeps a pointer to the dialect, so the dialect is declared first and outlives it. Where
 * a letter-case rule matters, it is changed on the live dialect with SetCaseSens, and names made
 * earlier are expected to follow it.
 */
#include "zqASTNames.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include "Exception.h"
#include "zqASTTestTrees.h"

namespace {

using namespace tt;

// Splits at each dot and appends the pieces from left to right, unquoted. A name whose part holds
// a dot or needs quotes cannot be made this way; the tests that need one call AppendIdentifier
// themselves.
std::unique_ptr<TSQLDatabaseObject> ObjName(TastContext* c, const std::string& dotted) {
  auto n = NewNode<TSQLDatabaseObject>(c);
  for (auto& p : SplitString(dotted, '.')) n->AppendIdentifier(p, false);
  return n;
}

// Prints through the caller's builder, so the prefix skipping set on that builder takes effect.
// The text is read only after EndBuild has closed the build.
std::string ObjectNameText(TSQLDatabaseObject* n, TSQLBuilder& b) {
  b.BeginBuild();
  n->BuildObjectNameSQL(b, b.MainQueryFormat());
  b.EndBuild();
  return b.Text();
}

TEST(QualifiedName, PartsOrderAndEditing) {
  TTestDialect d;
  TastStandaloneContext ctx(&d);
  auto n = ObjName(&ctx, "db.sch.tbl");
  // Parts are numbered from the right: in db.sch.tbl, 0 is tbl, 1 is sch and 2 is db.
  EXPECT_EQ(static_cast<TastToken*>(n->Part(0))->Text(), "tbl");
  EXPECT_EQ(static_cast<TastToken*>(n->Part(2))->Text(), "db");

  auto ab = ObjName(&ctx, "a.b");
  auto abc = ObjName(&ctx, "A.b.c");
  // The match starts at the leftmost part and follows identifier folding, so unquoted a equals A.
  // The tail b.c is no match, and neither is a.b.c.d, which is longer than the name itself.
  EXPECT_TRUE(abc->StartsWith(*ab));
  EXPECT_FALSE(abc->StartsWith(*ObjName(&ctx, "b.c")));
  EXPECT_FALSE(abc->StartsWith(*ObjName(&ctx, "a.b.c.d")));

  // The extracted part now belongs to the caller, and the name goes on without it as db.sch.
  auto last = n->ExtractLastPart();
  EXPECT_EQ(static_cast<TastToken*>(last.get())->Text(), "tbl");
  EXPECT_EQ(n->GetSQL(), "db.sch");
  // The appended parts go to the right-hand end in their own order, while DeleteFirstPart takes
  // the leftmost part, here db.
  n->AppendName(*ObjName(&ctx, "x.y"));
  EXPECT_EQ(n->GetSQL(), "db.sch.x.y");
  n->DeleteFirstPart();
  EXPECT_EQ(n->GetSQL(), "sch.x.y");

  auto empty = NewNode<TSQLQualifiedName>(&ctx);
  EXPECT_EQ(empty->GetSQL(), "");
  // The link is kept apart from the parts: a name with no parts still prints @remote, but its
  // parts alone print as nothing. Clear has to drop the link as well.
  empty->SetDatabaseLink(NewNode<TastTokenIdentifier>(&ctx, "remote", false));
  EXPECT_EQ(empty->GetSQL(), "@remote");
  EXPECT_EQ(empty->GetPartsSQL(), "");
  empty->Clear();
  EXPECT_EQ(empty->DatabaseLink(), nullptr);
}

TEST(QualifiedName, QuotesEachPart) {
  TTestDialect d;
  TastStandaloneContext ctx(&d);
  auto n = NewNode<TSQLQualifiedName>(&ctx);
  n->AppendIdentifier("my schema", true);
  n->AppendIdentifier("t\"x", true);
  // The quote inside t"x is doubled in the quoted form only; the unquoted form is the raw texts
  // joined by dots.
  EXPECT_EQ(n->GetSQL(), "\"my schema\".\"t\"\"x\"");
  EXPECT_EQ(n->GetUnquotedSQL(), "my schema.t\"x");
}

TEST(QualifiedName, PrefixSkipping) {
  // The two flags say which prefixes the dialect has. A schema may go only when the database
  // before it goes too: db2.sch.tbl keeps sch, although sch is a default schema. In a dialect with
  // both prefixes, the two-part sch.tbl also stays whole, while a dialect with schemas only cuts
  // it to tbl.
  struct Case {
    const char* name;
    bool schemas, databases;
    TzqObjectPrefixSkipping mode;
    const char* object;
    const char* expected;
  } cases[] = {
      {"default_db_and_schema", true, true, opsSkipAll, "db.sch.tbl", "tbl"},
      {"other_schema", true, true, opsSkipAll, "db.other.tbl", "other.tbl"},
      {"other_database", true, true, opsSkipAll, "db2.sch.tbl", "db2.sch.tbl"},
      {"skip_database_only", true, true, opsSkipDatabase, "db.sch.tbl", "sch.tbl"},
      {"skip_none", true, true, opsSkipNone, "db.sch.tbl", "db.sch.tbl"},
      {"two_parts_always_full", true, true, opsSkipAll, "sch.tbl", "sch.tbl"},
      {"schemas_only_default", true, false, opsSkipAll, "sch.tbl", "tbl"},
      {"schemas_only_skip_database", true, false, opsSkipDatabase, "sch.tbl", "sch.tbl"},
      {"databases_only", false, true, opsSkipAll, "db.tbl", "tbl"},
      {"databases_only_other", false, true, opsSkipAll, "db3.tbl", "db3.tbl"},
  };
  for (auto& c : cases) {
    TTestDialect d;
    d.Schemas = c.schemas;
    d.Databases = c.databases;
    TastStandaloneContext ctx(&d);
    auto db = NewNode<TSQLQualifiedName>(&ctx);
    // The default is spelled DB and the cases say db, so the prefix is found only if the
    // comparison folds unquoted names.
    db->AppendIdentifier("DB", false);
    auto schemas = NewNode<TSQLIdentifiersCollection>(&ctx);
    schemas->AddIdentifier("sch");
    // Both defaults pass into the context's ownership. This has to happen before the name is
    // printed, because the defaults decide which prefixes are left out.
    ctx.SetContainerDefaults(std::move(db), std::move(schemas));
    TSQLBuilderFast b;
    b.SetObjectPrefixSkipping(c.mode);
    auto name = ObjName(&ctx, c.object);
    EXPECT_EQ(ObjectNameText(name.get(), b), c.expected) << c.name;
  }
  // Without a container the name prints in full.
  TTestDialect d;
  TastStandaloneContext bare(&d);
  TSQLBuilderFast b;
  EXPECT_EQ(ObjectNameText(ObjName(&bare, "db.sch.tbl").get(), b), "db.sch.tbl");
}

TEST(QualifiedName, NamesListAndComparisons) {
  TTestDialect d;
  TastStandaloneContext ctx(&d);
  TSQLQualifiedNamesList list(&ctx);
  list.AddName("b", false);
  list.AddName("a", false);
  list.Add(ObjName(&ctx, "x.a"));
  list.AddName("Mixed", true);
  // Items stand at b 0, a 1, x.a 2, "Mixed" 3. Unquoted A and a both fold to A, which gives 1.
  // Unquoted mixed folds to MIXED, which is not the quoted Mixed, hence -1.
  EXPECT_EQ(list.IndexOf(*ObjName(&ctx, "A")), 1);
  EXPECT_EQ(list.IndexOf(*ObjName(&ctx, "mixed")), -1);
  list.Sort();
  // One-part names come before two-part names.
  EXPECT_EQ(list.GetItem(3)->GetSQL(), "x.a");
  TSQLQualifiedNamesList copy(&ctx);
  copy.Assign(list);
  EXPECT_EQ(copy.Count(), 4);
  // Assign makes nodes of its own for the copy, so the two lists never share an item.
  EXPECT_NE(copy.GetItem(0), list.GetItem(0));

  // Identifier folding: upper-case dialect vs non-sensitive.
  auto plainAbc = NewNode<TastTokenIdentifier>(&ctx, "abc", false);
  auto plainABC = NewNode<TastTokenIdentifier>(&ctx, "ABC", false);
  auto quotedAbc = NewNode<TastTokenIdentifier>(&ctx, "abc", true);
  EXPECT_EQ(ctx.CompareIdentifiers(*plainAbc, *plainABC), 0);
  EXPECT_NE(ctx.CompareIdentifiers(*plainAbc, *quotedAbc), 0);
  // The rule is read at each comparison, so quotedAbc, made under the old rule, already follows
  // the new one: both quoted texts now fold to ABC.
  d.SetCaseSens(icsNonSensitive);
  auto quotedABC = NewNode<TastTokenIdentifier>(&ctx, "ABC", true);
  EXPECT_EQ(ctx.CompareIdentifiers(*quotedAbc, *quotedABC), 0);
}

// A list with its index answers every name as the full search does, under each letter-case
// rule: the first equal item, names that differ only in case, quoted names, built-in words,
// dotted names and names beyond ASCII; a name added later is found too.
TEST(QualifiedName, IndexedNamesListAnswersAsTheFullSearch) {
  TTestDialect d;
  TastStandaloneContext ctx(&d);
  // The order of the items matters, since a search has to answer with the first equal one: under
  // the upper-case rule count and the quoted COUNT are equal, and so are max and Max. Both lists
  // are filled by the same calls, so their positions can be compared directly.
  auto fill = [&ctx](TSQLQualifiedNamesList& list) {
    list.AddName("count", false);
    list.AddName("COUNT", true);
    list.AddBuiltinName("Sum");
    list.Add(ObjName(&ctx, "x.count"));
    // The literal is split because a hex escape takes in all hex digits that follow it; b and c
    // would otherwise become part of the escape.
    list.AddName(
        "\xc3\x84"
        "bc",
        false);
    list.AddName("max", false);
    list.AddName("Max", false);
    list.AddName("Mixed", true);
    list.AddName("a_b", false);
  };
  TSQLQualifiedNamesList indexed(&ctx), plain(&ctx);
  fill(indexed);
  fill(plain);
  indexed.BuildIndex();
  // Quoted has no effect when Builtin is set, because the name is then made from a built-in token
  // and not from an identifier.
  struct TQuery {
    const char* Text;
    bool Quoted;
    bool Builtin;
  };
  const TQuery queries[] = {{"count", false, false},
                            {"Count", false, false},
                            {"COUNT", true, false},
                            {"count", true, false},
                            {"sum", false, false},
                            {"SUM", false, true},
                            {"MAX", false, false},
                            {"mixed", true, false},
                            {"Mixed", true, false},
                            {"mixed", false, false},
                            {"A_B", false, false},
                            {"a_c", false, false},
                            {"\xc3\x84"
                             "BC",
                             false, false},
                            {"\xc3\xa4"
                             "bc",
                             false, false},
                            {"x", false, false},
                            {"", false, false}};
  // The index was built before this loop and is not rebuilt in it, so its answers must follow each
  // new letter-case rule without another BuildIndex call.
  for (TzqIdentCaseSensitivity cs : {icsNonSensitive, icsSensitiveUpperCase, icsSensitiveLowerCase}) {
    d.SetCaseSens(cs);
    for (const TQuery& q : queries) {
      auto name = NewNode<TSQLQualifiedName>(&ctx);
      if (q.Builtin)
        name->AppendPart(NewNode<TastTokenBuiltin>(&ctx, std::string(q.Text)));
      else
        name->AppendIdentifier(q.Text, q.Quoted);
      EXPECT_EQ(indexed.IndexOf(*name), plain.IndexOf(*name)) << q.Text << " quoted " << q.Quoted << " rule " << cs;
    }
    EXPECT_EQ(indexed.IndexOf(*ObjName(&ctx, "X.Count")), plain.IndexOf(*ObjName(&ctx, "X.Count")));
  }
  d.SetCaseSens(icsSensitiveUpperCase);
  // The nine names from fill take positions 0 to 8, so the late one is at 9. It must be found
  // there both before and after the index is rebuilt.
  indexed.AddName("late", false);
  EXPECT_EQ(indexed.IndexOf(*ObjName(&ctx, "LATE")), indexed.Count() - 1);
  indexed.BuildIndex();
  EXPECT_EQ(indexed.IndexOf(*ObjName(&ctx, "late")), indexed.Count() - 1);
  // Clear has to empty the index along with the items; an index left behind would still name a
  // position.
  indexed.Clear();
  EXPECT_EQ(indexed.IndexOf(*ObjName(&ctx, "count")), -1);
}

TEST(QualifiedName, BoundObjectNameUnbindsToItsSourceName) {
  TTestDialect d;
  TastStandaloneContext ctx(&d);
  auto src = FromTable(&ctx, "db.sch.tbl");
  auto star = NewNode<TSQLSelectItemAllTableColumns>(&ctx);
  star->SetSourceName(NewNode<TSQLDatabaseObject>(&ctx));
  // The bound name is a plain pointer and does not own the source. The star's name object has no
  // parts of its own, so the text printed below comes from the source's name.
  star->SourceName()->BoundSource = src.get();
  TSQLBuilderFast b;
  EXPECT_EQ(Sql(star.get(), b), "db.sch.tbl.*");
  TastNodeList bound;
  GetBoundSourcesRecursive(star.get(), bound);
  ASSERT_EQ(bound.size(), 1u);
  // Once it is told that the source goes, the name drops its pointer and no longer refers to a
  // node that may be freed.
  star->SourceName()->SourceRemoved(src.get());
  EXPECT_EQ(star->SourceName()->BoundSource, nullptr);
  star->SourceName()->BoundSource = src.get();
  // Unbinding first copies the source's name into the object: the printed text stays db.sch.tbl
  // although the pointer is gone.
  star->UnbindAll(true);
  EXPECT_EQ(star->SourceName()->GetSQL(), "db.sch.tbl");
  // The FROM object keeps its own name bound through UnbindAll.
  src->UnbindAll(true);
  EXPECT_EQ(src->ObjectName()->BoundSource, src.get());
}

TEST(QualifiedName, XmlRoundTripAndMalformedNames) {
  TTestDialect d;
  TastStandaloneContext ctx(&d);
  TSQLQualifiedNamesList list(&ctx);
  auto n = NewNode<TSQLQualifiedName>(&ctx);
  n->AppendIdentifier("db", false);
  n->AppendIdentifier("My <Table> & \"x\"", true);
  list.Add(std::move(n));
  list.AddName("plain", false);

  xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
  // The document owns the element once it is the root, so xmlFreeDoc below frees both.
  xmlDocSetRootElement(doc, list.SaveToXML(doc, "names", "name"));
  xmlChar* text = nullptr;
  int size = 0;
  xmlDocDumpMemory(doc, &text, &size);
  std::string xml(reinterpret_cast<char*>(text), size);
  xmlFree(text);
  xmlFreeDoc(doc);
  EXPECT_NE(xml.find("case_sens=\"true\""), std::string::npos);

  // Malformed names among good ones: the others load, and the caller is told which failed
  // and why.
  std::string bad = StringReplace(xml, "<name>", "<name><item name=\"a\" case_sens=\"maybe\"/></name><name>", false);
  // Each replacement touches one place only, so bad holds four names in the order bad, good, good,
  // bad. That is why the message speaks of names 1 and 4 while two names load.
  bad = StringReplace(bad, "</names>", "<name><item name=\"b\" written=\"loud\"/></name></names>", false);
  for (const std::string& src : {xml, bad}) {
    xmlDocPtr d2 = xmlReadMemory(src.data(), static_cast<int>(src.size()), nullptr, nullptr, 0);
    ASSERT_NE(d2, nullptr);
    TSQLQualifiedNamesList loaded(&ctx);
    std::string error;
    // The error is raised only after the whole list was tried, so the names that loaded are in the
    // list when the exception arrives here.
    try {
      loaded.LoadFromXML(xmlDocGetRootElement(d2), "name");
    } catch (const Exception& e) {
      error = e.what();
    }
    // Freed before the assertions, because a failing ASSERT leaves the test at once and would skip
    // the call.
    xmlFreeDoc(d2);
    ASSERT_EQ(loaded.Count(), 2);
    EXPECT_EQ(loaded.GetItem(0)->GetSQL(), "db.\"My <Table> & \"\"x\"\"\"");
    EXPECT_EQ(loaded.GetItem(1)->GetSQL(), "plain");
    EXPECT_EQ(error, src == bad ? "Name 1 (element \"name\") was not loaded: Name part 1 (element \"item\") was not "
                                  "loaded: 'maybe' is not a valid boolean value; Name 4 (element \"name\") was not "
                                  "loaded: Name part 1 (element \"item\") was not loaded: 'loud' is not a way a name "
                                  "is written (bare or quoted)"
                                : "");
  }

  // case_sens as a number.
  std::string numeric = "<s><i name=\"X\" case_sens=\"1\"/><i name=\"y\" case_sens=\"0\"/></s>";
  xmlDocPtr d3 = xmlReadMemory(numeric.data(), static_cast<int>(numeric.size()), nullptr, nullptr, 0);
  auto coll = NewNode<TSQLIdentifiersCollection>(&ctx);
  coll->LoadFromXML(xmlDocGetRootElement(d3), "i");
  xmlFreeDoc(d3);
  ASSERT_EQ(coll->GetCount(), 2);
  EXPECT_TRUE(coll->GetItem(0)->CaseSensitive());
  EXPECT_FALSE(coll->GetItem(1)->CaseSensitive());
}

// How a name was written survives a copy and the saved form; a made name saves no writing,
// and a new text makes a read name a made one.
TEST(QualifiedName, WritingSurvivesCopiesAndTheSavedForm) {
  TTestDialect d;
  d.SetCaseSens(icsSensitiveLowerCase);
  TastStandaloneContext ctx(&d);
  auto n = NewNode<TSQLQualifiedName>(&ctx);
  n->AppendPart(TastTokenIdentifier::CreateAsWritten(&ctx, "sch", true));
  n->AppendPart(TastTokenIdentifier::CreateAsWritten(&ctx, "user", false));
  n->AppendIdentifier("made", false);
  // Listed from Part(0), the rightmost part, so the order is the reverse of the calls above.
  const std::vector<TzqNameWriting> expected = {TzqNameWriting::nwMade, TzqNameWriting::nwBare,
                                                TzqNameWriting::nwQuoted};
  auto writings = [](const TSQLQualifiedName& name) {
    std::vector<TzqNameWriting> w;
    for (int i = 0; i < name.PartCount(); ++i) w.push_back(static_cast<TastTokenIdentifier*>(name.Part(i))->Writing());
    return w;
  };
  EXPECT_EQ(writings(*n), expected);
  EXPECT_EQ(writings(*n->Clone()), expected);

  xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
  xmlDocSetRootElement(doc, n->SaveToXML(doc, "n", "item"));
  auto loaded = NewNode<TSQLQualifiedName>(&ctx);
  loaded->LoadFromXML(xmlDocGetRootElement(doc), "item");
  xmlFreeDoc(doc);
  EXPECT_EQ(writings(*loaded), expected);
  EXPECT_EQ(loaded->GetSQL(), n->GetSQL());
  // The quotes around sch come from the way it was written: as a lower-case word in a lower-case
  // dialect, its text alone would not need them.
  EXPECT_EQ(loaded->GetSQL(), "\"sch\".user.made");

  auto* bare = static_cast<TastTokenIdentifier*>(loaded->Part(1));
  bare->SetText("other");
  EXPECT_EQ(bare->Writing(), TzqNameWriting::nwMade);
}

}  // namespace
