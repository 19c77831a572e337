# SPDX-License-Identifier: GPL-3.0-or-later
# The compile and link flags Debian builds its own packages with, from dpkg-buildflags, with every
# hardening feature: the stack protector, _FORTIFY_SOURCE, PIE, RELRO and BIND_NOW. Run from the
# source folder, its -ffile-prefix-map records the sources, and the build folders inside it, as
# "./", so that the folder the package was built in leaves no trace in the program. Included by
# the top CMakeLists.txt before any target, for BREVIKON_DEBIAN_BUILD (the package preset).
# They are the only flags: the preset's build type is None, which adds none of its own (Release
# would add -O3 -DNDEBUG after Debian's -O2), and CXXFLAGS and LDFLAGS from the environment give
# way to them, as dpkg-buildflags takes in what a packager asks for (DEB_CXXFLAGS_APPEND ...).
find_program(BREVIKON_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${BREVIKON_DPKG_BUILDFLAGS} --get ${kind}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE debian_${kind}
        OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
endforeach()
set(CMAKE_CXX_FLAGS "${debian_CPPFLAGS} ${debian_CXXFLAGS}")
set(CMAKE_EXE_LINKER_FLAGS "${debian_LDFLAGS}")
message(STATUS "Debian's build flags: ${debian_CPPFLAGS} ${debian_CXXFLAGS}; linked with ${debian_LDFLAGS}")
