/*
 * Copies a random UUID from GLib into text_, frees GLib's copy, then upper-cases every character.
 */
#include "platform/foundation/NSUUID.h"

#include <glib.h>

#include <algorithm>
#include <cctype>

NSUUID::NSUUID() {
  gchar* text = g_uuid_string_random();
  text_ = text;
  g_free(text);
  std::transform(text_.begin(), text_.end(), text_.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
}
