# Every target of ours builds with warnings as errors.
add_library(talvorin_warnings INTERFACE)
target_compile_options(talvorin_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Werror -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wformat=2 -Wimplicit-fallthrough)
