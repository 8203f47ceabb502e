/*
 * Maps command names to handlers under one mutex. dispatch copies the handler out under the lock
 * and runs the copy, so a replacement registered meanwhile does not touch a call already in
 * progress.
 */
#include "platform/system/ControlCommandTable.h"

void ControlCommandTable::registerCommand(std::string name, Handler handler) {
  std::lock_guard lock(mutex_);
  handlers_.insert_or_assign(std::move(name), std::move(handler));
}

bool ControlCommandTable::hasCommand(const std::string& name) const {
  std::lock_guard lock(mutex_);
  return handlers_.contains(name);
}

std::string ControlCommandTable::dispatch(const control::Request& request) const {
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    auto it = handlers_.find(request.command);
    if (it == handlers_.end()) return "error unknown command";
    handler = it->second;
  }
  // Called outside the lock, so that a handler may register further commands.
  return handler(request.argument);
}
