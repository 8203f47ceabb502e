#pragma once

// The scalar types that framework interfaces are declared with.

// A boolean as the frameworks pass it: any non-zero value means yes.
using BOOL = signed char;
using NSInteger = long;
using NSUInteger = unsigned long;
