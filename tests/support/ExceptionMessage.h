// The message of the exception a call raises.
#pragma once

#include "platform/runtime/SysUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>

namespace nx_test {

// The message of the E (or descendant) that ACall raises; a test failure and an empty
// text when it raises nothing. Other exceptions pass through.
template <class E, class F>
String MessageOf(F&& ACall) {
  try {
    ACall();
  } catch (const E& e) {
    return e.Message();
  }
  ADD_FAILURE() << "nothing raised";
  return String();
}

namespace detail {

template <class E, class Match>
::testing::AssertionResult Raises(const std::function<void()>& ACall, Match&& AMatch) {
  try {
    ACall();
  } catch (const E& e) {
    if (AMatch(std::string(e.what()))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "message was \"" << e.what() << "\"";
  } catch (const std::exception& e) {
    return ::testing::AssertionFailure() << "other exception " << typeid(e).name() << ": " << e.what();
  }
  return ::testing::AssertionFailure() << "nothing raised";
}

}  // namespace detail

// Checks that ACall raises E (or a descendant) with the UTF-8 text AMessage.
template <class E>
::testing::AssertionResult RaisesWith(const std::function<void()>& ACall, const std::string& AMessage) {
  return detail::Raises<E>(ACall, [&](const std::string& m) { return m == AMessage; });
}

// Checks that ACall raises E (or a descendant) whose UTF-8 message contains APart.
template <class E>
::testing::AssertionResult RaisesWithPart(const std::function<void()>& ACall, const std::string& APart) {
  return detail::Raises<E>(ACall, [&](const std::string& m) { return m.find(APart) != std::string::npos; });
}

}  // namespace nx_test
