// Small value types and functional helpers:
// - TVoid: the result type of operations that return nothing;
// - TProcRef<A...> / TFuncRef<A..., R>: reference-counted callables (copies share the
//   callable and whatever it captured; an unassigned reference is nil);
// - TMaybe<T>: an optional value; TVec<T>: an immutable vector whose copies share
//   their items; TThunk<T>: a value computed on first use; TPair<T1,T2>;
//   TEither<L,R>: a value of one of two types;
// - the static classes Func, Maybe, Vec, Thunk, Pair and Either.
#pragma once

#include "platform/classes/Generics.h"
#include "platform/runtime/Interfaces.h"
#include "platform/runtime/SysUtils.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

struct TVoid {
  friend constexpr bool operator==(TVoid, TVoid) { return true; }
  friend constexpr bool operator<(TVoid, TVoid) { return false; }
  friend constexpr bool operator>(TVoid, TVoid) { return false; }
};

// ---------------------------------------------------------------------------
// Callable references

namespace nx_detail {

template <class R, class... A>
class ICallable : public virtual IInterface {
 public:
  virtual R Invoke(const A&... args) = 0;
};

template <class F, class R, class... A>
class TCallable final : public TInterfacedObject, public ICallable<R, A...> {
 public:
  explicit TCallable(F f) : fFunc(std::move(f)) {}
  R Invoke(const A&... args) override {
    if constexpr (std::is_void_v<R>)
      fFunc(args...);
    else
      return fFunc(args...);
  }

 private:
  F fFunc;
};

[[noreturn]] void RaiseUnassignedCallable();

}  // namespace nx_detail

template <class R, class... A>
class TCallableRef {
 public:
  TCallableRef() noexcept = default;
  TCallableRef(std::nullptr_t) noexcept {}
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, TCallableRef> &&
                                              !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
                                              std::is_invocable_r_v<R, std::decay_t<F>&, const A&...>>>
  TCallableRef(F&& f) : fRef(new nx_detail::TCallable<std::decay_t<F>, R, A...>(std::forward<F>(f))) {}

  R operator()(const A&... args) const {
    if (!fRef) nx_detail::RaiseUnassignedCallable();
    return fRef->Invoke(args...);
  }
  explicit operator bool() const noexcept { return static_cast<bool>(fRef); }
  friend bool operator==(const TCallableRef& a, std::nullptr_t) noexcept { return !a.fRef; }

 private:
  TIntfPtr<nx_detail::ICallable<R, A...>> fRef;
};

// A callable without result: TProcRef<> takes no argument, TProcRef<T> one, ...
template <class... A>
using TProcRef = TCallableRef<void, A...>;

namespace nx_detail {
template <class Seq, class... Ts>
struct FuncRefOf;
template <size_t... I, class... Ts>
struct FuncRefOf<std::index_sequence<I...>, Ts...> {
  using Tuple = std::tuple<Ts...>;
  using type = TCallableRef<std::tuple_element_t<sizeof...(Ts) - 1, Tuple>, std::tuple_element_t<I, Tuple>...>;
};
}  // namespace nx_detail

// A callable with a result, the result type last: TFuncRef<R>, TFuncRef<T, R>, ...
template <class... Ts>
using TFuncRef = typename nx_detail::FuncRefOf<std::make_index_sequence<sizeof...(Ts) - 1>, Ts...>::type;

// ---------------------------------------------------------------------------
// TMaybe

template <class T>
struct TMaybe {
  bool fIsJust = false;
  T fValue{};

  TMaybe() = default;
  TMaybe(bool AIsNothing, T AValue) : fIsJust(!AIsNothing), fValue(std::move(AValue)) {}

  bool GetIsNothing() const { return !fIsJust; }
  bool GetIsJust() const { return fIsJust; }
  // Calls exactly one of the two: AJust with the value, or ANothing.
  void Match(const TProcRef<T>& AJust, const TProcRef<>& ANothing) const {
    if (fIsJust)
      AJust(fValue);
    else
      ANothing();
  }
};

class Maybe {
 public:
  Maybe() = delete;
  template <class T>
  static TMaybe<T> Just(T AValue) {
    return TMaybe<T>(false, std::move(AValue));
  }
  template <class T>
  static TMaybe<T> Nothing() {
    return TMaybe<T>(true, T{});
  }
  template <class T, class R>
  static R Match(const TMaybe<T>& AMaybe, const TFuncRef<T, R>& AJust, const TFuncRef<R>& ANothing) {
    return AMaybe.fIsJust ? AJust(AMaybe.fValue) : ANothing();
  }
};

// ---------------------------------------------------------------------------
// TVec

namespace nx_detail {
[[noreturn]] void RaiseVecIndex();
}

template <class T>
class TVec {
 public:
  using TItems = TArray<T>;

  TVec() = default;
  // Takes the array over (no copy of the items).
  explicit TVec(TItems AItems)
      : fItems(AItems.empty() ? nullptr : std::make_shared<const TItems>(std::move(AItems))) {}
  // A new vector over a copy of the given items.
  static TVec FromArray(std::initializer_list<T> AItems) { return TVec(TItems(AItems)); }
  static TVec FromArray(const TItems& AItems) { return TVec(TItems(AItems)); }

  Integer GetCount() const { return fItems ? Integer(fItems->size()) : 0; }
  T GetItem(Integer AIndex) const {
    if (AIndex < 0 || AIndex >= GetCount()) nx_detail::RaiseVecIndex();
    return (*fItems)[AIndex];
  }
  const TItems& Items() const {
    static const TItems empty;
    return fItems ? *fItems : empty;
  }

  class TEnumerator : public ::TEnumerator<T> {
   public:
    explicit TEnumerator(std::shared_ptr<const TItems> AItems) : fItems(std::move(AItems)) {}
    T GetCurrent() override {
      if (fIndex < 0 || !fItems || fIndex >= Integer(fItems->size())) nx_detail::RaiseVecIndex();
      return (*fItems)[fIndex];
    }
    bool MoveNext() override {
      if (fItems && fIndex + 1 < Integer(fItems->size())) {
        ++fIndex;
        return true;
      }
      return false;
    }

   private:
    std::shared_ptr<const TItems> fItems;
    Integer fIndex = -1;
  };
  // A new enumerator sharing the items; the caller owns it.
  std::unique_ptr<TEnumerator> GetEnumerator() const { return std::make_unique<TEnumerator>(fItems); }

  auto begin() const { return Items().begin(); }
  auto end() const { return Items().end(); }

 private:
  std::shared_ptr<const TItems> fItems;
};

class Vec {
 public:
  Vec() = delete;
  static bool All(const TVec<bool>& AVec);
  static bool Any(const TVec<bool>& AVec);
  // True unless the predicate says false for an item; stops at the first false.
  template <class T>
  static bool All(const TVec<T>& AVec, const TFuncRef<T, bool>& APredicate) {
    for (Integer i = 0; i < AVec.GetCount(); ++i)
      if (!APredicate(AVec.GetItem(i))) return false;
    return true;
  }
  // True when the predicate says true for an item; stops at the first true.
  template <class T>
  static bool Any(const TVec<T>& AVec, const TFuncRef<T, bool>& APredicate) {
    for (Integer i = 0; i < AVec.GetCount(); ++i)
      if (APredicate(AVec.GetItem(i))) return true;
    return false;
  }
  template <class T>
  static TVec<T> FromArray(std::initializer_list<T> AItems) {
    return TVec<T>::FromArray(AItems);
  }
  template <class T>
  static TVec<T> Empty() {
    return TVec<T>();
  }
  template <class T>
  static TArray<T> ToArray(const TVec<T>& AVec) {
    return AVec.Items();
  }
  template <class T>
  static TArray<T> CopyItems(const TArray<T>& AItems) {
    return AItems;
  }
  // Item i of the result is AFunc of item i, computed in index order.
  template <class T, class R>
  static TArray<R> MapArray(const TArray<T>& AItems, const TFuncRef<T, R>& AFunc) {
    TArray<R> out;
    out.reserve(AItems.size());
    for (const T& v : AItems) out.push_back(AFunc(v));
    return out;
  }
  template <class T, class R>
  static TVec<R> Map(const TVec<T>& AVec, const TFuncRef<T, R>& AFunc) {
    return TVec<R>(MapArray<T, R>(AVec.Items(), AFunc));
  }
  // The items for which APredicate is true, in order; it is called once per item.
  template <class T>
  static TVec<T> Filter(const TVec<T>& AVec, const TFuncRef<T, bool>& APredicate) {
    TArray<T> kept;
    kept.reserve(size_t(AVec.GetCount()));
    for (const T& v : AVec)
      if (APredicate(v)) kept.push_back(v);
    return TVec<T>(std::move(kept));
  }
  // A sorted copy by the default order of T; AVec is unchanged.
  template <class T>
  static TVec<T> Sort(const TVec<T>& AVec) {
    TArray<T> items = CopyItems(AVec.Items());
    std::stable_sort(items.begin(), items.end(),
                     [](const T& a, const T& b) { return nx_detail::DefaultCompare(a, b) < 0; });
    return TVec<T>(std::move(items));
  }
  // Runs of neighbours: item i joins the group of item i - 1 when
  // APredicate(item i, item i - 1) is true. Fewer than two items: one group, AVec.
  template <class T>
  static TVec<TVec<T>> GroupAdjacent(const TVec<T>& AVec, const TFuncRef<T, T, bool>& APredicate) {
    if (AVec.GetCount() < 2) return TVec<TVec<T>>(TArray<TVec<T>>{AVec});
    TArray<TVec<T>> groups;
    TArray<T> current{AVec.GetItem(0)};
    for (Integer i = 1; i < AVec.GetCount(); ++i) {
      T item = AVec.GetItem(i);
      if (!APredicate(item, AVec.GetItem(i - 1))) {
        groups.push_back(TVec<T>(std::move(current)));
        current.clear();
      }
      current.push_back(std::move(item));
    }
    groups.push_back(TVec<T>(std::move(current)));
    return TVec<TVec<T>>(std::move(groups));
  }
};

// ---------------------------------------------------------------------------
// TThunk, TPair, TEither

template <class T>
struct TThunk {
  TFuncRef<T> fFunc;
  TMaybe<T> fValue;

  TThunk() = default;
  explicit TThunk(TFuncRef<T> AFunc) : fFunc(std::move(AFunc)), fValue(Maybe::Nothing<T>()) {}
  // Computes the value on the first call; a failed computation is tried again.
  T GetValue() {
    if (!fValue.fIsJust) fValue = Maybe::Just<T>(fFunc());
    return fValue.fValue;
  }
};

class Thunk {
 public:
  Thunk() = delete;
  template <class T>
  static TThunk<T> From(TFuncRef<T> AFunc) {
    return TThunk<T>(std::move(AFunc));
  }
};

template <class T1, class T2>
struct TPair {
  T1 fFirst{};
  T2 fSecond{};
  TPair() = default;
  TPair(T1 AFirst, T2 ASecond) : fFirst(std::move(AFirst)), fSecond(std::move(ASecond)) {}
};

class Pair {
 public:
  Pair() = delete;
  template <class T1, class T2>
  static TPair<T1, T2> Create(T1 AFirst, T2 ASecond) {
    return TPair<T1, T2>(std::move(AFirst), std::move(ASecond));
  }
};

template <class L, class R>
struct TEither {
  bool fIsLeft = false;
  L fLeft{};
  R fRight{};

  TEither() = default;
  TEither(bool AIsLeft, L ALeft, R ARight) : fIsLeft(AIsLeft), fLeft(std::move(ALeft)), fRight(std::move(ARight)) {}
  static TEither FromLeft(L ALeft) { return TEither(true, std::move(ALeft), R{}); }
  static TEither FromRight(R ARight) { return TEither(false, L{}, std::move(ARight)); }
  bool GetIsRight() const { return !fIsLeft; }
};

class Either {
 public:
  Either() = delete;
  template <class L, class R>
  static TEither<L, R> Left(L ALeft) {
    return TEither<L, R>::FromLeft(std::move(ALeft));
  }
  template <class L, class R>
  static TEither<L, R> Right(R ARight) {
    return TEither<L, R>::FromRight(std::move(ARight));
  }
};

// ---------------------------------------------------------------------------
// Func

class Func {
 public:
  Func() = delete;
  // A callable that runs AProc only when at least AInterval ms have passed since it
  // was made or since the end of the last run; other calls are dropped, never
  // carried out later. Meant to be called from one thread at a time.
  static TProcRef<> Debounce(TProcRef<> AProc, Cardinal AInterval);
};
