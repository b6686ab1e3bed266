# cmake -DINPUT=file.mo -DOUTPUT=file.cpp -P EmbedCatalogue.cmake
# Writes the bytes of INPUT as repair::translation_detail::kChineseCatalogue.
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.new"
  "// Generated from po/zh_CN.po by cmake/EmbedCatalogue.cmake; do not edit.\n"
  "#include <cstddef>\n"
  "namespace repair::translation_detail {\n"
  "extern const unsigned char kChineseCatalogue[] = {\n${bytes}};\n"
  "extern const std::size_t kChineseCatalogueSize = sizeof(kChineseCatalogue);\n"
  "}  // namespace repair::translation_detail\n")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
