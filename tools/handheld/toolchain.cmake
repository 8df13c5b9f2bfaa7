# toolchain.cmake -- builds for a handheld's processor with clang against
# an old Debian root (tools/handheld/build.sh makes it): the C library,
# the C++ library and the compiler's own support files all come from that
# root, so what is built needs nothing newer than that release has.  The
# C++ library and libgcc are linked in statically: the firmwares' own are
# older still, or missing.  Needs -DVP_CROSS_TRIPLET=... (Debian's
# multiarch name, aarch64-linux-gnu or arm-linux-gnueabihf),
# -DVP_SYSROOT=DIR and -DVP_STAGE=DIR, where the libraries built for the
# package are installed (their pkg-config files are read from there).
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VP_CROSS_TRIPLET VP_SYSROOT VP_STAGE)
if(NOT VP_CROSS_TRIPLET OR NOT VP_SYSROOT OR NOT VP_STAGE)
  message(FATAL_ERROR "handheld build: set VP_CROSS_TRIPLET, VP_SYSROOT and VP_STAGE")
endif()

set(CMAKE_SYSTEM_NAME Linux)
string(REGEX REPLACE "-.*" "" VP_CROSS_CPU "${VP_CROSS_TRIPLET}")
set(CMAKE_SYSTEM_PROCESSOR ${VP_CROSS_CPU})
set(CMAKE_SYSROOT ${VP_SYSROOT})
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET ${VP_CROSS_TRIPLET})
set(CMAKE_CXX_COMPILER_TARGET ${VP_CROSS_TRIPLET})
if(VP_CROSS_CPU STREQUAL "arm")
  # Debian's armhf: ARMv7 with Thumb-2 and VFPv3-D16, hard float.
  set(VP_CPU_FLAGS "-march=armv7-a -mthumb -mfpu=vfpv3-d16 -mfloat-abi=hard")
else()
  set(VP_CPU_FLAGS "")
endif()
set(CMAKE_C_FLAGS_INIT "${VP_CPU_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${VP_CPU_FLAGS}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -static-libstdc++ -static-libgcc")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-fuse-ld=lld -static-libgcc")

# No run path into this machine's folders: on the device the launcher
# gives the library path, and here the tests do.
set(CMAKE_SKIP_RPATH ON CACHE BOOL "No run path into the build machine")

set(CMAKE_FIND_ROOT_PATH ${VP_SYSROOT} ${VP_STAGE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Only the package's own libraries have pkg-config files here; their
# paths are absolute, in the stage.
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(ENV{PKG_CONFIG_LIBDIR} "${VP_STAGE}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# qemu's name for the processor: arm for arm-linux-gnueabihf.
if(VP_CROSS_CPU STREQUAL "arm")
  set(VP_QEMU_CPU arm)
else()
  set(VP_QEMU_CPU ${VP_CROSS_CPU})
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${VP_QEMU_CPU}-static -L ${VP_SYSROOT})
