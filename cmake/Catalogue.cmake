# The Chinese catalogue, po/zh_CN.po, is compiled by msgfmt at build time and put into
# the programs as bytes (repair/translation.cpp reads it): a program copied beside the
# server's folder, as an operator installs it, carries its language with it, on Linux
# and on Windows alike.
find_program(UNR_MSGFMT msgfmt)
if(NOT UNR_MSGFMT)
  message(FATAL_ERROR "msgfmt compiles the programs' Chinese texts and was not found: install "
                      "Debian's gettext (bash scripts/install-deps.sh)")
endif()
set(UNR_CATALOGUE_PO ${PROJECT_SOURCE_DIR}/po/zh_CN.po)

# Adds to `target` the compiled catalogue as the bytes kChineseCatalogue.
function(unr_add_catalogue target)
  set(mo ${CMAKE_CURRENT_BINARY_DIR}/generated/zh_CN.mo)
  set(cpp ${CMAKE_CURRENT_BINARY_DIR}/generated/catalogue_zh_CN.cpp)
  add_custom_command(
    OUTPUT ${cpp}
    COMMAND ${UNR_MSGFMT} --check --endianness=little -o ${mo} ${UNR_CATALOGUE_PO}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${mo} -DOUTPUT=${cpp} -P ${PROJECT_SOURCE_DIR}/cmake/EmbedCatalogue.cmake
    DEPENDS ${UNR_CATALOGUE_PO} ${PROJECT_SOURCE_DIR}/cmake/EmbedCatalogue.cmake
    COMMENT "Compiling the Chinese catalogue"
    VERBATIM)
  target_sources(${target} PRIVATE ${cpp})
endfunction()
