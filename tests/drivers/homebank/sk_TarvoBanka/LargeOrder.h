// A large payment order made of the example order's rows.
#pragma once

#include <string>

namespace nx_test {

// The order AOrder with its rows repeated ATimes times.
inline std::string RepeatedRows(const std::string& AOrder, int ATimes) {
  const size_t from = AOrder.find("<Rows>") + 6, to = AOrder.find("</Rows>");
  std::string order = AOrder.substr(0, from);
  for (int i = 0; i < ATimes; ++i) order += AOrder.substr(from, to - from);
  return order + AOrder.substr(to);
}

}  // namespace nx_test
