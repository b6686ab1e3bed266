# unr_windows_resources(target DESCRIPTION text DESCRIPTION_ZH text)
# Gives a Windows program the window's icon, a version resource with its description
# in English and Chinese, and the manifest all our programs share
# (cmake/windows/program.manifest). Does nothing elsewhere.
function(unr_windows_resources target)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DESCRIPTION;DESCRIPTION_ZH" "")
  set(UNR_NAME ${target})
  set(UNR_DESCRIPTION "${arg_DESCRIPTION}")
  set(UNR_DESCRIPTION_ZH "${arg_DESCRIPTION_ZH}")
  set(UNR_ICON ${PROJECT_SOURCE_DIR}/app/MAINICON.ico)
  set(UNR_MANIFEST ${PROJECT_SOURCE_DIR}/cmake/windows/program.manifest)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/program.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  # windres does not see what the .rc file names: a changed icon or manifest builds again.
  set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${UNR_ICON} ${UNR_MANIFEST})
endfunction()
