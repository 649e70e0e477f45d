// A table of XPath expressions over two small documents with their expected values:
// the rules of the engine where they depart from XPath 1.0 (comparisons with node sets
// on strings, no implicit argument conversions, the number-to-string rule, the mod
// rule, processing-instruction('x') matching the data), and the XPath 1.0 rules
// elsewhere (axes and their orders, positions, unions, IEEE numbers, string functions
// on non-ASCII letters).
#include <gtest/gtest.h>

#include "tests/nx/nrtl/XPathTestSupport.h"

namespace {

// Orders: three rows with IDs (declared in the DTD), a row in the namespace urn:p, a
// comment, a processing instruction and languages.
const char* const kOrders =
    "<?xml version=\"1.0\"?>\n"
    "<!DOCTYPE orders [<!ATTLIST row id ID #IMPLIED>]>\n"
    "<orders xmlns:p=\"urn:p\" xml:lang=\"en-US\"><!--c1-->"
    "<row id=\"r1\" kind=\"x\"><amount>10</amount><name>Alpha</name></row>"
    "<row id=\"r2\" kind=\"y\"><amount>9</amount><name>Beta</name></row>"
    "<row id=\"r3\" kind=\"x\"><amount>1.0</amount><name>Žltý kôň</name></row>"
    "<p:row kind=\"x\"><amount>5</amount></p:row><?pi data?>"
    "<note xml:lang=\"sk\">Ťava ÁÉ</note><empty/></orders>";

// A tree for the axes: numbered elements, a run of text, CDATA and text between two
// elements, and namespace declarations (a default one among them).
const char* const kTree =
    "<doc><a n=\"1\"><b n=\"2\"><c n=\"3\"/></b><d n=\"4\"/></a>"
    "<e n=\"5\"><k n=\"7\"/>t1<![CDATA[t2]]>t3<m n=\"8\"/></e><g n=\"10\"/><h n=\"9\"/>"
    "<ns xmlns=\"urn:d\" xmlns:zb=\"urn:b\" xmlns:za=\"urn:a\"><in xmlns:za=\"urn:a2\"/></ns></doc>";

// The table keeps one case per row, brace-initialised in member order. The last three members
// share the type const char16_t*, so swapping two of them still compiles and silently turns
// expected values into expressions. Each row writes them as string literals or as kTypeErr, which
// points at one, so the pointers stay valid for the whole run and nothing has to be freed.
struct TCase {
  int fixture;  // 0 orders, 1 tree
  // An XPath path that is itself looked up in the fixture to find the node the expression starts
  // from; "/" is the document node. The choice changes results even for absolute expressions,
  // since prefixes are resolved from this node: count(//p:row) is an error from "/", but 1 from
  // /orders, where xmlns:p is declared. In the same way id('r1') fails from "/", because the
  // document node has no owner document.
  const char16_t* context;
  // Passed to the engine unchanged, so quotes, spaces and broken syntax are part of the case.
  // Values can surprise: //row[amount > 5] compares the strings "10", "9" and "1.0" with "5", and
  // only "9" is greater, so the row expects r2 alone. With number(amount) the comparison is
  // numeric and r1 joins it.
  const char16_t* expression;
  // The complete text from XPathValueText, including the mark of the value's type: n: for a
  // number, s: for a string, b: for a boolean, brackets around a node set and ERR: before an error
  // message. The mark keeps types apart, so a string 1 (s:1) cannot pass for the number 1 (n:1).
  // Inside brackets the order of the nodes counts too, and a bare ERR: demands an error with an
  // empty message.
  const char16_t* expected;
};

// Shared by the two rows that put a number on one side of a union, //x | 1 and 1 | //x. Both sides
// must be node sets, and the message is the same whichever operand is wrong.
const char16_t* const kTypeErr = u"ERR:XPath type error.";

const TCase kCases[] = {
    // ---- location paths, axes and node tests (orders)
    {0, u"/", u"/orders/row", u"[row#r1,row#r2,row#r3]"},
    {0, u"/", u"//row[@kind='x']", u"[row#r1,row#r3]"},
    {0, u"/", u"//row[@kind='x']/amount", u"[amount,amount]"},
    {0, u"/", u"string(//row[@kind='x'][2]/amount)", u"s:1.0"},
    {0, u"/", u"/", u"[/]"},
    {0, u"/orders/row[2]", u"/", u"[/]"},
    {0, u"/", u"/orders/node()", u"[#comment,row#r1,row#r2,row#r3,p:row,?pi,note,empty]"},
    {0, u"/", u"/orders/*", u"[row#r1,row#r2,row#r3,p:row,note,empty]"},
    {0, u"/", u"/orders/comment()", u"[#comment]"},
    {0, u"/", u"/orders/processing-instruction()", u"[?pi]"},
    {0, u"/", u"/orders/processing-instruction('data')", u"[?pi]"},
    {0, u"/", u"/orders/processing-instruction('pi')", u"[]"},
    {0, u"/", u"count(//text())", u"n:8"},
    {0, u"/", u"/orders/row/amount/text()", u"[t:10,t:9,t:1.0]"},
    {0, u"/", u"/orders/row[amount='9']/name/text()", u"[t:Beta]"},
    {0, u"/", u"//row[1]/self::row", u"[row#r1]"},
    {0, u"/", u"//row[1]/self::amount", u"[]"},
    {0, u"/", u"//row[1]/child::amount/parent::row/@id", u"[@id=r1]"},
    {0, u"/", u"//name[. = 'Beta']/parent::*", u"[row#r2]"},
    {0, u"/", u"//name[. = 'Beta']/..", u"[row#r2]"},
    {0, u"/", u"//row[2]/following-sibling::*", u"[row#r3,p:row,note,empty]"},
    {0, u"/", u"//row[2]/preceding-sibling::node()", u"[#comment,row#r1]"},
    {0, u"/", u"//row[2]/preceding-sibling::node()[1]", u"[row#r1]"},
    {0, u"/", u"//row[2]/preceding-sibling::node()[2]", u"[#comment]"},
    {0, u"/", u"//amount[. = '9']/ancestor::*", u"[orders,row#r2]"},
    {0, u"/", u"//amount[. = '9']/ancestor::*[1]", u"[row#r2]"},
    {0, u"/", u"(//amount[. = '9']/ancestor::*)[1]", u"[orders]"},
    {0, u"/", u"//amount[. = '9']/ancestor-or-self::*", u"[orders,row#r2,amount]"},
    {0, u"/", u"//name[. = 'Beta']/preceding::*", u"[row#r1,amount,name,amount]"},
    {0, u"/", u"count(//name[. = 'Beta']/preceding::node())", u"n:8"},
    {0, u"/", u"count(//row[2]/following::*)", u"n:7"},
    {0, u"/", u"//row[1]/descendant::*", u"[amount,name]"},
    {0, u"/", u"count(/orders/descendant::node())", u"n:23"},
    {0, u"/", u"count(/descendant-or-self::node())", u"n:25"},
    {0, u"/", u"count(//*)", u"n:14"},
    {0, u"/", u"//row[1]/amount/following::text()[1]", u"[t:Alpha]"},
    {0, u"/", u"//row[3]/name/preceding::text()[1]", u"[t:1.0]"},
    {0, u"/", u"/orders/row[@id='r2']/following-sibling::*[1]", u"[row#r3]"},
    {0, u"/", u"count((//row)[2]/following::amount)", u"n:2"},
    // attributes and namespaces
    {0, u"/", u"/orders/row[1]/@*", u"[@id=r1,@kind=x]"},
    {0, u"/", u"/orders/@*", u"[@xml:lang=en-US]"},
    {0, u"/", u"//@id", u"[@id=r1,@id=r2,@id=r3]"},
    {0, u"/", u"count(//@*)", u"n:9"},
    {0, u"/", u"count(//*[@kind])", u"n:4"},
    {0, u"/", u"count(//*[not(boolean(@kind))])", u"n:10"},
    {0, u"/", u"/orders/namespace::*", u"[ns:p,ns:xml]"},
    {0, u"/", u"name(/orders/namespace::*[1])", u"s:p"},
    {0, u"/", u"local-name(/orders/namespace::*[1])", u"s:p"},
    {0, u"/", u"string(/orders/namespace::*[1])", u"s:urn:p"},
    {0, u"/", u"string(/orders/namespace::*[2])", u"s:http://www.w3.org/XML/1998/namespace"},
    {0, u"/", u"string(/orders/namespace::p)", u"s:"},
    {0, u"/", u"count(//p:row)", u"ERR:Namespace URI of prefix 'p' not found."},
    {0, u"/orders", u"count(//p:row)", u"n:1"},
    {0, u"/orders", u"//p:*", u"[p:row]"},
    {0, u"/orders", u"namespace-uri(p:row)", u"s:urn:p"},
    {0, u"/orders", u"name(p:row)", u"s:p:row"},
    {0, u"/orders", u"local-name(p:row)", u"s:row"},
    {0, u"/orders", u"name()", u"s:orders"},
    {0, u"/", u"name(/*)", u"s:orders"},
    {0, u"/", u"name(/)", u"ERR:"},  // the bare root path only at the start or after |
    {0, u"/", u"local-name(//processing-instruction())", u"s:pi"},
    {0, u"/", u"string(//processing-instruction())", u"s:data"},
    {0, u"/", u"string(//comment())", u"s:c1"},
    // predicates and positions
    {0, u"/", u"/orders/row[2]", u"[row#r2]"},
    {0, u"/", u"/orders/row[last()]", u"[row#r3]"},
    {0, u"/", u"//row[last()-1]/@id", u"[@id=r2]"},
    {0, u"/", u"/orders/row[position()=1]", u"[row#r1]"},
    {0, u"/", u"/orders/row[position() < 3]", u"[row#r1,row#r2]"},
    {0, u"/", u"//row[position() mod 2 = 1]", u"[row#r1,row#r3]"},
    {0, u"/", u"/orders/row['0']", u"[row#r1,row#r2,row#r3]"},
    {0, u"/", u"/orders/row[string(2)]", u"[row#r1,row#r2,row#r3]"},
    {0, u"/", u"/orders/row[0]", u"[]"},
    {0, u"/", u"/orders/row[0.5 + 0.5]", u"[row#r1]"},
    {0, u"/", u"/orders/row[2][1]", u"[row#r2]"},
    {0, u"/", u"/orders/row[1][2]", u"[]"},
    {0, u"/", u"string((//amount)[1])", u"s:10"},
    {0, u"/", u"count(//amount[1])", u"n:4"},
    {0, u"/", u"count((//amount)[1])", u"n:1"},
    {0, u"/", u"//row[@kind='x' and amount='10']", u"[row#r1]"},
    {0, u"/", u"//row[@kind='y' or amount='1.0']", u"[row#r2,row#r3]"},
    // unions
    {0, u"/", u"count(//row | //amount)", u"n:7"},
    {0, u"/", u"//row[1] | //row[3]", u"[row#r1,row#r3]"},
    {0, u"/", u"//row[3] | //row[1]", u"[row#r1,row#r3]"},
    {0, u"/", u"count(//row | //row)", u"n:3"},
    {0, u"/", u"/ | /orders", u"[/,orders]"},
    {0, u"/", u"(/orders)", u"[orders]"},
    // comparisons with node sets: strings, not numbers
    {0, u"/", u"//row[amount > 5]", u"[row#r2]"},
    {0, u"/", u"//row[number(amount) > 5]", u"[row#r1,row#r2]"},
    {0, u"/", u"//row[amount = 1]", u"[]"},
    {0, u"/", u"//row[amount = '1.0']", u"[row#r3]"},
    {0, u"/", u"//row[amount = 1.0]", u"[]"},
    {0, u"/", u"//row[1]/@kind = 'x'", u"b:true"},
    {0, u"/", u"//row/@kind = 'y'", u"b:true"},
    {0, u"/", u"//row/@kind != 'y'", u"b:true"},
    {0, u"/", u"/orders/empty/@a = 'x'", u"b:false"},
    {0, u"/", u"/orders/empty/@a != 'x'", u"b:false"},
    {0, u"/", u"//row/@kind = (//row[2]/@kind)", u"b:true"},
    {0, u"/", u"//row/@kind = //row[2]/@kind", u"ERR:"},  // an absolute path only at the start, after | or (
    {0, u"/", u"//nosuch = (//nosuch)", u"b:false"},
    {0, u"/", u"count(//nosuch) = 0", u"b:true"},
    {0, u"/", u"//amount < (//name)", u"b:true"},
    {0, u"/", u"//row[1]/amount < (//row[2]/amount)", u"b:true"},
    {0, u"/", u"number(//row[1]/amount) < number(//row[2]/amount)", u"b:false"},
    {0, u"/", u"//row[2]/amount > 5", u"b:true"},
    {0, u"/", u"//row[1]/amount > 5", u"b:false"},
    {0, u"/", u"5 < (//row[1]/amount)", u"b:false"},
    {0, u"/", u"//row[1]/@kind = true()", u"b:false"},
    // arithmetic on node sets converts through the string value
    {0, u"/", u"sum(//amount)", u"n:25"},
    {0, u"/", u"sum(//name)", u"n:NaN"},
    {0, u"/", u"//row[1]/amount + (//row[2]/amount)", u"n:19"},
    {0, u"/", u"//row[1]/amount * 2", u"n:20"},
    {0, u"/", u"//row[1]/amount div (//row[3]/amount)", u"n:10"},
    {0, u"/", u"-(//row[2]/amount)", u"n:-9"},
    // id() through the document's ID list, lang()
    {0, u"/orders", u"id('r2')", u"[row#r2]"},
    {0, u"/orders", u"id('r3 r1')", u"[row#r1,row#r3]"},
    {0, u"/orders", u"id('  r1 r1 nosuch ')", u"[row#r1]"},
    {0, u"/orders", u"count(id(//row/@id))", u"n:3"},
    {0, u"/", u"id('r1')", u"ERR:Context node with no owner document specified for id()."},
    {0, u"/orders/row[1]", u"lang('en')", u"b:true"},
    {0, u"/orders/row[1]", u"lang('EN')", u"b:true"},
    {0, u"/orders/row[1]", u"lang('en-us')", u"b:true"},
    {0, u"/orders/row[1]", u"lang('e')", u"b:false"},
    {0, u"/orders/note", u"lang('sk')", u"b:true"},
    {0, u"/orders/note", u"lang('en')", u"b:false"},
    // string functions on non-ASCII text
    {0, u"/", u"string(/orders/note)", u"s:Ťava ÁÉ"},
    {0, u"/", u"string-length(string(/orders/note))", u"n:7"},
    {0, u"/", u"translate(string(/orders/note), 'ŤÁÉ', 'TAE')", u"s:Tava AE"},
    {0, u"/", u"substring(string(//row[3]/name), 1, 4)", u"s:Žltý"},
    {0, u"/", u"contains(string(//row[3]/name), 'kôň')", u"b:true"},
    {0, u"/orders/row[3]", u"string-length()", u"n:11"},
    {0, u"/orders/row[1]", u"normalize-space()", u"s:10Alpha"},
    {0, u"/", u"string-length('Žltý')", u"n:4"},
    {0, u"/", u"string-length('😀')", u"n:2"},
    {0, u"/", u"translate('čšž', 'čšž', 'csz')", u"s:csz"},
    {0, u"/", u"starts-with('Ďakujem', 'Ď')", u"b:true"},
    {0, u"/", u"substring('€uro', 1, 1)", u"s:€"},
    {0, u"/", u"substring-before('Šaľa-Nitra', '-')", u"s:Šaľa"},
    {0, u"/", u"normalize-space('  a \t b  ')", u"s:a b"},
    // arguments are not converted implicitly
    {0, u"/", u"string-length(/orders/note)",
     u"ERR:Argument mismatch error in string-length(): Expression does not evaluate to string."},
    {0, u"/", u"concat(//row[1]/@id, 'x')",
     u"ERR:Argument mismatch error in concat(): Expression does not evaluate to string."},
    {0, u"/", u"concat(string(//row[1]/@id), 'x')", u"s:r1x"},
    {0, u"/", u"not(//row)", u"ERR:Argument mismatch error in not(): Expression does not evaluate to boolean."},
    {0, u"/", u"not(boolean(//row))", u"b:false"},
    {0, u"/", u"count(1)", u"ERR:Argument mismatch error in count(): Expression does not evaluate to node-set."},
    {0, u"/", u"count()", u"ERR:Arguments mismatch error in count()."},
    {0, u"/", u"count(//row, 1)", u"ERR:Arguments mismatch error in count()."},
    {0, u"/", u"concat('a')", u"ERR:Arguments mismatch error in concat()."},
    {0, u"/", u"floor('1')", u"ERR:Argument mismatch error in floor(): Expression does not evaluate to a number."},
    {0, u"/", u"substring('12345', '2')",
     u"ERR:Argument mismatch error in substring(): Expression does not evaluate to number."},
    // unknown functions and variables, prefixes
    {0, u"/", u"upper-case('a')", u"ERR:Unknown function name."},
    {0, u"/orders", u"p:count(//row)", u"ERR:Unknown function name."},
    {0, u"/orders", u"q:count(//row)", u"ERR:Namespace URI of prefix 'q' not found."},
    {0, u"/", u"$x", u"ERR:No binding for variable $x provided."},
    {0, u"/", u"1 or $undefined", u"b:true"},
    {0, u"/", u"0 and $undefined", u"b:false"},
    {0, u"/", u"0 or $undefined", u"ERR:No binding for variable $undefined provided."},
    {0, u"/", u"//x | 1", kTypeErr},
    // syntax errors: no message
    {0, u"/", u"", u"ERR:"},
    {0, u"/", u"   ", u"ERR:"},
    {0, u"/", u"(1", u"ERR:"},
    {0, u"/", u"1)", u"ERR:"},
    {0, u"/", u"concat('a',)", u"ERR:"},
    {0, u"/", u"concat(,'a','b')", u"ERR:"},
    {0, u"/", u"a b", u"ERR:"},
    {0, u"/", u"1 +", u"ERR:"},
    {0, u"/", u"1 2", u"ERR:"},
    {0, u"/", u"a[/b]", u"ERR:"},
    {0, u"/", u"x = /y", u"ERR:"},
    {0, u"/", u"'abc", u"ERR:"},
    {0, u"/", u"$ x", u"ERR:"},
    {0, u"/", u"foo::x", u"ERR:"},
    {0, u"/", u"//", u"ERR:"},
    {0, u"/", u"@", u"ERR:"},
    {0, u"/", u"child::", u"ERR:"},
    {0, u"/", u"a foo b", u"ERR:"},
    // numbers: IEEE doubles, the number-to-string rule
    {0, u"/", u"1 + 2 * 3", u"n:7"},
    {0, u"/", u"(1 + 2) * 3", u"n:9"},
    {0, u"/", u"8 - 4 - 2", u"n:2"},
    {0, u"/", u"2 - -3", u"n:5"},
    {0, u"/", u"- - 1", u"n:1"},
    {0, u"/", u"--2", u"n:2"},
    {0, u"/", u"-'abc'", u"n:NaN"},
    {0, u"/", u"1 div 0", u"n:Infinity"},
    {0, u"/", u"-1 div 0", u"n:-Infinity"},
    {0, u"/", u"0 div 0", u"n:NaN"},
    {0, u"/", u"-0", u"n:0"},
    {0, u"/", u"1 div -0", u"n:-Infinity"},
    {0, u"/", u"0 div 0 = 0 div 0", u"b:false"},
    {0, u"/", u"0 div 0 != 0 div 0", u"b:true"},
    {0, u"/", u"1 < 0 div 0", u"b:false"},
    {0, u"/", u"1 >= 0 div 0", u"b:false"},
    {0, u"/", u"5 mod 2", u"n:1"},
    {0, u"/", u"-5 mod 2", u"n:-1"},
    {0, u"/", u"5 mod -2", u"n:1"},
    {0, u"/", u"5.5 mod 2", u"n:1.5"},
    {0, u"/", u"5 mod 0", u"n:5"},
    {0, u"/", u"0 mod 0", u"n:0"},
    {0, u"/", u"0.1 + 0.2", u"n:0.3"},
    {0, u"/", u"1 div 3", u"n:0.333333333333333"},
    {0, u"/", u"123.25", u"n:123.25"},
    {0, u"/", u"100", u"n:100"},
    {0, u"/", u"0.0001", u"n:0.0001"},
    {0, u"/", u"0.00001", u"n:1E-5"},
    {0, u"/", u"0.00000015", u"n:1.5E-7"},
    {0, u"/", u"100000000000000000000", u"n:1E20"},
    {0, u"/", u"123456789012345", u"n:123456789012345"},
    {0, u"/", u"1234567890123456", u"n:1.23456789012346E15"},
    {0, u"/", u"12.", u"n:NaN"},
    {0, u"/", u".5", u"n:0.5"},
    {0, u"/", u"-.5", u"n:-0.5"},
    {0, u"/", u"(1)", u"n:1"},
    {0, u"/", u"'abc'", u"s:abc"},
    {0, u"/", u"number('  12  ')", u"n:12"},
    {0, u"/", u"number('1.')", u"n:NaN"},
    {0, u"/", u"number('+1')", u"n:NaN"},
    {0, u"/", u"number('-')", u"n:NaN"},
    {0, u"/", u"number('1 2')", u"n:NaN"},
    {0, u"/", u"number(true())", u"n:1"},
    {0, u"/", u"string(1 div 0)", u"s:Infinity"},
    {0, u"/", u"string(0 div 0)", u"s:NaN"},
    {0, u"/", u"string(-0)", u"s:0"},
    {0, u"/", u"string(true())", u"s:true"},
    // equality and relational operators on values
    {0, u"/", u"1 = 1.0", u"b:true"},
    {0, u"/", u"'1' = 1", u"b:true"},
    {0, u"/", u"'1.0' = 1", u"b:true"},
    {0, u"/", u"'a' != 'b'", u"b:true"},
    {0, u"/", u"true() = 'x'", u"b:true"},
    {0, u"/", u"false() = ''", u"b:true"},
    {0, u"/", u"true() = 1", u"b:true"},
    {0, u"/", u"2 < 10", u"b:true"},
    {0, u"/", u"'2' < '10'", u"b:true"},
    {0, u"/", u"true() and false()", u"b:false"},
    {0, u"/", u"true() or false()", u"b:true"},
    // booleans and rounding
    {0, u"/", u"boolean(0)", u"b:false"},
    {0, u"/", u"boolean(-0)", u"b:false"},
    {0, u"/", u"boolean(0 div 0)", u"b:false"},
    {0, u"/", u"boolean('')", u"b:false"},
    {0, u"/", u"boolean('false')", u"b:true"},
    {0, u"/", u"boolean(//nosuch)", u"b:false"},
    {0, u"/", u"floor(-0.5)", u"n:-1"},
    {0, u"/", u"ceiling(-0.5)", u"n:0"},
    {0, u"/", u"1 div ceiling(-0.5)", u"n:-Infinity"},
    {0, u"/", u"floor(3000000000.7)", u"n:3000000000"},
    {0, u"/", u"round(2.5)", u"n:3"},
    {0, u"/", u"round(-2.5)", u"n:-2"},
    {0, u"/", u"1 div round(-0.3)", u"n:-Infinity"},
    {0, u"/", u"round(0 div 0)", u"n:NaN"},
    {0, u"/", u"round(1 div 0)", u"n:Infinity"},
    {0, u"/", u"last()", u"n:1"},
    {0, u"/", u"position()", u"n:1"},
    // substring and friends
    {0, u"/", u"substring('12345', 1.5, 2.6)", u"s:234"},
    {0, u"/", u"substring('12345', 0, 3)", u"s:12"},
    {0, u"/", u"substring('12345', 0 div 0, 3)", u"s:"},
    {0, u"/", u"substring('12345', 1, 0 div 0)", u"s:"},
    {0, u"/", u"substring('12345', -42, 1 div 0)", u"s:12345"},
    {0, u"/", u"substring('12345', -1 div 0)", u"s:12345"},
    {0, u"/", u"substring('12345', 1 div 0)", u"s:"},
    {0, u"/", u"substring('12345', 2)", u"s:2345"},
    {0, u"/", u"substring('12345', 2, -1 div 0)", u"s:"},
    {0, u"/", u"substring-after('abc', 'x')", u"s:"},
    {0, u"/", u"substring-after('abc', '')", u"s:abc"},
    {0, u"/", u"substring-before('abc', '')", u"s:"},
    {0, u"/", u"substring-after('2024-05', '-')", u"s:05"},
    {0, u"/", u"starts-with('abc', '')", u"b:true"},
    {0, u"/", u"contains('abc', '')", u"b:true"},
    {0, u"/", u"starts-with('abc', 'abcd')", u"b:false"},
    {0, u"/", u"translate('bar', 'abc', 'ABC')", u"s:BAr"},
    {0, u"/", u"translate('--aaa--', 'abc-', 'ABC')", u"s:AAA"},
    {0, u"/", u"concat('a', 'b', 'c')", u"s:abc"},

    // ---- corners of the function library, the values and the operators
    // empty node sets and strings
    {0, u"/", u"string(//nosuch)", u"s:"},
    {0, u"/", u"string-length(string(//nosuch))", u"n:0"},
    {0, u"/", u"name(//nosuch)", u"s:"},
    {0, u"/", u"local-name(//nosuch)", u"s:"},
    {0, u"/", u"namespace-uri(//nosuch)", u"s:"},
    {0, u"/", u"normalize-space('')", u"s:"},
    {0, u"/", u"normalize-space('   ')", u"s:"},
    // translate: the first occurrence decides; code units, not characters
    {0, u"/", u"translate('a', 'aa', 'xy')", u"s:x"},
    {0, u"/", u"translate('abc', '', 'x')", u"s:abc"},
    {0, u"/", u"translate('😀', '😀', 'ab')", u"s:ab"},
    // substring with positions and lengths beyond 32 bits and beyond 64
    {0, u"/", u"substring('12345', 1, 3000000000)", u"s:12345"},
    {0, u"/", u"substring('12345', -3000000000, 3000000003)", u"s:12"},
    {0, u"/", u"substring('12345', 2, 100000000000000000000)", u"s:2345"},
    {0, u"/", u"substring('12345', -100000000000000000000, 200000000000000000000)", u"s:12345"},
    {0, u"/", u"substring('12345', 1.5, -0.5)", u"s:"},
    {0, u"/", u"substring('12345', 0 div 0)", u"s:"},
    {0, u"/", u"substring('12345', 2, 1 div 0)", u"s:2345"},
    {0, u"/", u"substring('12345', 1 div 0, 1)", u"s:"},
    {0, u"/", u"substring('', 1, 1)", u"s:"},
    // rounding: signs of zero, halves and negatives
    {0, u"/", u"1 div round(-0.5)", u"n:-Infinity"},
    // the nearest integer, not the floor of X + 0.5 rounded to a double
    {0, u"/", u"round(0.49999999999999994)", u"n:0"},
    {0, u"/", u"round(4503599627370497) - 4503599627370496", u"n:1"},
    {0, u"/", u"round(-1.5)", u"n:-1"},
    {0, u"/", u"round(-0.6)", u"n:-1"},
    {0, u"/", u"1 div floor(-0)", u"n:-Infinity"},
    {0, u"/", u"ceiling(0 div 0)", u"n:NaN"},
    {0, u"/", u"floor(-1 div 0)", u"n:-Infinity"},
    {0, u"/", u"ceiling(-1.5)", u"n:-1"},
    // the number-to-string rule at its edges
    {0, u"/", u"1000000000000000", u"n:1E15"},
    {0, u"/", u"999999999999999", u"n:999999999999999"},
    {0, u"/", u"-0.00001", u"n:-1E-5"},
    {0, u"/", u"0.001", u"n:0.001"},
    {0, u"/", u"0.00015", u"n:0.00015"},
    {0, u"/", u"-1 div 3", u"n:-0.333333333333333"},
    {0, u"/", u"2 div 3", u"n:0.666666666666667"},
    {0, u"/", u"100000000000000000000 * 100000000000000000000", u"n:1E40"},
    {0, u"/", u"9999999999999999", u"n:1E16"},
    {0, u"/", u"123456789012345.6", u"n:123456789012346"},
    {0, u"/", u"0.000123456789012345678", u"n:0.000123456789012346"},
    {0, u"/", u"0.0000999999999999999999", u"n:0.0001"},
    // comparisons: empty sets, booleans, strings against node sets on both sides
    {0, u"/", u"sum(//nosuch)", u"n:0"},
    {0, u"/", u"boolean(//nosuch) = false()", u"b:true"},
    {0, u"/", u"//nosuch = false()", u"b:false"},
    {0, u"/", u"//nosuch != false()", u"b:false"},
    {0, u"/", u"//row[1]/amount = 10", u"b:true"},
    {0, u"/", u"true() > false()", u"b:true"},
    {0, u"/", u"'10' < '9'", u"b:false"},
    {0, u"/", u"'a' < 'b'", u"b:false"},
    {0, u"/", u"//row[1]/@kind < true()", u"b:false"},
    {0, u"/", u"true() < (//row[1]/@kind)", u"b:true"},
    {0, u"/", u"//nosuch < 1", u"b:false"},
    {0, u"/", u"1 >= (//nosuch)", u"b:false"},
    {0, u"/", u"//row/amount >= (//row/name)", u"b:false"},
    {0, u"/", u"//row/name >= (//row/amount)", u"b:true"},
    {0, u"/", u"//row/amount != (//row/amount)", u"b:true"},
    {0, u"/", u"//row[1]/amount != (//row[1]/amount)", u"b:false"},
    {0, u"/", u"1 = 1 = 1", u"b:true"},
    {0, u"/", u"3 > 2 > 1", u"b:false"},
    {0, u"/", u"1 < 2 < 3", u"b:true"},
    // precedence and unary minus
    {0, u"/", u"-1 - 1", u"n:-2"},
    {0, u"/", u"2*-3", u"n:-6"},
    {0, u"/", u"- 5 mod 3", u"n:-2"},
    {0, u"/", u"1--1", u"n:2"},
    {0, u"/", u"-(1)", u"n:-1"},
    {0, u"/", u"5 div 2", u"n:2.5"},
    {0, u"/", u"count(div)", u"n:0"},
    {0, u"/", u"2 * 3 * 4", u"n:24"},
    {0, u"/", u"100000000000000000000 mod 3", u"n:1.27670116110564E20"},
    {0, u"/", u"1 | //x", kTypeErr},
    {0, u"/", u"1 + 2 = 3 and 2 > 1 or false()", u"b:true"},
    {0, u"/", u"1 or 0 and 0", u"b:true"},
    {0, u"/", u"-1 < 0", u"b:true"},
    // conversions
    {0, u"/", u"string(-1 div 0)", u"s:-Infinity"},
    {0, u"/", u"string(-0.5)", u"s:-0.5"},
    {0, u"/", u"number('')", u"n:NaN"},
    {0, u"/", u"number(' -1.5 ')", u"n:-1.5"},
    {0, u"/", u"number('1e3')", u"n:NaN"},
    {0, u"/", u"number('Infinity')", u"n:NaN"},
    {0, u"/", u"lang('en')", u"b:false"},
    // lang from other kinds of nodes, id with other values
    {0, u"/orders/row[1]/amount/text()", u"lang('en')", u"b:true"},
    {0, u"/orders/row[1]/@id", u"lang('en')", u"b:true"},
    {0, u"/orders/row[1]", u"lang('en-US')", u"b:true"},
    {0, u"/orders/row[1]", u"lang('en-')", u"b:false"},
    {0, u"/orders/row[1]", u"lang(1)", u"ERR:Argument mismatch error in lang(): Expression does not evaluate to string."},
    {0, u"/orders", u"id(1)", u"[]"},
    {0, u"/orders", u"id(//nosuch)", u"[]"},
    {0, u"/orders", u"id('r2 r1')[1]", u"[row#r1]"},
    // every kind of argument error names its function
    {0, u"/", u"last(1)", u"ERR:Arguments mismatch error in last()."},
    {0, u"/", u"true(1)", u"ERR:Arguments mismatch error in true()."},
    {0, u"/", u"name(1)", u"ERR:Argument mismatch error in name(): Expression does not evaluate to node-set."},
    {0, u"/", u"sum('1')", u"ERR:Argument mismatch error in sum(): Expression does not evaluate to node-set."},
    {0, u"/", u"starts-with(1, 'a')", u"ERR:Argument mismatch error in starts-with(): Expression does not evaluate to string."},
    {0, u"/", u"substring('1', 1, '2')", u"ERR:Argument mismatch error in substring(): Expression does not evaluate to number."},
    {0, u"/", u"round('1')", u"ERR:Argument mismatch error in round(): Expression does not evaluate to a number."},
    {0, u"/", u"ceiling(true())", u"ERR:Argument mismatch error in ceiling(): Expression does not evaluate to a number."},
    {0, u"/", u"normalize-space(1)", u"ERR:Argument mismatch error in normalize-space(): Expression does not evaluate to string."},
    {0, u"/", u"translate('a','b')", u"ERR:Arguments mismatch error in translate()."},
    {0, u"/", u"substring('a')", u"ERR:Arguments mismatch error in substring()."},
    {0, u"/", u"substring('a',1,2,3)", u"ERR:Arguments mismatch error in substring()."},
    {0, u"/", u"boolean()", u"ERR:Arguments mismatch error in boolean()."},
    {0, u"/", u"id()", u"ERR:Arguments mismatch error in id()."},
    {0, u"/", u"name(., .)", u"ERR:Arguments mismatch error in name()."},
    {0, u"/", u"Count(//row)", u"ERR:Unknown function name."},
    {0, u"/orders", u"$p:x", u"ERR:No binding for variable $p:x provided."},
    {0, u"/orders", u"$q:x", u"ERR:Namespace URI of prefix 'q' not found."},
    {0, u"/orders", u"q:f()", u"ERR:Namespace URI of prefix 'q' not found."},
    // an attribute has no children, also where the equality with a literal is taken short
    {0, u"/", u"count(//@id[text() = 'r1'])", u"n:0"},
    {0, u"/", u"count(//@id[node() = 'r1'])", u"n:0"},
    {0, u"/", u"count(//@id[node() != 'r1'])", u"n:0"},
    {0, u"/", u"count(//@id[text()])", u"n:0"},
    {0, u"/", u"count(//@id[text() = string(.)])", u"n:0"},
    {0, u"/", u"count(//row[q:x = 'a'])", u"ERR:Namespace URI of prefix 'q' not found."},
    {0, u"/", u"count(//row[@q:x = 'a'])", u"ERR:Namespace URI of prefix 'q' not found."},
    {0, u"/", u"count(//row[@q:x])", u"ERR:Namespace URI of prefix 'q' not found."},
    {0, u"/orders/row[1]", u"amount = '10'", u"b:true"},
    {0, u"/orders/row[1]/@id", u"node() = 'r1'", u"b:false"},
    {0, u"/orders/row[1]/@id", u"count(node())", u"n:0"},
    // ---- the tree: axes in detail
    {1, u"/", u"//k/following-sibling::node()", u"[t:t1,m#8]"},
    {1, u"/", u"//m/preceding-sibling::node()", u"[k#7,t:t1]"},
    {1, u"/", u"//e/text()", u"[t:t1,c:t2,t:t3]"},
    {1, u"/", u"count(//e/node())", u"n:5"},
    {1, u"/", u"//e/node()[2]", u"[t:t1]"},
    {1, u"/", u"//e/node()[3]", u"[c:t2]"},
    {1, u"/", u"//e/k/following-sibling::node()[2]", u"[m#8]"},
    {1, u"/", u"//c/following::*", u"[d#4,e#5,k#7,m#8,g#10,h#9,ns,in]"},
    {1, u"/", u"//c/ancestor::*", u"[doc,a#1,b#2]"},
    {1, u"/", u"//c/ancestor::*[1]", u"[b#2]"},
    {1, u"/", u"//c/ancestor::*[last()]", u"[doc]"},
    {1, u"/", u"(//c/ancestor::*)[1]", u"[doc]"},
    {1, u"/", u"//h/preceding-sibling::*[1]", u"[g#10]"},
    {1, u"/", u"//h/preceding::*", u"[a#1,b#2,c#3,d#4,e#5,k#7,m#8,g#10]"},
    {1, u"/", u"count(//h/preceding::node())", u"n:11"},
    {1, u"/", u"//b/descendant-or-self::*", u"[b#2,c#3]"},
    {1, u"/", u"//b/descendant::node()", u"[c#3]"},
    {1, u"/", u"//a/child::*/child::*", u"[c#3]"},
    {1, u"/", u"/doc/a//*", u"[b#2,c#3,d#4]"},
    {1, u"/", u"count(/doc//*)", u"n:11"},
    {1, u"/", u"count(/descendant-or-self::node())", u"n:16"},
    {1, u"/", u"//c/descendant-or-self::node()", u"[c#3]"},
    {1, u"/", u"//c/@n/descendant-or-self::node()", u"[]"},
    {1, u"/", u"//c/@n/ancestor::*", u"[doc,a#1,b#2,c#3]"},
    {1, u"/", u"//c/@n/parent::*", u"[c#3]"},
    {1, u"/", u"//c/@n/..", u"[c#3]"},
    {1, u"/", u"//c/@n/following::*", u"[d#4,e#5,k#7,m#8,g#10,h#9,ns,in]"},
    {1, u"/", u"/doc/*[2]/@n", u"[@n=5]"},
    {1, u"/", u"/doc/*[position() = last()]", u"[ns]"},
    {1, u"/", u"//*[@n > 5]", u"[k#7,m#8,h#9]"},
    {1, u"/", u"//*[number(@n) > 5]", u"[k#7,m#8,g#10,h#9]"},
    {1, u"/", u"//*[@n = 4]", u"[d#4]"},
    {1, u"/", u"sum(//@n)", u"n:49"},
    {1, u"/", u"//g/@n < (//h/@n)", u"b:true"},
    {1, u"/", u"number(//g/@n) < number(//h/@n)", u"b:false"},
    // namespaces: no default namespace for XPath names
    {1, u"/", u"//ns", u"[]"},
    {1, u"/", u"count(//*[local-name()='ns'])", u"n:1"},
    {1, u"/", u"namespace-uri(//*[local-name()='in'])", u"s:urn:d"},
    {1, u"/", u"//*[local-name()='ns']/namespace::*", u"[ns:,ns:xml,ns:za,ns:zb]"},
    {1, u"/", u"string(//*[local-name()='in']/namespace::*[name()='za'])", u"s:urn:a2"},
    {1, u"/", u"count(//*[local-name()='in']/namespace::*)", u"n:4"},
    {1, u"/", u"count(//a/namespace::*)", u"n:1"},
    {1, u"/", u"//*[local-name()='ns']/@*", u"[]"},
    // unions keep the order of their last operand
    {1, u"/", u"//e/k | //a", u"[a#1,k#7]"},
    {1, u"/", u"//k | //c/ancestor::*", u"[k#7,b#2,a#1,doc]"},
    {1, u"/", u"//c/ancestor::* | //k", u"[doc,a#1,b#2,k#7]"},
    {1, u"/", u"string(//c/ancestor::*)", u"s:t1t2t3"},
};

// Shares two parsed documents between the tests of this suite, so that several hundred expressions
// don't parse the same XML again. GoogleTest builds the documents before the first test, makes a
// new fixture object for each test and frees the documents after the last one. The tests only
// evaluate expressions against the documents. A test that changed one would alter the expected
// values of the others, depending on the order in which they run.
class XPathExpressionTable : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, not before each one. The slots have to follow
  // the numbering of TCase::fixture, because the table picks its document by index alone.
  static void SetUpTestSuite() {
    // Slot 0 has a second user: NumbersUseTheProcessDecimalSeparator takes its context node from
    // here without going through the table.
    docs[0] = new TXPathDoc(kOrders);
    // Rows with fixture 1 start from this document. Swapping the two assignments would still
    // compile, but nearly every row that names an element would then look in the wrong tree.
    docs[1] = new TXPathDoc(kTree);
  }
  // Frees what SetUpTestSuite allocated, once the last test of the suite is done. Deleting a null
  // pointer does nothing, so a slot that was never filled is harmless here.
  static void TearDownTestSuite() {
    // The loop variable is a reference so that the reset below reaches the array itself; with a
    // copy the static slots would keep pointing at freed documents.
    for (auto& d : docs) {
      delete d;
      // Cleared because the array outlives the suite: when GoogleTest repeats the tests in one
      // process, the slots start from null again instead of from stale pointers.
      d = nullptr;
    }
  }
  // Static because GoogleTest creates a separate fixture object for each test, and per-object
  // members would be lost between them. The array owns both documents through raw pointers, from
  // SetUpTestSuite to TearDownTestSuite.
  static TXPathDoc* docs[2];
};
// The declaration inside the class reserves no storage, so this definition is needed for the
// program to link. Both slots stay null until SetUpTestSuite runs; the documents are not built
// during static initialisation, before GoogleTest has started.
TXPathDoc* XPathExpressionTable::docs[2] = {nullptr, nullptr};

// Evaluates each row in its own expression object, turns the outcome into text and compares that
// text with the expected one. A mismatch or an exception is recorded and the loop goes on, so a
// single run lists every row that differs, which helps when one change in the engine affects a
// whole group of rows.
TEST_F(XPathExpressionTable, EveryExpressionGivesItsValue) {
  // The table writes its numbers with a point, as in n:0.3 for 0.1 + 0.2, while the engine takes
  // the separator from the process-wide settings. The guard has to exist before the first
  // evaluation and live until the loop is over; under a comma setting the same row would give
  // n:0,3 and fail.
  TDecimalSeparatorGuard point(u'.');
  // ADD_FAILURE already marks the test as failed. This count only supplies the total that is
  // reported after the loop.
  int failures = 0;
  for (const TCase& c : kCases) {
    // Declared outside the try block because both the normal path and the handler fill it, and the
    // comparison after them reads it whichever way the row went.
    String got;
    try {
      // A new object for each row keeps the context node, the expression and an earlier error from
      // carrying over into the next one. The many rows that expect ERR: stand directly before rows
      // that expect values, so a leftover state would be blamed on the wrong row.
      TXPathExpression x(nullptr);
      // The context lookup evaluates a path of its own and is inside the try block on purpose: if
      // it throws, the failure is reported together with the row it belongs to. The context is set
      // before the expression, the order the other test uses as well.
      x.SetContextNode(docs[c.fixture]->Node(c.context));
      // Malformed input such as (1 or 'abc goes through here too. Those rows expect the plain text
      // ERR: from XPathValueText, so an exception that leaves this call counts as a mismatch, not
      // as the expected syntax error.
      x.SetExpression(c.expression);
      // Brings numbers, strings, booleans, node sets and engine errors into one text form, which
      // lets a single comparison serve the whole table. Expected errors arrive here as ERR: text
      // and not through the handler below.
      got = XPathValueText(x);
    } catch (const std::exception& e) {
      // No expected value starts with "raised ", so an escaped exception always ends up as a
      // reported mismatch that shows its message. Only exceptions derived from std::exception are
      // turned into text; one of another type leaves the loop and ends the test at that row.
      got = u"raised " + Utf8ToString(e.what());
    }
    // The match is exact, with no tolerance for numbers, because the formatting is itself under
    // test: 1 div 3 must come out as n:0.333333333333333, with fifteen digits. The same strictness
    // covers the wording of error messages and the order of nodes in a set.
    if (got != c.expected) {
      ++failures;
      // ADD_FAILURE is non-fatal, so the loop continues with the next row. The row is identified
      // by its fixture, context and expression, not by an index, so that it can be found by
      // searching the table. The UTF-16 texts are converted because the message stream takes
      // narrow text.
      ADD_FAILURE() << "fixture " << c.fixture << ", context " << StringToUtf8(c.context) << ": "
                    << StringToUtf8(c.expression) << "\n  expected " << StringToUtf8(c.expected) << "\n  got      "
                    << StringToUtf8(got);
    }
  }
  // The loop would pass just as well over a table cut down to a handful of rows, so a lower bound
  // is checked. It is a minimum and not an exact count, which lets rows be added without touching
  // this line. The division gives the number of rows only because kCases is a real array and not a
  // pointer.
  EXPECT_GE(sizeof(kCases) / sizeof(kCases[0]), 150u);
  // Repeats the result as one number after the individual reports, so the end of a long log shows
  // how many rows differ.
  EXPECT_EQ(failures, 0);
}

// The decimal separator of the process-wide settings is the one numbers are written
// with (the Slovak default is a comma).
TEST_F(XPathExpressionTable, NumbersUseTheProcessDecimalSeparator) {
  // Affects the text written for a number, not the XPath syntax: the expressions below still use a
  // point, and 2.5 is read as before but comes out as n:2,5. Like the guard in the table test, it
  // must be in place before the first evaluation.
  TDecimalSeparatorGuard comma(u',');
  // There is no fixture or context column because these expressions touch no nodes. They cover a
  // plain fraction, both directions of exponent and a whole number, which has no separator to
  // replace. The 16 digits of 1234567890123456 are rounded to 15, giving 1,23456789012346E15. The
  // row with 1E0 shows that exponent form is only an output format: XPath has no such literal, so
  // it is a syntax error.
  const struct {
    const char16_t* expression;
    const char16_t* expected;
  } cases[] = {
      {u"2.5", u"n:2,5"},
      {u"string(0.5)", u"s:0,5"},
      {u"1.5 * 1E0", u"ERR:"},
      {u"0.00000015", u"n:1,5E-7"},
      {u"1234567890123456", u"n:1,23456789012346E15"},
      {u"10", u"n:10"},
      {u"number(string(2.5))", u"n:NaN"},  // the comma text is no XPath number
  };
  // There is no try block here, unlike in the table test, so an exception would end this test at
  // the row that raised it.
  for (const auto& c : cases) {
    TXPathExpression x(nullptr);
    // Takes the document node directly instead of looking up "/". Which node it is makes no
    // difference to these expressions; they only need a context to be evaluated in.
    x.SetContextNode(docs[0]->doc);
    x.SetExpression(c.expression);
    // EXPECT_EQ lets the remaining rows run after a mismatch. Both sides are converted to UTF-8 so
    // that GoogleTest prints them as readable text, and the expression is added to the message
    // because the values alone would not tell which row failed.
    EXPECT_EQ(StringToUtf8(XPathValueText(x)), StringToUtf8(c.expected)) << StringToUtf8(c.expression);
  }
}

}  // namespace
