/*
 * Registers a fixed list of component view class names with the class registry at load time and
 * exposes the same list to other code. The table below is the only source: the load hook and
 * componentViewClassNames() both read it, so adding a name both registers and lists it. Every name
 * becomes a subclass of UIView, and all of them share ComponentView as their C++ type, built by
 * the same ObjCClassBuilder call.
 */
#include "platform/components/ComponentViewClasses.h"

#include <array>
#include <string>

#include "platform/components/ComponentView.h"
#include "platform/foundation/LoadOrder.h"
#include "platform/foundation/ObjCClassBuilder.h"

namespace {

// The bound must equal the number of names listed, here 7 + 29 + 18 = 54. More names fail to
// compile. Fewer leave trailing default string_views, which the registration loop would also pass
// to the builder.
constexpr std::array<std::string_view, 54> kClassNames{
    // Sign-in, animation, rich text, pager, safe area and gestures.
    "TLVSignInButton",
    "TLVAnimationView",
    "TLVRichTextInputView",
    "TLVPagerView",
    "TLVSafeAreaProvider",
    "TLVSafeAreaView",
    "TLVGestureButton",
    // Vector graphics: one class per drawing element and filter primitive.
    "TLVVectorCanvas",
    "TLVVectorCircle",
    "TLVVectorEllipse",
    "TLVVectorLine",
    "TLVVectorPath",
    "TLVVectorRect",
    "TLVVectorGroup",
    "TLVVectorDefs",
    "TLVVectorSymbol",
    "TLVVectorUse",
    "TLVVectorImage",
    "TLVVectorForeignObject",
    "TLVVectorText",
    "TLVVectorTextSpan",
    "TLVVectorTextPath",
    "TLVVectorLinearGradient",
    "TLVVectorRadialGradient",
    "TLVVectorPattern",
    "TLVVectorClipPath",
    "TLVVectorMask",
    "TLVVectorMarker",
    "TLVVectorFilter",
    "TLVVectorBlendEffect",
    "TLVVectorColorMatrixEffect",
    "TLVVectorCompositeEffect",
    "TLVVectorFloodEffect",
    "TLVVectorGaussianBlurEffect",
    "TLVVectorMergeEffect",
    "TLVVectorOffsetEffect",
    // Navigation screens, stacks, tabs and split views.
    "TLVFullWindowOverlay",
    "TLVModalScreenView",
    "TLVScreenContainerView",
    "TLVScreenContentWrapperView",
    "TLVScreenFooterView",
    "TLVScreenView",
    "TLVNavigationContainerView",
    "TLVStackHeaderConfigView",
    "TLVStackHeaderSubview",
    "TLVScreenStackView",
    "TLVSearchBarView",
    "TLVStackScreenView",
    "TLVStackHostView",
    "TLVBottomTabsScreenView",
    "TLVBottomTabsHostView",
    "TLVSplitViewHostView",
    "TLVSplitViewScreenView",
    "TLVScreenSafeAreaView",
};

}  // namespace

// The span views the static array itself, so it stays valid for the whole process and never
// allocates.
std::span<const std::string_view> componentViewClassNames() { return kClassNames; }

// Runs as a load hook in the TALVORIN_LOAD_CLASSES stage, so the classes exist before code that
// looks them up by name.
TALVORIN_AT_LOAD(TALVORIN_LOAD_CLASSES, registerComponentViewClasses) {
  for (std::string_view name : kClassNames) {
    // The builder takes an owning std::string, so each view is copied. The superclass is named by
    // string, and the instances are built as ComponentView.
    ObjCClassBuilder<ComponentView>(std::string(name), "UIView").registerClass();
  }
}
