#pragma once

#include "platform/uikit/UIView.h"

// The stand-in for a view of a component package. The packages draw nothing here: a component
// view is a plain view that the UI runtime can make by class name and inspect. One C++ type
// serves every component class; which class an instance belongs to is the class that made it
// (objcClass()). Main thread only, as every view.
class ComponentView final : public UIView {};
