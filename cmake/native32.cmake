# The portable core, its unit tests and the fuzz replays as 32-bit Linux
# programs: the release build is 32-bit Windows, so the archive, settings,
# reply and version readers must also be tried with a 32-bit size_t. The
# kernel here cannot execute 32-bit code, so ctest runs each test program
# through qemu-user (no system-wide registration needed).
#   cmake -S . -B build/native32 -DCMAKE_TOOLCHAIN_FILE=cmake/native32.cmake
# Compiler: g++-multilib. Libraries: Debian's i386 packages (multiarch),
# installed by scripts/install.sh; SimpleIni is header-only and shared with
# the 64-bit build.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CLIENT_NATIVE32 ON)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
# Undefined behaviour stops the program instead of printing and going on.
# No AddressSanitizer: its programs spin without end under qemu-user.
set(native32_flags "-m32 -fsanitize=undefined -fno-sanitize-recover=all -fno-omit-frame-pointer")
set(CMAKE_C_FLAGS_INIT "${native32_flags}")
set(CMAKE_CXX_FLAGS_INIT "${native32_flags}")
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-m32")
endforeach()

# pkg-config and find_package look only at the i386 libraries.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_FIND_ROOT_PATH /)
set(CMAKE_PREFIX_PATH /usr/lib/i386-linux-gnu/cmake)

find_program(QEMU_I386 qemu-i386-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${QEMU_I386}")
