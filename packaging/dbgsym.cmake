# Run by cpack after the package is built: the program's debug symbols, which the package's copy is
# stripped of, as pelu-admin-dbgsym_<version>_<arch>.ddeb beside it. A debugger finds them by the
# program's build id in /usr/lib/debug/.build-id. Every time in it is SOURCE_DATE_EPOCH, so two
# builds of one tree give the same bytes.
set(root ${CPACK_TOPLEVEL_DIRECTORY}/dbgsym)
file(REMOVE_RECURSE ${root})
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE architecture OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)

execute_process(COMMAND readelf -n ${PELU_UNSTRIPPED_PROGRAM} OUTPUT_VARIABLE notes COMMAND_ERROR_IS_FATAL ANY)
if(NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
    message(FATAL_ERROR "${PELU_UNSTRIPPED_PROGRAM} has no build id")
endif()
set(build_id ${CMAKE_MATCH_1}${CMAKE_MATCH_2})
set(debug_file usr/lib/debug/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug)
get_filename_component(debug_folder ${root}/${debug_file} DIRECTORY)
file(MAKE_DIRECTORY ${debug_folder} ${root}/DEBIAN ${root}/usr/share/doc)
execute_process(COMMAND objcopy --only-keep-debug --compress-debug-sections ${PELU_UNSTRIPPED_PROGRAM}
                        ${root}/${debug_file} COMMAND_ERROR_IS_FATAL ANY)
file(CHMOD ${root}/${debug_file} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# Its copyright and changelog are those of the program's package, which it depends on.
file(CREATE_LINK ${CPACK_PACKAGE_NAME} ${root}/usr/share/doc/${CPACK_PACKAGE_NAME}-dbgsym SYMBOLIC)

file(MD5 ${root}/${debug_file} md5)
file(WRITE ${root}/DEBIAN/md5sums "${md5}  ${debug_file}\n")
file(SIZE ${root}/${debug_file} bytes)
math(EXPR kilobytes "(${bytes} + 1023) / 1024")
file(WRITE ${root}/DEBIAN/control
"Package: ${CPACK_PACKAGE_NAME}-dbgsym
Source: ${CPACK_PACKAGE_NAME}
Version: ${CPACK_PACKAGE_VERSION}
Architecture: ${architecture}
Maintainer: ${CPACK_PACKAGE_CONTACT}
Installed-Size: ${kilobytes}
Depends: ${CPACK_PACKAGE_NAME} (= ${CPACK_PACKAGE_VERSION})
Section: debug
Priority: optional
Package-Type: ddeb
Auto-Built-Package: debug-symbols
Build-Ids: ${build_id}
Description: debug symbols for ${CPACK_PACKAGE_NAME}
")
file(GLOB_RECURSE entries LIST_DIRECTORIES true ${root}/*)
execute_process(COMMAND touch -h -d @$ENV{SOURCE_DATE_EPOCH} ${root} ${entries} COMMAND_ERROR_IS_FATAL ANY)
execute_process(
    COMMAND dpkg-deb --root-owner-group -Zxz --build ${root}
            ${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_NAME}-dbgsym_${CPACK_PACKAGE_VERSION}_${architecture}.ddeb
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
