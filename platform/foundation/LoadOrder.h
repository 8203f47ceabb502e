#pragma once

// Priorities of the load-time initialisers, which run before main in increasing order. The
// linker orders initialisers of equal priority arbitrarily across files, so every step that has
// to come before another has a priority of its own.
//
// 0. The executable starts watching the termination signals, so that none ends it mid-way.
// 1. Classes enter the class registry (any order among themselves: nothing looks a class up yet).
// 2. Class load methods run (a class that registers itself with the UI runtime from its load).
// 3. The executable's own initialisers run, in the order listed.
#define TALVORIN_LOAD_TERMINATION_SIGNALS 101
#define TALVORIN_LOAD_CLASSES 1000
#define TALVORIN_LOAD_CLASS_LOAD_METHODS 1100
#define TALVORIN_LOAD_INITIALISER(n) (1200 + (n))

// Declares a function that runs before main at the given priority.
#define TALVORIN_AT_LOAD(priority, function) \
  __attribute__((constructor(priority))) static void function()
