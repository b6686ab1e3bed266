# The system DLLs a window of ours (Project1.exe) loads at its first call into each:
# every one but the kernel's, the windows', GDI's, the registry's and the C runtime's.
# That is what the window needs only for a repair (the network, TLS) or never
# (Direct3D, the file dialogs, sessions, shares, file permissions), and what it needs
# as it sets itself up, whose initialization then follows the window's own instead of
# preceding the program's first line.
set(UNR_WINDOW_DELAY_LOADED d3d9 d3d11 dxgi comdlg32 winmm wtsapi32 netapi32 userenv authz version ws2_32
    crypt32 secur32 bcrypt ole32 oleaut32 shell32 shcore shlwapi uxtheme dwmapi imm32 dwrite)

# unr_delay_load(target LIBRARY...)
# Has the MinGW program `target` load each system DLL named by its import library
# (d3d9 for d3d9.dll) at its first call into it instead of at its start. Windows, and
# Wine far more slowly, loads and initializes every DLL a program imports before the
# program's first line runs; Qt imports some that the window calls late or never
# (Direct3D's, the file dialogs', the network's). For each, a delay-import library is
# made at configure time with dlltool from the toolchain's own import library, keeping
# that library's static members, and its folder is put first on the link's library
# path, so that it takes the import library's place under the same name. Does nothing
# but with MinGW.
function(unr_delay_load target)
  if(NOT MINGW)
    return()
  endif()
  foreach(tool IN ITEMS CMAKE_DLLTOOL CMAKE_NM CMAKE_AR)
    if(NOT ${tool})
      message(FATAL_ERROR "unr_delay_load: ${tool} was not found (binutils of the MinGW toolchain)")
    endif()
  endforeach()
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/delay-import)
  file(MAKE_DIRECTORY ${folder})
  foreach(library IN LISTS ARGN)
    unr_make_delay_import_library(${library} ${folder})
  endforeach()
  target_link_directories(${target} BEFORE PRIVATE ${folder})
endfunction()

# Makes ${folder}/lib${library}.a from the toolchain's import library of that name,
# once.
function(unr_make_delay_import_library library folder)
  set(made ${folder}/lib${library}.a)
  if(EXISTS ${made})
    return()
  endif()
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=lib${library}.a
                  OUTPUT_VARIABLE original OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${original}" OR NOT EXISTS "${original}")
    message(FATAL_ERROR "unr_delay_load: the toolchain has no import library lib${library}.a")
  endif()
  execute_process(COMMAND ${CMAKE_DLLTOOL} --identify ${original}
                  OUTPUT_VARIABLE dll OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  if(dll MATCHES "\n")
    message(FATAL_ERROR "unr_delay_load: lib${library}.a imports from more than one DLL")
  endif()

  # Each member's symbols: "archive:member: value type name". A member that defines an
  # __imp_ symbol, or the import's head or tail, is part of the import; any other is
  # code of its own (ws2_32's address helpers, say), kept as it is.
  execute_process(COMMAND ${CMAKE_NM} -A -g --defined-only ${original}
                  OUTPUT_VARIABLE symbols ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" symbols "${symbols}")
  set(imported "")
  set(thunks "")
  set(import_members "")
  set(all_members "")
  foreach(line IN LISTS symbols)
    if(NOT line MATCHES "^[^:]*:([^:]+): *[0-9a-fA-F]* ([A-Za-z]) (.+)$")
      continue()
    endif()
    set(member ${CMAKE_MATCH_1})
    set(type ${CMAKE_MATCH_2})
    set(name ${CMAKE_MATCH_3})
    list(APPEND all_members ${member})
    if(name MATCHES "^__imp_(.+)$")
      list(APPEND imported ${CMAKE_MATCH_1})
      list(APPEND import_members ${member})
    elseif(name MATCHES "_iname$|^_head_|__IMPORT_DESCRIPTOR_|__NULL_IMPORT_DESCRIPTOR|_NULL_THUNK_DATA$")
      list(APPEND import_members ${member})
    elseif(type STREQUAL "T")
      list(APPEND thunks ${name})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES imported)
  list(REMOVE_DUPLICATES all_members)
  # Only functions are loaded late: an imported variable has no call to catch.
  set(functions "")
  foreach(name IN LISTS imported)
    if(name IN_LIST thunks)
      string(APPEND functions "${name}\n")
    endif()
  endforeach()
  file(WRITE ${folder}/${library}.def "LIBRARY \"${dll}\"\nEXPORTS\n${functions}")
  execute_process(COMMAND ${CMAKE_DLLTOOL} --input-def ${folder}/${library}.def --dllname ${dll}
                          --output-delaylib ${made}.partial
                  COMMAND_ERROR_IS_FATAL ANY)

  set(own_members ${all_members})
  list(REMOVE_ITEM own_members ${import_members})
  if(own_members)
    set(extracted ${folder}/${library}-members)
    file(REMOVE_RECURSE ${extracted})
    file(MAKE_DIRECTORY ${extracted})
    execute_process(COMMAND ${CMAKE_AR} x ${original} ${own_members}
                    WORKING_DIRECTORY ${extracted} COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${CMAKE_AR} rs ${made}.partial ${own_members}
                    WORKING_DIRECTORY ${extracted} COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${extracted})
  endif()
  file(RENAME ${made}.partial ${made})
endfunction()
