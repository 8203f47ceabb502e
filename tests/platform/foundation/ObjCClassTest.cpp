/*
 * Tests a registry of classes modelled on the Objective-C runtime. Classes are registered from
 * descriptions, looked up by name, and answer class and instance selectors, with subclasses
 * inheriting both. Two classes registered at load time check that each class's own load method
 * runs once, before the executable's initialisers. The greeter classes are registered lazily
 * through function-local statics, so every test shares one registration; the loud greeter
 * registers its superclass first.
 */
#include "platform/foundation/ObjCClass.h"

#include <gtest/gtest.h>

#include "platform/foundation/LoadOrder.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/ObjCClassBuilder.h"

namespace {

// Counts calls to TestLoadingClass's load method. The last test expects 1 both when the priority-0
// initialiser copied it and after objc_callLoadMethods is called again.
int gLoads = 0;
// Stays -1 if noteLoadsBeforeMain never ran, so a missing initialiser run shows as -1 rather than
// as a count of 0.
int gLoadsBeforeMain = -1;

// A class with a load method of its own, and a subclass without one.
TALVORIN_AT_LOAD(TALVORIN_LOAD_CLASSES, registerLoadingClasses) {
  ObjCClass::Description loading;
  loading.name = "TestLoadingClass";
  // The returned empty Id is ignored; only the side effect on gLoads is checked.
  loading.classMethods["load"] = [] {
    ++gLoads;
    return Id();
  };
  objc_registerClass(std::move(loading));
  // This subclass has no class methods of its own, so the load it inherits must not be sent to it,
  // or gLoads would reach 2.
  ObjCClass::Description subclass;
  subclass.name = "TestLoadingSubclass";
  subclass.superclassName = "TestLoadingClass";
  objc_registerClass(std::move(subclass));
}

// Snapshots gLoads at this initialiser, which the last test expects to already hold the single
// load.
TALVORIN_AT_LOAD(TALVORIN_LOAD_INITIALISER(0), noteLoadsBeforeMain) { gLoadsBeforeMain = gLoads; }

class Greeter : public NSObject {
 public:
  std::string greeting = "hello";
};

// Registered once for the whole test program, as load-time registration would.
const Class& greeterClass() {
  // A function-local static is initialised once, and a second registration under the same name
  // stops the program, as the death test below shows.
  static const Class cls = [] {
    ObjCClass::Description d;
    d.name = "TestGreeter";
    d.initializer = [] { return std::make_shared<Greeter>(); };
    d.classMethods["kind"] = [] { return NSString::make("greeter"); };
    // The cast to Greeter holds only because both greeter initialisers make Greeter objects.
    d.instanceMethods["greeting"] = [](NSObject& self, std::span<const Id>) -> Id {
      return NSString::make(static_cast<Greeter&>(self).greeting);
    };
    return objc_registerClass(std::move(d));
  }();
  return cls;
}

const Class& loudGreeterClass() {
  static const Class cls = [] {
    // Registers TestGreeter first, so the superclass named below is already registered.
    greeterClass();
    ObjCClass::Description d;
    d.name = "Talvorin.LoudGreeter";
    d.superclassName = "TestGreeter";
    d.initializer = [] {
      auto g = std::make_shared<Greeter>();
      g->greeting = "HELLO";
      return g;
    };
    return objc_registerClass(std::move(d));
  }();
  return cls;
}

std::string text(const Id& object) {
  auto s = std::dynamic_pointer_cast<NSString>(object);
  return s ? s->value() : "<none>";
}

TEST(ObjCClassTest, LooksClassesUpByTheirRuntimeNames) {
  EXPECT_EQ(NSClassFromString("TestGreeter"), greeterClass());
  EXPECT_EQ(NSClassFromString("Talvorin.LoudGreeter"), loudGreeterClass());
  EXPECT_EQ(NSClassFromString("LoudGreeter"), nullptr) << "a qualified name has no bare alias";
  EXPECT_EQ(NSClassFromString("NoSuchClass"), nullptr);
  EXPECT_EQ(NSClassFromString(""), nullptr);
  EXPECT_EQ(NSStringFromClass(loudGreeterClass()), "Talvorin.LoudGreeter");
  EXPECT_EQ(NSStringFromClass(Class()), "");
}

TEST(ObjCClassTest, SubclassesInheritMethodsAndKnowTheirAncestors) {
  const Class root = NSClassFromString("NSObject");
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(loudGreeterClass()->isSubclassOfClass(*greeterClass()));
  EXPECT_TRUE(loudGreeterClass()->isSubclassOfClass(*root));
  // A class counts as a subclass of itself.
  EXPECT_TRUE(greeterClass()->isSubclassOfClass(*greeterClass()));
  EXPECT_FALSE(greeterClass()->isSubclassOfClass(*loudGreeterClass()));
  EXPECT_TRUE(loudGreeterClass()->respondsToSelector("kind"));
  EXPECT_EQ(text(loudGreeterClass()->performSelector("kind")), "greeter");
  // "kind" above is answered only through inheritance, since the subclass has no class methods of
  // its own.
  EXPECT_TRUE(loudGreeterClass()->ownClassMethodNames().empty());
}

TEST(ObjCClassTest, InstancesAreMadeByThePlainInitialiserAndAnswerTheirMethods) {
  Id object = loudGreeterClass()->newInstance();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(&object->objcClass(), loudGreeterClass().get());
  EXPECT_TRUE(object->isKindOfClass(*greeterClass()));
  EXPECT_TRUE(object->respondsToSelector("greeting"));
  // "HELLO" shows that the subclass's initialiser, not the superclass's, made the instance.
  EXPECT_EQ(text(object->performSelector("greeting")), "HELLO");
}

TEST(ObjCClassTest, UnknownSelectorsAnswerNone) {
  Id object = greeterClass()->newInstance();
  EXPECT_FALSE(object->respondsToSelector("shout"));
  EXPECT_EQ(object->performSelector("shout"), nullptr);
  EXPECT_FALSE(greeterClass()->respondsToSelector("shout"));
  EXPECT_EQ(greeterClass()->performSelector("shout"), nullptr);
}

class Counter : public NSObject {};
class Unregistered : public NSObject {};

TEST(ObjCClassTest, AnObjectMadeInCxxBelongsToTheClassOfItsTypeWhenThatTypeIsUnambiguous) {
  // The builder ties the C++ type Counter to the class, which is what lets a Counter made with
  // make_shared report TestCounter. Static, so the registration happens once even if the body runs
  // again.
  static const Class counter =
      ObjCClassBuilder<Counter>("TestCounter").method("tick", [](Counter&) {}).registerClass();
  auto direct = std::make_shared<Counter>();
  EXPECT_EQ(&direct->objcClass(), counter.get());
  EXPECT_TRUE(direct->respondsToSelector("tick"));

  // The greeter classes were described without a C++ type, so a Greeter made in C++ is claimed by
  // neither of them.
  loudGreeterClass();
  EXPECT_EQ(std::make_shared<Greeter>()->objcClass().name(), "NSObject");
  EXPECT_EQ(std::make_shared<Unregistered>()->objcClass().name(), "NSObject");
  EXPECT_FALSE(std::make_shared<Unregistered>()->respondsToSelector("greeting"));
}

TEST(ObjCClassDeathTest, RegisteringANameTwiceStopsWithAMessage) {
  greeterClass();
  // EXPECT_DEATH runs the block in a child process, so the duplicate registration does not end
  // this test program.
  EXPECT_DEATH(
      {
        ObjCClass::Description d;
        d.name = "TestGreeter";
        objc_registerClass(std::move(d));
      },
      "class \"TestGreeter\" is registered twice");
}

}  // namespace

namespace {

TEST(ObjCClassLoadTest, EachClassOwnLoadRunsOnceBeforeTheExecutablesInitialisers) {
  EXPECT_EQ(gLoadsBeforeMain, 1) << "the subclass inherits load but is not sent it";
  // A second call must not run any load method again, so the count stays 1.
  objc_callLoadMethods();
  EXPECT_EQ(gLoads, 1);
}

}  // namespace
