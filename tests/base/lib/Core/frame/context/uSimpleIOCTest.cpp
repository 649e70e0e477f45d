#include "base/lib/Core/frame/context/uSimpleIOC.h"
#include "tests/support/ExceptionMessage.h"

#include <gtest/gtest.h>

namespace {

class IProbe : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{2B9F2C51-7A55-4C4E-9D71-3C0B7B1E6A01}");
  virtual int Tag() = 0;
};
class TProbe : public TInterfaced<TInterfacedObject, IProbe> {
 public:
  explicit TProbe(int tag) : fTag(tag) {}
  int Tag() override { return fTag; }

 private:
  int fTag;
};

TIOCFunc Factory(int tag, int* calls = nullptr) {
  return [tag, calls] {
    if (calls) ++*calls;
    return TIntfPtr<IInterface>(static_cast<IProbe*>(NxCreate<TProbe>(tag)));
  };
}

int TagOf(const TIntfPtr<IInterface>& obj) { return Supports<IProbe>(obj)->Tag(); }

using nx_test::MessageOf;

TEST(SimpleIOC, RegisteredFactoryMakesANewObjectOnEveryCall) {
  auto ioc = NewSimpleIOC();
  int calls = 0;
  ioc->RegisterType(u"Frame", Factory(1, &calls));
  auto a = ioc->New(u"Frame");
  auto b = ioc->NewInstance(u"frame");  // keys ignore case; the second entry is New
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(a == b);
  EXPECT_EQ(TagOf(a), 1);
}

TEST(SimpleIOC, ErrorsCarryTheirTextsAndLeaveTheContainerUnchanged) {
  auto ioc = NewSimpleIOC();
  ioc->RegisterType(u"Frame", Factory(1));
  EXPECT_EQ(MessageOf<ESimpleIOC_AlreadyRegistered>([&] { ioc->RegisterType(u"FRAME", Factory(2)); }),
            u"Druhá registrácia triedy FRAME!");
  EXPECT_EQ(TagOf(ioc->New(u"Frame")), 1);
  EXPECT_EQ(MessageOf<ESimpleIOC_HaveNotBeenRegistered>([&] { ioc->New(u"Nothing"); }),
            u"Trieda Nothing nebola registrovaná!");
  EXPECT_EQ(MessageOf<ESimpleIOC_HaveNotBeenRegistered>([&] { ioc->New(u""); }), u"Trieda  nebola registrovaná!");
  // The name is checked before the factory.
  EXPECT_EQ(MessageOf<ESimpleIOC_EmptyTypeName>([&] { ioc->RegisterType(u"", nullptr); }), u"Názov musí byť vyplnený!");
  EXPECT_EQ(MessageOf<ESimpleIOC_NilProc>([&] { ioc->RegisterType(u"X", nullptr); }),
            u"Prečo pre typ X musí byť odovzdaná!");
  EXPECT_EQ(MessageOf<ESimpleIOC_NilProc>([&] { ioc->Exchange(u"Frame", nullptr); }),
            u"Prečo pre typ Frame musí byť odovzdaná!");
  EXPECT_THROW(ioc->New(u"X"), ESimpleIOC_HaveNotBeenRegistered);
}

TEST(SimpleIOC, ExchangeOverridesUntilRestoreAll) {
  auto ioc = NewSimpleIOC();
  ioc->RegisterType(u"{E90047BC-1560-4962-8850-955DDFD97353}", Factory(1));
  ioc->RegisterType(u"Frame", Factory(10));
  ioc->Exchange(u"Frame", Factory(11));
  EXPECT_EQ(TagOf(ioc->New(u"Frame")), 11);
  ioc->Exchange(u"frame", Factory(12));
  EXPECT_EQ(TagOf(ioc->New(u"Frame")), 12);
  ioc->Exchange(u"Unknown", Factory(20));  // becomes an ordinary registration
  ioc->RestoreAll();
  EXPECT_EQ(TagOf(ioc->New(u"Frame")), 10);
  EXPECT_EQ(TagOf(ioc->New(u"Unknown")), 20);
  EXPECT_EQ(TagOf(ioc->New(u"{e90047bc-1560-4962-8850-955ddfd97353}")), 1);
}

TEST(SimpleIOC, FactoryFailuresAndEmptyResultsPassOut) {
  auto ioc = NewSimpleIOC();
  ioc->RegisterType(u"Fails", [] () -> TIntfPtr<IInterface> { throw EInvalidOperation(u"boom"); });
  ioc->RegisterType(u"Empty", [] { return TIntfPtr<IInterface>(); });
  EXPECT_THROW(ioc->New(u"Fails"), EInvalidOperation);
  EXPECT_FALSE(ioc->New(u"Empty"));
}

TEST(SimpleIOC, KeysOutsideASCIICompareWithoutCase) {
  auto ioc = NewSimpleIOC();
  ioc->RegisterType(u"Účet", Factory(1));
  EXPECT_EQ(TagOf(ioc->New(u"ÚČET")), 1);
  EXPECT_EQ(TagOf(ioc->New(u"účet")), 1);
  EXPECT_EQ(MessageOf<ESimpleIOC_AlreadyRegistered>([&] { ioc->RegisterType(u"ÚČET", Factory(2)); }),
            u"Druhá registrácia triedy ÚČET!");
  EXPECT_THROW(ioc->New(u"Ucet"), ESimpleIOC_HaveNotBeenRegistered);
  // A key beyond the basic plane and one holding a NUL are ordinary texts.
  ioc->RegisterType(u"\U0001F600", Factory(3));
  ioc->RegisterType(String(u"a\0b", 3), Factory(4));
  EXPECT_EQ(TagOf(ioc->New(u"\U0001F600")), 3);
  EXPECT_EQ(TagOf(ioc->New(String(u"a\0b", 3))), 4);
  EXPECT_THROW(ioc->New(u"a"), ESimpleIOC_HaveNotBeenRegistered);
}

// A factory that exchanges or restores its own key while it runs keeps running to its end
// (New holds its own reference to it); the next New takes the container's new state.
TEST(SimpleIOC, AFactoryMayChangeTheContainerWhileItRuns) {
  auto ioc = NewSimpleIOC();
  INxSimpleIOC* container = ioc.get();
  ioc->RegisterType(u"Key", Factory(1));
  ioc->Exchange(u"Key", [container, tag = 2] {
    container->Exchange(u"Key", Factory(3));  // replaces the running factory
    return TIntfPtr<IInterface>(static_cast<IProbe*>(NxCreate<TProbe>(tag)));
  });
  EXPECT_EQ(TagOf(ioc->New(u"Key")), 2);
  EXPECT_EQ(TagOf(ioc->New(u"Key")), 3);
  ioc->Exchange(u"Key", [container, tag = 4] {
    container->RestoreAll();  // drops the running factory
    return TIntfPtr<IInterface>(static_cast<IProbe*>(NxCreate<TProbe>(tag)));
  });
  EXPECT_EQ(TagOf(ioc->New(u"Key")), 4);
  EXPECT_EQ(TagOf(ioc->New(u"Key")), 1);
  // Registering another key from inside a factory.
  ioc->RegisterType(u"Outer", [container] {
    container->RegisterType(u"Inner", Factory(6));
    return container->New(u"Inner");
  });
  EXPECT_EQ(TagOf(ioc->New(u"Outer")), 6);
}

}  // namespace

namespace {
class TCountingIOC : public TNxSimpleIOC {
 public:
  int registers = 0;
 protected:
  void DoRegisterType(const String& AName, const TIOCFunc& AProc) override {
    ++registers;
    TNxSimpleIOC::DoRegisterType(AName, AProc);
  }
};

// Exchange on an unknown key registers through the virtual RegisterType, and checks its
// arguments first; many keys of both forms live in one sorted list and are found in any
// case.
TEST(SimpleIOC, ExchangeRegistersThroughTheVirtualOperation) {
  TIntfPtr<INxSimpleIOC> ioc(NxCreate<TCountingIOC>());
  auto* counting = dynamic_cast<TCountingIOC*>(ioc.get());
  ioc->Exchange(u"New", Factory(1));
  EXPECT_EQ(counting->registers, 1);  // an unknown key goes through the virtual RegisterType
  ioc->Exchange(u"new", Factory(2));
  EXPECT_EQ(counting->registers, 1);
  EXPECT_EQ(MessageOf<ESimpleIOC_EmptyTypeName>([&] { ioc->Exchange(u"", nullptr); }), u"Názov musí byť vyplnený!");
  EXPECT_EQ(MessageOf<ESimpleIOC_NilProc>([&] { ioc->Exchange(u"Unknown", nullptr); }),
            u"Prečo pre typ Unknown musí byť odovzdaná!");
  EXPECT_THROW(ioc->New(u"Unknown"), ESimpleIOC_HaveNotBeenRegistered);
  EXPECT_EQ(MessageOf<ESimpleIOC_EmptyTypeName>([&] { ioc->RegisterType(u"", Factory(1)); }), u"Názov musí byť vyplnený!");
  // many keys of both forms in one sorted list
  std::vector<String> keys;
  for (int i = 0; i < 200; ++i) {
    String k = (i % 3 == 0) ? u"{" + IntToStr(i * 7919) + u"-ABCD}" : (i % 3 == 1) ? u"Key-" + IntToStr(i) : u"key_" + IntToStr(i) + u"Ž";
    keys.push_back(k);
    ioc->RegisterType(k, Factory(i));
  }
  for (int i = 0; i < 200; ++i) EXPECT_EQ(TagOf(ioc->New(keys[i])), i) << StringToUtf8(keys[i]);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(TagOf(ioc->NewInstance(UpperCase(keys[i]))), i) << StringToUtf8(keys[i]);
  EXPECT_THROW(ioc->RegisterType(u"KEY-1", Factory(0)), ESimpleIOC_AlreadyRegistered);
  EXPECT_THROW(ioc->RegisterType(u"{0-abcd}", Factory(0)), ESimpleIOC_AlreadyRegistered);
  ioc->Exchange(u"Key-1", Factory(1001));
  ioc->Exchange(u"Key-4", Factory(1004));
  ioc->RestoreAll();
  EXPECT_EQ(TagOf(ioc->New(u"Key-1")), 1);
  EXPECT_EQ(TagOf(ioc->New(u"Key-4")), 4);
  EXPECT_EQ(TagOf(ioc->New(u"NEW")), 1);  // registered by Exchange: RestoreAll keeps it
}
}  // namespace
