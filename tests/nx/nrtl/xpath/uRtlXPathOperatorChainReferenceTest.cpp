// Operator chains without brackets compared with a precedence-climbing
// evaluator: or, and, equality, relational, additive, multiplicative and
// unary minus, loosest to tightest, each level left-associative.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "tests/nx/nrtl/XPathTestSupport.h"

namespace xpath_chain_ref {

using Value = std::variant<double, bool>;

double Num(const Value& v) { return std::holds_alternative<bool>(v) ? (std::get<bool>(v) ? 1 : 0) : std::get<double>(v); }
// Zero of either sign and NaN count as false, as XPath's boolean() has it; infinities count as
// true.
bool Bool(const Value& v) {
  if (std::holds_alternative<bool>(v)) return std::get<bool>(v);
  double d = std::get<double>(v);
  return d != 0 && !std::isnan(d);
}

// Parse and Unary share the cursor i, and neither checks that an operand is there, so the tokens
// must form a complete chain.
struct Evaluator {
  std::vector<std::string> toks;
  size_t i = 0;
  // Zero lies below the smallest min in use, 1, so a token that is no operator would end the loop
  // in Parse.
  static int Level(const std::string& op) {
    if (op == "or") return 1;
    if (op == "and") return 2;
    if (op == "=" || op == "!=") return 3;
    if (op == "<" || op == "<=" || op == ">" || op == ">=") return 4;
    if (op == "+" || op == "-") return 5;
    if (op == "*" || op == "div" || op == "mod") return 6;
    return 0;
  }
  Value Unary() {
    if (toks[i] == "-") {
      ++i;
      // The recursion takes a run of minus signs before any binary operator is seen, so "- 2 * 3"
      // is (-2) * 3.
      return -Num(Unary());
    }
    return std::stod(toks[i++]);
  }
  Value Parse(int min) {
    Value left = Unary();
    while (i < toks.size() && Level(toks[i]) >= min) {
      std::string op = toks[i++];
      // Asking for one level more leaves an operator of equal level to this loop. In "8 - 4 - 2"
      // the right side stops after 4, which gives (8 - 4) - 2 = 2.
      Value right = Parse(Level(op) + 1);
      left = Apply(op, left, right);
    }
    return left;
  }
  static Value Apply(const std::string& op, const Value& a, const Value& b) {
    if (op == "or") return Bool(a) || Bool(b);
    if (op == "and") return Bool(a) && Bool(b);
    // One boolean operand turns the comparison into a boolean one: "1 < 2 = 3" compares true with
    // Bool(3) and is true, where numbers would compare 1 with 3.
    bool anyBool = std::holds_alternative<bool>(a) || std::holds_alternative<bool>(b);
    if (op == "=") return anyBool ? Bool(a) == Bool(b) : Num(a) == Num(b);
    if (op == "!=") return anyBool ? Bool(a) != Bool(b) : Num(a) != Num(b);
    double x = Num(a), y = Num(b);
    if (op == "<") return x < y;
    if (op == "<=") return x <= y;
    if (op == ">") return x > y;
    if (op == ">=") return x >= y;
    if (op == "+") return x + y;
    if (op == "-") return x - y;
    if (op == "*") return x * y;
    if (op == "div") return x / y;
    // mod: x - t * y with t the quotient truncated to a signed 64-bit integer, the
    // integer-indefinite value when it does not fit (so x mod 0 is x).
    double q = x / y;
    // The bounds are tested before the cast because converting a double out of range is undefined.
    // A quotient of exactly -2^63 fails the strict test but gets the same value from the other
    // branch.
    int64_t t = std::isfinite(q) && q > -9223372036854775808.0 && q < 9223372036854775808.0
                    ? static_cast<int64_t>(q)
                    : INT64_MIN;
    return x - static_cast<double>(t) * y;
  }
};

TEST(XPathOperatorChainReference, ChainsFollowPrecedenceAndAssociativity) {
  std::mt19937 rng(6176);
  TXPathDoc d("<r/>");
  TDomNode* context = d.doc->DocumentElement();
  const std::vector<std::string> ops = {"or", "and", "=", "!=", "<", "<=", ">", ">=", "+", "-", "*", "div", "mod"};
  const std::vector<std::string> operands = {"0", "1", "2", "3", "7", "0.5", "10", "9223372036854775807", "99999999999999999999", ".25"};
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::string> toks;
    std::string text;
    auto add = [&](const std::string& t) {
      toks.push_back(t);
      text += (text.empty() ? "" : " ") + t;
    };
    for (int k = static_cast<int>(rng() % 6); k >= 0; --k) {
      // This runs once when the draw is 0, so about one operand in four gets a minus sign.
      for (int m = static_cast<int>(rng() % 4); m == 0; m = 1) add("-");
      add(operands[rng() % operands.size()]);
      if (k > 0) add(ops[rng() % ops.size()]);
    }
    Evaluator ev{toks};
    double want = Num(ev.Parse(1));
    double got = context->EvaluateToNumber(String(text.begin(), text.end()));
    // NaN is unequal to itself, so ASSERT_EQ would fail on two matching NaN results.
    if (std::isnan(want)) {
      ASSERT_TRUE(std::isnan(got)) << text;
    } else {
      ASSERT_EQ(got, want) << text;
    }
  }
}

}  // namespace xpath_chain_ref
