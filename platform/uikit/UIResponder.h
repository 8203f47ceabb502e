#pragma once

#include "platform/foundation/NSObject.h"

// The base of objects that take part in the application's event handling: the application
// delegate, views and view controllers.
class UIResponder : public NSObject {};
