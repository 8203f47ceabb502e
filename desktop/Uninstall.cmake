# Removes what Talvorin's install put in its prefix and the user's configuration, as its record
# (install-record.cmake, beside this script) lists it, and nothing else:
#   cmake -P <prefix>/lib/talvorin/uninstall.cmake
get_filename_component(talvorin_here "${CMAKE_CURRENT_LIST_FILE}" DIRECTORY)
set(talvorin_record "${talvorin_here}/install-record.cmake")
if(NOT EXISTS "${talvorin_record}")
  message(FATAL_ERROR "No install record in ${talvorin_here}: nothing to uninstall")
endif()
set(TALVORIN_MIMEAPPS_CREATED FALSE)
include("${talvorin_record}")
get_filename_component(talvorin_prefix "${talvorin_here}/../.." ABSOLUTE)
set(talvorin_entry "")
foreach(file IN LISTS TALVORIN_INSTALLED_FILES)
  if(file MATCHES "/share/applications/([^/]+\\.desktop)$")
    set(talvorin_entry "${CMAKE_MATCH_1}")
  endif()
endforeach()

# The default handler first: the program that restores it is one of the installed files.
if(NOT TALVORIN_MIMEAPPS_LIST STREQUAL "" AND EXISTS "${TALVORIN_MIMEAPPS_LIST}")
  execute_process(
    COMMAND "${talvorin_here}/talvorin-mime-default" restore "${TALVORIN_MIMEAPPS_LIST}"
            x-scheme-handler/talvorin "${talvorin_entry}" "${TALVORIN_PREVIOUS_HANDLER}"
    RESULT_VARIABLE talvorin_status)
  if(NOT talvorin_status EQUAL 0)
    message(WARNING "Could not restore the handler of talvorin: links in ${TALVORIN_MIMEAPPS_LIST}")
  endif()
  if(TALVORIN_MIMEAPPS_CREATED AND EXISTS "${TALVORIN_MIMEAPPS_LIST}")
    message(STATUS "Kept ${TALVORIN_MIMEAPPS_LIST}: it holds other choices now")
  endif()
endif()

foreach(file IN LISTS TALVORIN_INSTALLED_FILES)
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    file(REMOVE "${file}")
  endif()
endforeach()

# A desktop database that was there before is brought up to date without the entry.
set(talvorin_applications "${talvorin_prefix}/share/applications")
find_program(TALVORIN_UPDATE_DESKTOP_DATABASE update-desktop-database)
if(NOT TALVORIN_CREATED_DESKTOP_DATABASE AND EXISTS "${talvorin_applications}/mimeinfo.cache" AND
   TALVORIN_UPDATE_DESKTOP_DATABASE)
  execute_process(COMMAND "${TALVORIN_UPDATE_DESKTOP_DATABASE}" -q "${talvorin_applications}")
endif()
set(talvorin_hicolor "${talvorin_prefix}/share/icons/hicolor")
find_program(TALVORIN_UPDATE_ICON_CACHE gtk-update-icon-cache)
if(EXISTS "${talvorin_hicolor}/icon-theme.cache" AND TALVORIN_UPDATE_ICON_CACHE)
  execute_process(COMMAND "${TALVORIN_UPDATE_ICON_CACHE}" -q -t -f "${talvorin_hicolor}")
endif()

# Directories the install made, deepest first, as long as nothing else has been put in them.
set(talvorin_directories "${TALVORIN_CREATED_DIRECTORIES}")
list(SORT talvorin_directories)
list(REVERSE talvorin_directories)
foreach(directory IN LISTS talvorin_directories)
  file(GLOB talvorin_left "${directory}/*" "${directory}/.*")
  if(IS_DIRECTORY "${directory}" AND talvorin_left STREQUAL "")
    file(REMOVE_RECURSE "${directory}")
  endif()
endforeach()
message(STATUS "Removed Talvorin from ${talvorin_prefix}")
