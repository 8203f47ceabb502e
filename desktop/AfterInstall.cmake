# Runs last in cmake --install: writes the desktop entry for this prefix, tells the desktop about
# it, makes it the default handler of talvorin: links, and records all of it for the uninstall.
set(talvorin_entry "${TALVORIN_BUNDLE_IDENTIFIER}.desktop")
set(talvorin_executable "${talvorin_prefix}/lib/talvorin/Talvorin.app/Talvorin")
# The Exec key quotes the path; these characters would need escaping twice over.
if(talvorin_executable MATCHES "[\"`$\\\\%\n]")
  message(FATAL_ERROR "Cannot name ${talvorin_executable} in a desktop entry; choose another prefix")
endif()
set(TALVORIN_EXEC "\"${talvorin_executable}\"")
configure_file("${TALVORIN_DESKTOP_SOURCE}/Talvorin.desktop.in"
               "${TALVORIN_DESKTOP_STAGING}/${talvorin_entry}" @ONLY)
file(INSTALL DESTINATION "${talvorin_prefix}/share/applications" TYPE FILE
     FILES "${TALVORIN_DESKTOP_STAGING}/${talvorin_entry}")

if(NOT talvorin_staged)
  set(talvorin_applications "${talvorin_prefix}/share/applications")
  find_program(TALVORIN_UPDATE_DESKTOP_DATABASE update-desktop-database)
  if(TALVORIN_UPDATE_DESKTOP_DATABASE)
    execute_process(COMMAND "${TALVORIN_UPDATE_DESKTOP_DATABASE}" -q "${talvorin_applications}"
                    RESULT_VARIABLE talvorin_status)
    if(NOT talvorin_status EQUAL 0)
      message(WARNING "update-desktop-database failed (${talvorin_status})")
    endif()
  else()
    message(WARNING "update-desktop-database not found: the desktop learns of Talvorin at its next scan")
  endif()
  # Only a theme that has an icon cache needs it updated; the install never makes one.
  set(talvorin_hicolor "${talvorin_prefix}/share/icons/hicolor")
  find_program(TALVORIN_UPDATE_ICON_CACHE gtk-update-icon-cache)
  if(EXISTS "${talvorin_hicolor}/icon-theme.cache" AND TALVORIN_UPDATE_ICON_CACHE)
    execute_process(COMMAND "${TALVORIN_UPDATE_ICON_CACHE}" -q -t -f "${talvorin_hicolor}")
  endif()

  # The user's default handler of talvorin: links, as xdg-mime default sets it.
  if(IS_ABSOLUTE "$ENV{XDG_CONFIG_HOME}")
    set(talvorin_config "$ENV{XDG_CONFIG_HOME}")
  else()
    set(talvorin_config "$ENV{HOME}/.config")
  endif()
  set(talvorin_mimeapps "${talvorin_config}/mimeapps.list")
  if(NOT TALVORIN_MIMEAPPS_LIST STREQUAL "" AND NOT TALVORIN_MIMEAPPS_LIST STREQUAL talvorin_mimeapps)
    message(WARNING "Talvorin was made the handler in ${TALVORIN_MIMEAPPS_LIST} before; uninstall restores that one")
  elseif(TALVORIN_MIMEAPPS_LIST STREQUAL "")
    if(NOT EXISTS "${talvorin_mimeapps}")
      set(TALVORIN_MIMEAPPS_CREATED TRUE)
      talvorin_note_missing_directories("${talvorin_config}")
    endif()
    execute_process(
      COMMAND "${talvorin_prefix}/lib/talvorin/talvorin-mime-default" set "${talvorin_mimeapps}"
              x-scheme-handler/talvorin "${talvorin_entry}"
      OUTPUT_VARIABLE TALVORIN_PREVIOUS_HANDLER OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE talvorin_status)
    if(talvorin_status EQUAL 0)
      set(TALVORIN_MIMEAPPS_LIST "${talvorin_mimeapps}")
    else()
      message(WARNING "Could not make Talvorin the handler of talvorin: links in ${talvorin_mimeapps}")
    endif()
  endif()

  # The record, itself one of the installed files.
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${talvorin_record}")
  list(APPEND TALVORIN_INSTALLED_FILES ${CMAKE_INSTALL_MANIFEST_FILES})
  if(TALVORIN_CREATED_DESKTOP_DATABASE)
    list(APPEND TALVORIN_INSTALLED_FILES "${talvorin_applications}/mimeinfo.cache")
  endif()
  list(REMOVE_DUPLICATES TALVORIN_INSTALLED_FILES)
  set(talvorin_text "# Written by Talvorin's install; read by lib/talvorin/uninstall.cmake.\n")
  foreach(variable TALVORIN_INSTALLED_FILES TALVORIN_CREATED_DIRECTORIES
                   TALVORIN_CREATED_DESKTOP_DATABASE TALVORIN_MIMEAPPS_LIST
                   TALVORIN_MIMEAPPS_CREATED TALVORIN_PREVIOUS_HANDLER)
    string(APPEND talvorin_text "set(${variable} [==[${${variable}}]==])\n")
  endforeach()
  file(WRITE "${talvorin_record}" "${talvorin_text}")
  message(STATUS "Installed Talvorin in ${talvorin_prefix}; remove it with: cmake -P ${talvorin_prefix}/lib/talvorin/uninstall.cmake")
endif()
