/*
 * Builds and serves the process-wide map from component name to view class object. Fifty-four
 * fixed rows pair each component name with a class name. buildThirdPartyComponents looks each
 * class up once, collects classes and names into two vectors that match by index, and passes both
 * to NSDictionary in a single call. thirdPartyFabricComponents runs that build under a run-once
 * token, keeps the result in a pointer that is never destroyed, and counts the build so that
 * tableBuildCount can report it.
 */
#include "generated/RCTThirdPartyComponentsProvider.h"

#include <array>
#include <atomic>
#include <string>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ObjCClass.h"
#include "runtime/RCTLog.h"

namespace {

using Kind = RCTThirdPartyComponentsProvider::Kind;
using Row = RCTThirdPartyComponentsProvider::SourceRow;

// Rows whose class carries the component's own name, and rows whose class is the component
// name with "View" appended (the packages that keep their component and view classes apart).
constexpr std::array<Row, 54> kComponentSource{{
    {Kind::signInButton, "TLVSignInButton", "TLVSignInButton"},
    {Kind::animationView, "TLVAnimationView", "TLVAnimationView"},
    {Kind::richTextInput, "TLVRichTextInput", "TLVRichTextInputView"},
    {Kind::pager, "TLVPager", "TLVPagerView"},
    {Kind::safeAreaProvider, "TLVSafeAreaProvider", "TLVSafeAreaProvider"},
    {Kind::safeAreaView, "TLVSafeAreaView", "TLVSafeAreaView"},
    {Kind::gestureButton, "TLVGestureButton", "TLVGestureButton"},
    {Kind::vectorGraphics, "TLVVectorCanvas", "TLVVectorCanvas"},
    {Kind::vectorGraphics, "TLVVectorCircle", "TLVVectorCircle"},
    {Kind::vectorGraphics, "TLVVectorEllipse", "TLVVectorEllipse"},
    {Kind::vectorGraphics, "TLVVectorLine", "TLVVectorLine"},
    {Kind::vectorGraphics, "TLVVectorPath", "TLVVectorPath"},
    {Kind::vectorGraphics, "TLVVectorRect", "TLVVectorRect"},
    {Kind::vectorGraphics, "TLVVectorGroup", "TLVVectorGroup"},
    {Kind::vectorGraphics, "TLVVectorDefs", "TLVVectorDefs"},
    {Kind::vectorGraphics, "TLVVectorSymbol", "TLVVectorSymbol"},
    {Kind::vectorGraphics, "TLVVectorUse", "TLVVectorUse"},
    {Kind::vectorGraphics, "TLVVectorImage", "TLVVectorImage"},
    {Kind::vectorGraphics, "TLVVectorForeignObject", "TLVVectorForeignObject"},
    {Kind::vectorGraphics, "TLVVectorText", "TLVVectorText"},
    {Kind::vectorGraphics, "TLVVectorTextSpan", "TLVVectorTextSpan"},
    {Kind::vectorGraphics, "TLVVectorTextPath", "TLVVectorTextPath"},
    {Kind::vectorGraphics, "TLVVectorLinearGradient", "TLVVectorLinearGradient"},
    {Kind::vectorGraphics, "TLVVectorRadialGradient", "TLVVectorRadialGradient"},
    {Kind::vectorGraphics, "TLVVectorPattern", "TLVVectorPattern"},
    {Kind::vectorGraphics, "TLVVectorClipPath", "TLVVectorClipPath"},
    {Kind::vectorGraphics, "TLVVectorMask", "TLVVectorMask"},
    {Kind::vectorGraphics, "TLVVectorMarker", "TLVVectorMarker"},
    {Kind::vectorGraphics, "TLVVectorFilter", "TLVVectorFilter"},
    {Kind::vectorGraphics, "TLVVectorBlendEffect", "TLVVectorBlendEffect"},
    {Kind::vectorGraphics, "TLVVectorColorMatrixEffect", "TLVVectorColorMatrixEffect"},
    {Kind::vectorGraphics, "TLVVectorCompositeEffect", "TLVVectorCompositeEffect"},
    {Kind::vectorGraphics, "TLVVectorFloodEffect", "TLVVectorFloodEffect"},
    {Kind::vectorGraphics, "TLVVectorGaussianBlurEffect", "TLVVectorGaussianBlurEffect"},
    {Kind::vectorGraphics, "TLVVectorMergeEffect", "TLVVectorMergeEffect"},
    {Kind::vectorGraphics, "TLVVectorOffsetEffect", "TLVVectorOffsetEffect"},
    {Kind::navigation, "TLVFullWindowOverlay", "TLVFullWindowOverlay"},
    {Kind::navigation, "TLVModalScreen", "TLVModalScreenView"},
    {Kind::navigation, "TLVScreenContainer", "TLVScreenContainerView"},
    {Kind::navigation, "TLVScreenContentWrapper", "TLVScreenContentWrapperView"},
    {Kind::navigation, "TLVScreenFooter", "TLVScreenFooterView"},
    {Kind::navigation, "TLVScreen", "TLVScreenView"},
    {Kind::navigation, "TLVNavigationContainer", "TLVNavigationContainerView"},
    {Kind::navigation, "TLVStackHeaderConfig", "TLVStackHeaderConfigView"},
    {Kind::navigation, "TLVStackHeaderSubview", "TLVStackHeaderSubview"},
    {Kind::navigation, "TLVScreenStack", "TLVScreenStackView"},
    {Kind::navigation, "TLVSearchBar", "TLVSearchBarView"},
    {Kind::navigation, "TLVStackScreen", "TLVStackScreenView"},
    {Kind::navigation, "TLVStackHost", "TLVStackHostView"},
    {Kind::navigation, "TLVBottomTabsScreen", "TLVBottomTabsScreenView"},
    {Kind::navigation, "TLVBottomTabsHost", "TLVBottomTabsHostView"},
    {Kind::navigation, "TLVSplitViewHost", "TLVSplitViewHostView"},
    {Kind::navigation, "TLVSplitViewScreen", "TLVSplitViewScreenView"},
    {Kind::navigation, "TLVScreenSafeAreaView", "TLVScreenSafeAreaView"},
}};

// Counts builds of the shared table. Only the run-once block in thirdPartyFabricComponents
// increments it, so calling buildThirdPartyComponents directly with other rows leaves it
// unchanged.
std::atomic<std::size_t> tableBuilds{0};

}  // namespace

// The span views a constexpr array with static storage, so it stays valid for the whole program,
// and every call covers the same 54 rows in the same order.
std::span<const Row> RCTThirdPartyComponentsProvider::source() { return kComponentSource; }

// Reads the atomic count, which is 0 before the first query and 1 after it.
std::size_t RCTThirdPartyComponentsProvider::tableBuildCount() { return tableBuilds.load(); }

std::shared_ptr<NSDictionary> RCTThirdPartyComponentsProvider::buildThirdPartyComponents(
    std::span<const Row> rows) {
  // Entry i of classes and entry i of componentNames come from the same row. Both vectors are
  // reserved to the row count, so the loop never reallocates, and with the 54 source rows each
  // ends up holding exactly 54 entries.
  std::vector<Id> classes;
  std::vector<std::string> componentNames;
  classes.reserve(rows.size());
  componentNames.reserve(rows.size());
  for (const Row& row : rows) {
    const Class cls = NSClassFromString(row.className);
    // A class that cannot be found is only logged, and the loop still pushes an entry for that
    // row, so the two vectors keep equal length and stay aligned by index. __LINE__ reports the
    // line of this log call.
    if (!cls) {
      RCTLogNativeInternal(RCTLogLevel::Warning, "RCTThirdPartyComponentsProvider", __LINE__,
                           "Component view class %@ for %@ cannot be found in the runtime",
                           {row.className, row.componentName});
    }
    // Class objects are immutable; the table hands them out as plain objects.
    classes.push_back(std::const_pointer_cast<ObjCClass>(cls));
    // Copies the name into an owned string, so the keys handed to the dictionary do not refer back
    // to the row's view.
    componentNames.emplace_back(row.componentName);
  }
  // One step, as the generated source does it; rows without a class are left out.
  return NSDictionary::dictionaryWithObjectsForKeys(classes, componentNames);
}

namespace {
// At namespace scope rather than inside the function, so that a query after the first costs the
// run-once check alone, with no guard of a function-local static in front of it. Never destroyed:
// a thread may still ask for it while the process ends.
dispatch_once_t gTableOnce;
// Holds the built table. It is written only inside the run-once block and read after it.
NoDestructor<std::shared_ptr<const NSDictionary>> gTable;
}  // namespace

std::shared_ptr<const NSDictionary> RCTThirdPartyComponentsProvider::thirdPartyFabricComponents() {
  // The build and the count run under the same token, so concurrent first callers cause a single
  // build and the count never goes above 1. The table is stored before the count is increased.
  dispatch_once(&gTableOnce, [] {
    *gTable = buildThirdPartyComponents(source());
    tableBuilds.fetch_add(1);
  });
  // Returns a copy of the shared pointer, not of the table, so every caller gets the same
  // dictionary object and shares its ownership.
  return *gTable;
}
