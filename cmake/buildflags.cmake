# Flags that every target of the build gets.

# Debian's hardening (stack protector, fortified functions, read-only relocations bound at start),
# as dpkg-buildflags gives them; the optimisation and debug levels stay the build type's. Not under
# the sanitizers, which bring their own checks and do not mix with fortified functions.
find_program(PELU_DPKG_BUILDFLAGS dpkg-buildflags)
if(PELU_DPKG_BUILDFLAGS AND NOT PELU_SANITIZE AND NOT PELU_BUILD_FUZZ)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                                ${PELU_DPKG_BUILDFLAGS} --get ${kind}
                        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(flags UNIX_COMMAND "${flags}")
        list(FILTER flags EXCLUDE REGEX "^-(g|O.*|ffile-prefix-map=.*)$")
        set(PELU_HARDENING_${kind} ${flags})
    endforeach()
    # Fortified functions need the optimiser; a Debug build goes without them.
    foreach(flag ${PELU_HARDENING_CPPFLAGS})
        if(flag MATCHES "^-D_FORTIFY_SOURCE")
            add_compile_options($<$<NOT:$<CONFIG:Debug>>:${flag}>)
        else()
            add_compile_options(${flag})
        endif()
    endforeach()
    add_compile_options(${PELU_HARDENING_CXXFLAGS})
    add_link_options(${PELU_HARDENING_LDFLAGS})
endif()

# No path of this tree or of the build folder in what the compiler writes (file names of asserts,
# debug information): two clones at different places build the same bytes.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/= -ffile-prefix-map=${CMAKE_BINARY_DIR}/=)
