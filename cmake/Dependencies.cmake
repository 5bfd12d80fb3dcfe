# ReadStat ships no CMake or pkg-config file on Debian.
find_path(READSTAT_INCLUDE_DIR readstat.h REQUIRED)
find_library(READSTAT_LIBRARY readstat REQUIRED)
add_library(ReadStat::ReadStat UNKNOWN IMPORTED)
set_target_properties(ReadStat::ReadStat PROPERTIES
  IMPORTED_LOCATION "${READSTAT_LIBRARY}"
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${READSTAT_INCLUDE_DIR}")

find_package(simdjson REQUIRED)
find_package(fmt REQUIRED)
find_package(CLI11 REQUIRED)
find_package(Threads REQUIRED)
find_package(LibArchive REQUIRED)

find_package(PkgConfig REQUIRED)
pkg_check_modules(UTF8PROC REQUIRED IMPORTED_TARGET libutf8proc)
# Parquet pages are compressed with zstd (the default) or snappy.
pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET libzstd)
pkg_check_modules(SNAPPY REQUIRED IMPORTED_TARGET snappy)
pkg_check_modules(UUID REQUIRED IMPORTED_TARGET uuid)
pkg_check_modules(SECCOMP REQUIRED IMPORTED_TARGET libseccomp)
# libdeflate inflates and deflates the whole zlib blocks of a .zsav two to three times as fast
# as zlib (helper/InflatedSavSource, helper/ZsavBlockWriter).
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)

