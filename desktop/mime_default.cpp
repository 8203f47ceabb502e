// Sets and restores the user's default application for a MIME type in a mimeapps.list, as the
// desktop's own tools do, for the install and uninstall steps. The file is read and written
// with GLib's key-file parser, so that every other line in it stays as it was.
//   talvorin-mime-default set FILE TYPE ENTRY
//       makes ENTRY the default for TYPE; prints the entry that was the default before (if any)
//   talvorin-mime-default restore FILE TYPE ENTRY [PREVIOUS]
//       when ENTRY is still the default for TYPE, puts PREVIOUS back (or removes the default);
//       a file left with nothing in it is removed
#include <glib.h>
#include <glib/gstdio.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kGroup = "Default Applications";

struct KeyFile {
  GKeyFile* file = g_key_file_new();
  ~KeyFile() { g_key_file_free(file); }
};

int failWith(GError* error, const char* what) {
  std::fprintf(stderr, "talvorin-mime-default: %s: %s\n", what, error->message);
  g_error_free(error);
  return 1;
}

bool load(KeyFile& keys, const char* path, GError** error) {
  if (!g_file_test(path, G_FILE_TEST_EXISTS)) return true;
  return g_key_file_load_from_file(
      keys.file, path,
      static_cast<GKeyFileFlags>(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS), error);
}

std::string defaultFor(KeyFile& keys, const char* type) {
  gchar* value = g_key_file_get_string(keys.file, kGroup, type, nullptr);
  std::string text = value != nullptr ? value : "";
  g_free(value);
  // A list of entries: the first one that is installed wins; ours is the one we set.
  if (const auto semicolon = text.find(';'); semicolon != std::string::npos) text.resize(semicolon);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const bool set = argc == 5 && std::strcmp(argv[1], "set") == 0;
  const bool restore = (argc == 5 || argc == 6) && std::strcmp(argv[1], "restore") == 0;
  if (!set && !restore) {
    std::fprintf(stderr,
                 "usage: talvorin-mime-default set FILE TYPE ENTRY\n"
                 "       talvorin-mime-default restore FILE TYPE ENTRY [PREVIOUS]\n");
    return 2;
  }
  const char* path = argv[2];
  const char* type = argv[3];
  const char* entry = argv[4];
  KeyFile keys;
  GError* error = nullptr;
  if (!load(keys, path, &error)) return failWith(error, path);

  if (set) {
    const std::string previous = defaultFor(keys, type);
    if (previous != entry && !previous.empty()) std::printf("%s\n", previous.c_str());
    g_key_file_set_string(keys.file, kGroup, type, entry);
  } else {
    if (defaultFor(keys, type) != entry) return 0;  // someone has chosen another since
    if (argc == 6 && argv[5][0] != '\0') {
      g_key_file_set_string(keys.file, kGroup, type, argv[5]);
    } else {
      g_key_file_remove_key(keys.file, kGroup, type, nullptr);
      gsize count = 0;
      g_strfreev(g_key_file_get_keys(keys.file, kGroup, &count, nullptr));
      if (count == 0) g_key_file_remove_group(keys.file, kGroup, nullptr);
    }
    gsize groups = 0;
    g_strfreev(g_key_file_get_groups(keys.file, &groups));
    if (groups == 0) {
      gchar* text = g_key_file_to_data(keys.file, nullptr, nullptr);
      const bool empty = text == nullptr || std::strspn(text, " \t\r\n") == std::strlen(text);
      g_free(text);
      if (empty) return g_remove(path) == 0 ? 0 : 1;
    }
  }
  gchar* directory = g_path_get_dirname(path);
  g_mkdir_with_parents(directory, 0700);
  g_free(directory);
  if (!g_key_file_save_to_file(keys.file, path, &error)) return failWith(error, path);
  return 0;
}
