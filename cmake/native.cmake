# Native (Linux) build: the portable core, its unit tests, the deployer's
# tools and the benchmarks.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(LIBMD REQUIRED IMPORTED_TARGET libmd)
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
# pack decodes the JPEG, GIF and BMP pictures the program also reads.
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
find_package(GTest REQUIRED)
if(NOT CLIENT_NATIVE32)  # the 32-bit test build makes no benchmarks
  find_package(benchmark REQUIRED)
endif()
pkg_check_modules(CJSON REQUIRED IMPORTED_TARGET libcjson)
# The program reads its JSON with cJSON; jsoncpp, which read it before, is
# only linked into the test that compares the two readers.
find_package(jsoncpp CONFIG REQUIRED)

target_sources(client_core PRIVATE src/support/common_md5_libmd.cpp)
target_link_libraries(client_core PUBLIC PkgConfig::MINIZIP PkgConfig::LIBMD PkgConfig::CJSON)

add_subdirectory(tools)
add_subdirectory(tests)
