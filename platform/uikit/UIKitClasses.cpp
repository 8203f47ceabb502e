// The UIKit classes that application code names at run time (as superclasses of its own).
#include "platform/foundation/LoadOrder.h"
#include "platform/foundation/ObjCClassBuilder.h"
#include "platform/uikit/UIView.h"

TALVORIN_AT_LOAD(TALVORIN_LOAD_CLASSES, registerUIKitClasses) {
  ObjCClassBuilder<UIResponder>("UIResponder").registerClass();
  ObjCClassBuilder<UIView>("UIView", "UIResponder").registerClass();
}
