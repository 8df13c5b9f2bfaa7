# toolchain.cmake -- builds the game for another processor with Debian's
# cross compiler, against the libraries of that processor unpacked into a
# sysroot (tools/cross_test.sh makes it), and runs what it built, the
# tests included, under qemu-user.  Needs -DVP_CROSS_TRIPLET=... (the
# Debian multiarch name, e.g. s390x-linux-gnu) and -DVP_SYSROOT=DIR.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VP_CROSS_TRIPLET VP_SYSROOT)
if(NOT VP_CROSS_TRIPLET OR NOT VP_SYSROOT)
  message(FATAL_ERROR "cross build: set VP_CROSS_TRIPLET and VP_SYSROOT")
endif()

set(CMAKE_SYSTEM_NAME Linux)
string(REGEX REPLACE "-.*" "" VP_CROSS_CPU "${VP_CROSS_TRIPLET}")
set(CMAKE_SYSTEM_PROCESSOR ${VP_CROSS_CPU})
set(CMAKE_C_COMPILER ${VP_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${VP_CROSS_TRIPLET}-g++)

# The processor's libraries and headers come from the sysroot only; the
# compiler's own C and C++ libraries come with the cross compiler.
set(CMAKE_FIND_ROOT_PATH ${VP_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${VP_SYSROOT})
set(ENV{PKG_CONFIG_LIBDIR}
    "${VP_SYSROOT}/usr/lib/${VP_CROSS_TRIPLET}/pkgconfig:${VP_SYSROOT}/usr/share/pkgconfig")
# The libraries' own dependencies are found in the sysroot when linking.
foreach(dir /usr/lib/${VP_CROSS_TRIPLET} /lib/${VP_CROSS_TRIPLET} /usr/lib/${VP_CROSS_TRIPLET}/pulseaudio)
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,-rpath-link,${VP_SYSROOT}${dir}")
endforeach()

# qemu's name for the processor: arm for arm-linux-gnueabihf.
if(VP_CROSS_CPU MATCHES "^arm")
  set(VP_QEMU_CPU arm)
else()
  set(VP_QEMU_CPU ${VP_CROSS_CPU})
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${VP_QEMU_CPU}-static -L ${VP_SYSROOT})
