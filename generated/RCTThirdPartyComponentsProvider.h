#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSObject.h"

// The component table: component name to the class object (an ObjCClass) of the view that draws
// it. Made once, at the first query, from the component source fixed when the application is
// built; never changed afterwards.
class RCTThirdPartyComponentsProvider final : public NSObject {
 public:
  // The package kinds the source is grouped by, in the order the groups appear.
  enum class Kind {
    signInButton,
    animationView,
    richTextInput,
    pager,
    safeAreaProvider,
    safeAreaView,
    gestureButton,
    vectorGraphics,
    navigation,
  };
  struct SourceRow {
    Kind kind;
    std::string_view componentName;
    std::string_view className;
  };

  // The table. Safe from any thread: concurrent first callers wait until it is made, and every
  // call answers the identical object.
  static std::shared_ptr<const NSDictionary> thirdPartyFabricComponents();

  // Builds a table from rows: each class is looked up by name once. A row whose class is not in
  // the program is left out (the runtime then finds no view for that component) and reported as
  // a warning through the runtime's error log.
  static std::shared_ptr<NSDictionary> buildThirdPartyComponents(std::span<const SourceRow> rows);

  // This application's 54 rows, in order.
  static std::span<const SourceRow> source();
  // How many times the process-wide table has been built (once at most).
  static std::size_t tableBuildCount();
};
