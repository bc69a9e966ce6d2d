# Windows programs carry their icon and version in a resource compiled into the .exe, so
# Explorer, the taskbar and "Apps & features" show them. The version comes from project().

set(LOMVARA_WINDOWS_DIR ${PROJECT_SOURCE_DIR}/packaging/windows)

# Windows wants several sizes in one .ico; the 256 px picture is scaled for the small ones.
function(lomvara_windows_icon out)
  find_program(LOMVARA_MAGICK convert REQUIRED)
  set(icon ${PROJECT_BINARY_DIR}/lomvara.ico)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${LOMVARA_MAGICK} ${PROJECT_SOURCE_DIR}/packaging/icons/lomvara.png
      -define icon:auto-resize=256,64,48,32,24,16 ${icon}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/icons/lomvara.png
    COMMENT "Making the Windows icon")
  set(${out} ${icon} PARENT_SCOPE)
endfunction()

# lomvara_windows_resource(TARGET DESCRIPTION [ICON]): the version resource, and the icon
# when asked.
function(lomvara_windows_resource target description)
  set(LOMVARA_RC_NAME ${target})
  set(LOMVARA_RC_DESCRIPTION ${description})
  set(LOMVARA_RC_ICON "")
  if(ARGN STREQUAL "ICON")
    lomvara_windows_icon(icon)
    set(LOMVARA_RC_ICON "1 ICON \"${icon}\"")
  endif()
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${LOMVARA_WINDOWS_DIR}/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  if(icon)
    # windres does not report the files a script includes, so the rebuild is made explicit.
    target_sources(${target} PRIVATE ${icon})
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${icon})
  endif()
endfunction()
