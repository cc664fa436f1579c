# MinGW-w64 build: the real program and its Windows tests. Static runtime,
# stripped, so the deployment archive can follow the image directly.
# Tests run the Windows programs under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/wine.sh)
set(DEPS ${CMAKE_SOURCE_DIR}/.deps/${MINGW_TRIPLE})
if(NOT EXISTS ${DEPS}/lib/libminizip.a OR NOT EXISTS ${DEPS}/lib/libcjson.a)
  message(FATAL_ERROR "MinGW minizip or cJSON missing: run scripts/install.sh")
endif()
add_compile_definitions(NOMINMAX)
# A section per function, which the linker drops when nothing uses it. Not
# per variable (-fdata-sections): for Windows GCC names such a section
# .data$..., zero-filled variables included, and so stores their zeros in
# the file; in .bss they take no room there (11 KiB of the release program
# were zeros; the data nothing used, kept now, is about 1 KiB).
add_compile_options(-ffunction-sections)
add_link_options(-static -s -Wl,--gc-sections)
# Built for size: the release program must stay small (docs/PERFORMANCE.md,
# "Size"), and nothing in it is bound by processor speed.
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG")
set(CMAKE_C_FLAGS_RELEASE "-Os -DNDEBUG")
# The portable core is made before this file is read: the options above
# reach only the targets made below.
target_compile_options(client_core PRIVATE -ffunction-sections)
# cJSON's header would export every function from the executable, which
# keeps them all in the link.
target_compile_definitions(client_core PUBLIC CJSON_HIDE_SYMBOLS)

target_include_directories(client_core SYSTEM PUBLIC ${DEPS}/include)
target_sources(client_core PRIVATE src/support/common_md5_win.cpp)
target_link_libraries(client_core PUBLIC ${DEPS}/lib/libminizip.a ${DEPS}/lib/libcjson.a
  /usr/${MINGW_TRIPLE}/lib/libz.a)

# --- Win32 shell -----------------------------------------------------------
add_library(client_win STATIC
  src/app/desktop_link_win.cpp
  src/app/launcher_app_win.cpp
  src/browser/document_mode_win.cpp
  src/browser/web_browser_win.cpp
  src/browser/web_page_win.cpp
  src/browser/web_ui_controller_win.cpp
  src/config/client_config_win.cpp
  src/config/png_frame_win.cpp
  src/config/skin_image_win.cpp
  src/launcher/launcher_dialogs_win.cpp
  src/game/account_fetch_win.cpp
  src/game/account_lookup_job_win.cpp
  src/game/account_lookup_win.cpp
  src/game/close_refresh_cache_win.cpp
  src/game/game_dialog_callback_win.cpp
  src/game/game_dialog_win.cpp
  src/game/game_frame_win.cpp
  src/game/gm_chat_button_win.cpp
  src/game/gm_chat_window_win.cpp
  src/game/server_list_dialog_win.cpp
  src/game/title_buttons_win.cpp
  src/game/tray_and_boss_key_win.cpp
  src/platform/com_types_win.cpp
  src/platform/dialog_win.cpp
  src/platform/event_sink_win.cpp
  src/platform/http_get_win.cpp
  src/platform/message_box_win.cpp
  src/platform/multimedia_timer_win.cpp
  src/platform/program_caption_win.cpp
  src/platform/process_priority_win.cpp
  src/platform/ole_control_host_win.cpp
  src/platform/shell_open_win.cpp
  src/platform/start_program_win.cpp
  src/platform/signature_win.cpp
  src/platform/text_win.cpp
  src/platform/tray_icon_win.cpp
  src/platform/url_cache_win.cpp
  src/platform/window_win.cpp
  src/platform/worker_thread_win.cpp
  src/skin/layered_api_win.cpp
  src/skin/caption_font_win.cpp
  src/skin/skin_button_win.cpp
  src/skin/translucent_dialog_win.cpp
  src/update/hand_over_leftovers_win.cpp
  src/update/update_job_win.cpp)
target_link_libraries(client_win PUBLIC client_core
  gdiplus ole32 oleaut32 uuid shell32 comctl32 wininet wintrust crypt32 ws2_32 user32 gdi32)

# The system headers of the shell, precompiled: <windows.h> with the COM,
# browser, GDI+ and WinINet headers took about two of the three seconds each
# shell file needs, and the demo builds the shell twice. Every file still
# includes what it uses; the x86_64 test build compiles the shell's files
# once more without them (windows_sources_alone, below), so a missing
# include fails there. <winsock2.h> comes first, as it must precede
# <windows.h>. The headers use up GCC's source location space sooner than
# a file's own includes do; without -flarge-source-files it stops tracking
# columns (and warning of misleading indentation) in the larger files.
option(CLIENT_PRECOMPILED_HEADERS "Precompile the system headers of the Windows shell" ON)
function(use_shell_headers target)
  if(NOT CLIENT_PRECOMPILED_HEADERS)
    return()
  endif()
  if(target STREQUAL client_win)
    target_precompile_headers(client_win PRIVATE
      <winsock2.h> <windows.h> <ole2.h> <oleauto.h> <ocidl.h> <exdisp.h> <exdispid.h>
      <gdiplus.h> <wininet.h> <shellapi.h> <commctrl.h>
      <string> <vector> <memory> <functional> <optional> <utility> <algorithm>)
  else()
    target_precompile_headers(${target} REUSE_FROM client_win)
  endif()
  target_compile_options(${target} PRIVATE -flarge-source-files)
endfunction()
use_shell_headers(client_win)

# --- Resources and the program --------------------------------------------
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(RES ${CMAKE_SOURCE_DIR}/src/res)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/res/launcher.ico
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/res
  COMMAND Python3::Interpreter ${RES}/make_icon.py ${CMAKE_BINARY_DIR}/res/launcher.ico
  DEPENDS ${RES}/make_icon.py)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/res/launcher.res.o
  COMMAND ${CMAKE_COMMAND} -E copy ${RES}/launcher.manifest ${CMAKE_BINARY_DIR}/res/
  COMMAND ${CMAKE_RC_COMPILER} -I${RES} -I${CMAKE_BINARY_DIR}/res -c 65001
          -i ${RES}/launcher.rc -o ${CMAKE_BINARY_DIR}/res/launcher.res.o
  DEPENDS ${RES}/launcher.rc ${RES}/resource.h ${RES}/launcher.manifest
          ${CMAKE_BINARY_DIR}/res/launcher.ico)

add_executable(Launcher WIN32 src/app/main_win.cpp src/support/quiet_terminate_win.cpp
  ${CMAKE_BINARY_DIR}/res/launcher.res.o)
target_link_libraries(Launcher PRIVATE client_win)
use_shell_headers(Launcher)
# What each library and object adds to the program: scripts/map_sizes.py
# reads this map (docs/PERFORMANCE.md, "Size").
target_link_options(Launcher PRIVATE -Wl,-Map=${CMAKE_BINARY_DIR}/Launcher.map)

# The deployer's tool as a Windows console program, pack.exe. It holds the
# program's resources: its previews lay out the server list panel from the
# program's own dialog template, and it runs at the display's scale as the
# program does (the manifest), so its captions measure as the buttons draw them.
add_subdirectory(tools)
target_sources(pack PRIVATE ${CMAKE_BINARY_DIR}/res/launcher.res.o)

# Start-up cost: yardsticks of the same toolchain that load the same system
# libraries, a layered window of the launcher's size and a work-area window
# hosting the WebBrowser control, and the probe that times a program and
# its yardstick to their first visible window and to their page's request.
add_executable(bare_start WIN32 tests/app/bare_start_win.cpp)
target_link_libraries(bare_start PRIVATE gdiplus ole32 comctl32 ws2_32 user32 gdi32)
add_executable(browser_start WIN32 tests/app/browser_start_win.cpp)
target_link_libraries(browser_start PRIVATE client_win)
add_executable(startup_probe tests/app/startup_probe_win.cpp)
target_link_libraries(startup_probe PRIVATE ws2_32)
# Idle processor time and private bytes of an opened window; GDI+ decoding
# of the sample's pictures.
add_executable(idle_probe tests/app/idle_probe_win.cpp)
target_link_libraries(idle_probe PRIVATE psapi)
# Processor time of the real game window while its GM button flashes, and
# once the flashing has stopped (the window made in the probe's process).
add_executable(flash_probe tests/app/flash_probe_win.cpp tests/app/offline_package_win.cpp ${CMAKE_BINARY_DIR}/res/launcher.res.o)
target_link_libraries(flash_probe PRIVATE client_win ws2_32)
add_executable(picture_decode_benchmark tests/benchmarks/picture_decode_win.cpp)
target_link_libraries(picture_decode_benchmark PRIVATE client_win shlwapi)
# Google Benchmark, built from Debian's source package (scripts/install.sh
# fetches it): the benchmarks of the real windows that run under Wine.
file(GLOB benchmark_source ${CMAKE_SOURCE_DIR}/.deps/src/benchmark-*/CMakeLists.txt)
if(benchmark_source)
  list(GET benchmark_source 0 benchmark_source)
  get_filename_component(benchmark_source ${benchmark_source} DIRECTORY)
  set(BENCHMARK_ENABLE_TESTING OFF CACHE BOOL "" FORCE)
  set(BENCHMARK_ENABLE_GTEST_TESTS OFF CACHE BOOL "" FORCE)
  set(BENCHMARK_ENABLE_INSTALL OFF CACHE BOOL "" FORCE)
  set(BENCHMARK_ENABLE_WERROR OFF CACHE BOOL "" FORCE)
  set(BENCHMARK_ENABLE_LIBPFM OFF CACHE BOOL "" FORCE)
  # Debian's source asks git for no version; this value makes it take the
  # project's own.
  set(GIT_VERSION "0.0.0")
  add_subdirectory(${benchmark_source} ${CMAKE_BINARY_DIR}/benchmark EXCLUDE_FROM_ALL)
  # The title band rewritten by page script, at the screen's size.
  add_executable(title_rewrite_benchmark tests/benchmarks/title_rewrite_win.cpp tests/app/offline_package_win.cpp
                 ${CMAKE_BINARY_DIR}/res/launcher.res.o)
  target_include_directories(title_rewrite_benchmark PRIVATE ${CMAKE_SOURCE_DIR}/tests/app)
  target_link_libraries(title_rewrite_benchmark PRIVATE client_win benchmark::benchmark ws2_32 shlwapi)
endif()

# The demo's driver along the road of one run (demo/drive_road.sh): the
# x86_64 build's runs here under 64-bit Wine, the i686 build's in a
# virtual machine with 32-bit Wine (scripts/vm32.sh).
add_executable(road demo/road/road_win.cpp ${CMAKE_BINARY_DIR}/res/launcher.res.o)
# The preview's layout and drawing tell what the screen must show.
target_link_libraries(road PRIVATE client_win pack_lib)
use_shell_headers(road)

if(NOT CMAKE_SYSTEM_PROCESSOR STREQUAL "AMD64")
  # The release build along the whole road, in the virtual machine. It is
  # skipped (with the reason) only where the guest can be neither made nor
  # booted: not an x86_64 machine, or neither root nor a disk made earlier.
  add_test(NAME windows.road32
    COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/vm32.sh road ${CMAKE_SOURCE_DIR}/build/demo32 ${CMAKE_BINARY_DIR})
  set_tests_properties(windows.road32 PROPERTIES RUN_SERIAL TRUE TIMEOUT 1500 SKIP_RETURN_CODE 77)
endif()

if(CMAKE_SYSTEM_PROCESSOR STREQUAL "AMD64")

  # Each file of the shell, the program and the road compiled on its own,
  # without the precompiled headers: a file that leaves out an include it
  # needs fails here. Only in the full build (scripts/test.sh), not the demo's.
  if(CLIENT_PRECOMPILED_HEADERS)
    get_target_property(shell_sources client_win SOURCES)
    add_library(windows_sources_alone OBJECT ${shell_sources} src/app/main_win.cpp demo/road/road_win.cpp)
    target_link_libraries(windows_sources_alone PRIVATE client_core)
    target_include_directories(windows_sources_alone PRIVATE ${CMAKE_SOURCE_DIR}/tools/pack)  # the road's
    # Only the includes are checked: no need to optimise.
    target_compile_options(windows_sources_alone PRIVATE -O0)
  endif()
  # The road end to end against the demo platform, on a port of its own.
  add_test(NAME windows.road
    COMMAND bash ${CMAKE_SOURCE_DIR}/demo/run_road.sh ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/road-test any)
  set_tests_properties(windows.road PROPERTIES RUN_SERIAL TRUE TIMEOUT 600)

  if(EXISTS ${CMAKE_SOURCE_DIR}/tests/windows/CMakeLists.txt)
    add_subdirectory(tests/windows)
  endif()
endif()

if(CMAKE_SYSTEM_PROCESSOR STREQUAL "AMD64")
  set(PE_FORMAT pei-x86-64)
else()
  set(PE_FORMAT pei-i386)
endif()
add_test(NAME windows.${CMAKE_SYSTEM_PROCESSOR}.executable
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/app/check_executable.sh $<TARGET_FILE:Launcher> ${PE_FORMAT})
