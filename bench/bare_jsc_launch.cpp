// The floor of a whole-process launch: a bare program that creates a JavaScriptCore context,
// evaluates a bundle and says so, as the application's launch does before its first frame of work.
#include <JavaScriptCore/JavaScript.h>

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fputs("usage: bare_jsc_launch BUNDLE\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  JSGlobalContextRef context = JSGlobalContextCreate(nullptr);
  JSStringRef source = JSStringCreateWithUTF8CString(text.str().c_str());
  JSValueRef exception = nullptr;
  JSEvaluateScript(context, source, nullptr, nullptr, 1, &exception);
  JSStringRelease(source);
  JSGlobalContextRelease(context);
  std::fputs("Talvorin is running\n", stderr);
  return exception == nullptr ? 0 : 1;
}
