# Runs first in cmake --install: notes what the install is about to create, so that the
# uninstall can remove exactly that. A record left by an earlier install into the same prefix is
# kept: what that one created is still the install's to remove.
set(talvorin_prefix "${CMAKE_INSTALL_PREFIX}")
set(talvorin_staged FALSE)
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  set(talvorin_staged TRUE)
endif()
set(talvorin_record "${talvorin_prefix}/lib/talvorin/install-record.cmake")

set(TALVORIN_INSTALLED_FILES "")
set(TALVORIN_CREATED_DIRECTORIES "")
set(TALVORIN_CREATED_DESKTOP_DATABASE FALSE)
set(TALVORIN_MIMEAPPS_LIST "")
set(TALVORIN_MIMEAPPS_CREATED FALSE)
set(TALVORIN_PREVIOUS_HANDLER "")
if(NOT talvorin_staged AND EXISTS "${talvorin_record}")
  include("${talvorin_record}")
endif()

# Every directory the install may create, the deepest first when removed.
function(talvorin_note_missing_directories path)
  set(created "${TALVORIN_CREATED_DIRECTORIES}")
  while(NOT EXISTS "${path}")
    list(APPEND created "${path}")
    get_filename_component(path "${path}" DIRECTORY)
  endwhile()
  list(REMOVE_DUPLICATES created)
  set(TALVORIN_CREATED_DIRECTORIES "${created}" PARENT_SCOPE)
endfunction()

if(NOT talvorin_staged)
  foreach(directory bin lib/talvorin/Talvorin.app/Resources share/applications
                    share/icons/hicolor/scalable/apps)
    talvorin_note_missing_directories("${talvorin_prefix}/${directory}")
  endforeach()
  if(NOT EXISTS "${talvorin_prefix}/share/applications/mimeinfo.cache" AND
     NOT EXISTS "${talvorin_record}")
    set(TALVORIN_CREATED_DESKTOP_DATABASE TRUE)
  endif()
endif()
