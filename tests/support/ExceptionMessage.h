// The message of the exception a call raises.
#pragma once

#include "platform/SysUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>

namespace nx_test {

// The message of the E (or descendant) that aCall raises; a test failure and an empty
// text when it raises nothing. Other exceptions pass through.
template <class E, class F>
String MessageOf(F&& aCall) {
  try {
    aCall();
  } catch (const E& e) {
    return e.Message();
  }
  ADD_FAILURE() << "nothing raised";
  return String();
}

namespace detail {

template <class E, class Match>
::testing::AssertionResult Raises(const std::function<void()>& aCall, Match&& aMatch) {
  try {
    aCall();
  } catch (const E& e) {
    if (aMatch(std::string(e.what()))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "message was \"" << e.what() << "\"";
  } catch (const std::exception& e) {
    return ::testing::AssertionFailure() << "other exception " << typeid(e).name() << ": " << e.what();
  }
  return ::testing::AssertionFailure() << "nothing raised";
}

}  // namespace detail

// Checks that aCall raises E (or a descendant) with the UTF-8 text aMessage.
template <class E>
::testing::AssertionResult RaisesWith(const std::function<void()>& aCall, const std::string& aMessage) {
  return detail::Raises<E>(aCall, [&](const std::string& m) { return m == aMessage; });
}

// Checks that aCall raises E (or a descendant) whose UTF-8 message contains aPart.
template <class E>
::testing::AssertionResult RaisesWithPart(const std::function<void()>& aCall, const std::string& aPart) {
  return detail::Raises<E>(aCall, [&](const std::string& m) { return m.find(aPart) != std::string::npos; });
}

}  // namespace nx_test
