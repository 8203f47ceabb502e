// The UIKit classes that application code names at run time: as superclasses of its own, as the
// principal class of UIApplicationMain, and in storyboards.
#include "platform/foundation/LoadOrder.h"
#include "platform/foundation/ObjCClassBuilder.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScene.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/UIWindowScene.h"

// Each builder pairs a C++ class with a run-time name and, when one is given, the run-time name of
// its superclass; every superclass named here is registered earlier in this list.
TALVORIN_AT_LOAD(TALVORIN_LOAD_CLASSES, registerUIKitClasses) {
  ObjCClassBuilder<UIResponder>("UIResponder").registerClass();
  ObjCClassBuilder<UIView>("UIView", "UIResponder").registerClass();
  ObjCClassBuilder<UILabel>("UILabel", "UIView").registerClass();
  ObjCClassBuilder<UIImageView>("UIImageView", "UIView").registerClass();
  ObjCClassBuilder<UIApplication>("UIApplication", "UIResponder").registerClass();
  // UIScreen and UIStoryboard are registered with no superclass name.
  ObjCClassBuilder<UIScreen>("UIScreen").registerClass();
  ObjCClassBuilder<UIScene>("UIScene", "UIResponder").registerClass();
  ObjCClassBuilder<UIWindowScene>("UIWindowScene", "UIScene").registerClass();
  ObjCClassBuilder<UIWindow>("UIWindow", "UIView").registerClass();
  ObjCClassBuilder<UIViewController>("UIViewController", "UIResponder").registerClass();
  ObjCClassBuilder<UIStoryboard>("UIStoryboard").registerClass();
}
