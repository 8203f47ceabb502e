#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "platform/system/ControlProtocol.h"

// The commands that the running instance answers on its control socket, by name. Commands may
// be registered from any thread at any time; a name registered again replaces the earlier
// handler. The server calls dispatch() on its handler queue (the main queue).
class ControlCommandTable {
 public:
  // Takes the request's argument (empty when none) and answers the reply line: "ok", "ok <text>"
  // or "error <message>".
  using Handler = std::function<std::string(const std::string& argument)>;

  void registerCommand(std::string name, Handler handler);
  bool hasCommand(const std::string& name) const;
  // Runs the request's handler and answers its reply; "error unknown command" for a name that is
  // not registered.
  std::string dispatch(const control::Request& request) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Handler, std::less<>> handlers_;  // guarded by mutex_
};
