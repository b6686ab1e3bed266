# Where the libraries come from.
#   Linux: Debian's packages (libmariadb-dev, libcli11-dev, nlohmann-json3-dev,
#     libfmt-dev, libgtest-dev).
#   Windows, cross-built here: MariaDB Connector/C built from Debian's source by
#     scripts/build-connector-windows.sh and linked statically, so the program needs
#     no client library beside it; the headers of CLI11, nlohmann-json and fmt and
#     GoogleTest's source from Debian's packages, compiled for Windows.
#   Windows, built there: Connector/C's static library from UNR_CONNECTOR_PREFIX
#     (MariaDB's installer lays it out the same way), CLI11, nlohmann-json, fmt and
#     GoogleTest from CMAKE_PREFIX_PATH.
# Provides mariadb_client, CLI11::CLI11, nlohmann_json::nlohmann_json, fmt::fmt and, when
# testing, GTest::gtest and GTest::gtest_main.

add_library(mariadb_client INTERFACE)
if(WIN32)
  set(UNR_CONNECTOR_PREFIX "" CACHE PATH
      "Folder holding MariaDB Connector/C's include/ and lib/ (scripts/build-connector-windows.sh prints it)")
  # Another folder (a new build of the library, under a new cache key) is searched anew.
  if(NOT "${UNR_CONNECTOR_PREFIX}" STREQUAL "${UNR_CONNECTOR_PREFIX_SEARCHED}")
    unset(UNR_MARIADB_INCLUDE_DIR CACHE)
    unset(UNR_MARIADB_STATIC_LIBRARY CACHE)
  endif()
  set(UNR_CONNECTOR_PREFIX_SEARCHED "${UNR_CONNECTOR_PREFIX}" CACHE INTERNAL "")
  find_path(UNR_MARIADB_INCLUDE_DIR mysql.h
            PATHS "${UNR_CONNECTOR_PREFIX}" PATH_SUFFIXES include/mariadb include
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  find_library(UNR_MARIADB_STATIC_LIBRARY NAMES libmariadbclient.a mariadbclient
               PATHS "${UNR_CONNECTOR_PREFIX}" PATH_SUFFIXES lib/mariadb lib
               NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT UNR_MARIADB_INCLUDE_DIR OR NOT UNR_MARIADB_STATIC_LIBRARY)
    message(FATAL_ERROR "MariaDB Connector/C's static library was not found in "
                        "UNR_CONNECTOR_PREFIX='${UNR_CONNECTOR_PREFIX}'. Build it with "
                        "scripts/build-connector-windows.sh, or run scripts/build-windows.sh.")
  endif()
  target_include_directories(mariadb_client INTERFACE "${UNR_MARIADB_INCLUDE_DIR}")
  # The Windows libraries Connector/C itself calls.
  target_link_libraries(mariadb_client INTERFACE
    "${UNR_MARIADB_STATIC_LIBRARY}" ws2_32 advapi32 shlwapi crypt32 secur32 bcrypt)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(MARIADB REQUIRED IMPORTED_TARGET libmariadb)
  target_link_libraries(mariadb_client INTERFACE PkgConfig::MARIADB)
endif()

if(WIN32 AND CMAKE_CROSSCOMPILING)
  # CLI11 and nlohmann-json are headers only, and Debian's are taken. They are copied,
  # because adding the build machine's /usr/include to the search path would put its C
  # library before the target's.
  function(unr_copied_headers target header package)
    get_filename_component(folder "${header}" DIRECTORY)
    find_path(UNR_${package}_INCLUDE_DIR ${header} PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH)
    if(NOT UNR_${package}_INCLUDE_DIR)
      message(FATAL_ERROR "${header} was not found: install Debian's ${package}")
    endif()
    file(COPY "${UNR_${package}_INCLUDE_DIR}/${folder}" DESTINATION "${CMAKE_BINARY_DIR}/${package}")
    add_library(${target} INTERFACE IMPORTED)
    target_include_directories(${target} INTERFACE "${CMAKE_BINARY_DIR}/${package}")
  endfunction()
  unr_copied_headers(CLI11::CLI11 CLI/CLI.hpp libcli11-dev)
  unr_copied_headers(nlohmann_json::nlohmann_json nlohmann/json.hpp nlohmann-json3-dev)
  # fmt is compiled into each program from its headers alone.
  unr_copied_headers(fmt::fmt fmt/format.h libfmt-dev)
  target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY)

  if(BUILD_TESTING)
    set(googletest_source /usr/src/googletest)
    if(NOT EXISTS "${googletest_source}/CMakeLists.txt")
      message(FATAL_ERROR "GoogleTest's source was not found: install Debian's libgtest-dev")
    endif()
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    # Defines GTest::gtest and GTest::gtest_main, as the installed package does.
    add_subdirectory("${googletest_source}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
  endif()
else()
  find_package(CLI11 REQUIRED)
  find_package(nlohmann_json 3 REQUIRED)
  find_package(fmt REQUIRED)
  if(BUILD_TESTING)
    find_package(GTest REQUIRED)
  endif()
endif()

# Qt 6 Widgets for the window, and Qt Test for its tests.
#   Linux: Debian's qt6-base-dev.
#   Windows, cross-built here: the static Qt that scripts/build-qt-windows.sh builds
#     from Debian's source, in UNR_QT_PREFIX, with Debian's own host tools (moc, uic,
#     rcc) from qt6-base-dev-tools.
if(UNR_BUILD_WINDOW)
  set(qt_components Widgets)
  if(BUILD_TESTING)
    list(APPEND qt_components Test)
  endif()
  if(WIN32 AND CMAKE_CROSSCOMPILING)
    set(UNR_QT_PREFIX "" CACHE PATH
        "Folder of the static Qt for Windows (scripts/build-qt-windows.sh prints it)")
    if(NOT EXISTS "${UNR_QT_PREFIX}/lib/cmake/Qt6/Qt6Config.cmake")
      message(FATAL_ERROR "Qt for Windows was not found in UNR_QT_PREFIX='${UNR_QT_PREFIX}'. "
                          "Build it with scripts/build-qt-windows.sh, or run scripts/build-windows.sh.")
    endif()
    # Another folder (Qt built with other options or patches, under a new cache key) is
    # searched anew: the package folders found in the last one are forgotten.
    if(NOT "${UNR_QT_PREFIX}" STREQUAL "${UNR_QT_PREFIX_SEARCHED}")
      get_cmake_property(cached CACHE_VARIABLES)
      foreach(variable IN LISTS cached)
        if(variable MATCHES "^Qt6.*_DIR$")
          unset(${variable} CACHE)
        endif()
      endforeach()
    endif()
    set(UNR_QT_PREFIX_SEARCHED "${UNR_QT_PREFIX}" CACHE INTERNAL "")
    list(APPEND CMAKE_FIND_ROOT_PATH "${UNR_QT_PREFIX}")
    set(QT_HOST_PATH /usr)
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake)
  endif()
  find_package(Qt6 REQUIRED COMPONENTS ${qt_components})
endif()
