#pragma once

#include <memory>
#include <set>
#include <string>

#include "platform/foundation/NSURL.h"

// The names that copies of dropped files take in the temporary directory.
//
// A copy keeps its file's own name, so that a later drop of a file of the same name replaces the
// earlier copy and is reported under the same URI. While a drop is in progress, though, the names
// its copies have taken are reserved: another item of the same name, in the same drop or in one
// that overlaps it, takes a free name beside it ("photo-2.png") instead of overwriting a copy that
// an event names. A name that could leave the directory ("", ".", "..", one with "/") becomes
// "image". Thread-safe.
class DroppedImageNames {
 public:
  static constexpr std::size_t kMaxNameBytes = 255;

  // One drop's reservations, let go when the last of its items is through.
  class Drop {
   public:
    Drop() = default;
    ~Drop();
    Drop(const Drop&) = delete;
    Drop& operator=(const Drop&) = delete;
    // The name for a copy of the source: its safe name, or a free one beside it while that one
    // is reserved. Reserved until this drop ends.
    std::string take(const NSURL& source);

   private:
    std::set<std::string> taken_;
  };

  // The source's last path component, or "image" when it could name something outside a folder.
  static std::string safeName(const NSURL& source);
  // "photo.png" with the number n before its extension ("photo-2.png"), shortened (at a UTF-8
  // character boundary) to fit a file name.
  static std::string nameBeside(const std::string& name, int n);
};
