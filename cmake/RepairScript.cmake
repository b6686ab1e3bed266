# The repair script lives in repair/repair_script.sql alone, one statement line per
# line. The repair library's constant and the window's hidden script holder are both
# generated from it, so the two can never differ.
set(UNR_REPAIR_SCRIPT_FILE ${PROJECT_SOURCE_DIR}/repair/repair_script.sql)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${UNR_REPAIR_SCRIPT_FILE})

# Sets `out` to the script's lines joined by "\n", without a line end after the last.
function(unr_read_repair_script out)
  file(READ "${UNR_REPAIR_SCRIPT_FILE}" text)
  string(REPLACE "\r" "" text "${text}")
  string(REGEX REPLACE "\n$" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Sets `out` to the script as the body of a C++ string literal: each line ended by an
# escaped CR LF, the literal closed and opened again between lines.
function(unr_repair_script_as_cpp out)
  unr_read_repair_script(script)
  string(REPLACE "\\" "\\\\" script "${script}")
  string(REPLACE "\"" "\\\"" script "${script}")
  string(REPLACE "\n" "\\r\\n\"\n    \"" script "${script}")
  set(${out} "${script}\\r\\n" PARENT_SCOPE)
endfunction()

# Sets `out` to the script's lines as the text of an XML element, joined by "\n".
function(unr_repair_script_as_xml out)
  unr_read_repair_script(script)
  string(REPLACE "&" "&amp;" script "${script}")
  string(REPLACE "<" "&lt;" script "${script}")
  string(REPLACE ">" "&gt;" script "${script}")
  set(${out} "${script}" PARENT_SCOPE)
endfunction()
