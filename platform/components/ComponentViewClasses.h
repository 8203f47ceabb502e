#pragma once

#include <span>
#include <string_view>

// The component view classes that the component packages bring, registered with the class
// registry before main under these names (each a subclass of UIView, made by its plain
// initialiser as a ComponentView).
std::span<const std::string_view> componentViewClassNames();
