# Configures the fixture once per planted link and checks that the layer check refuses exactly the
# links that go upward or sideways.
set(cases
    "pelu_store\;pelu_transfer\;refused"  # the store up to the transfers
    "pelu_configs\;pelu_keys\;refused"    # sideways inside one layer of core
    "pelu_common\;pelu_store\;refused"    # the bottom layer up one
    "pelu_transfer\;pelu_configs\;accepted"
    "pelu_usbemulator\;pelu_emulator\;accepted") # the emulator's libraries build on each other
foreach(case ${cases})
    list(GET case 0 from)
    list(GET case 1 to)
    list(GET case 2 expected)
    set(build ${WORK}/${from}-${to})
    file(REMOVE_RECURSE ${build})
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${FIXTURE} -B ${build} -DLAYERS=${LAYERS} -DFROM=${from} -DTO=${to}
                    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
    if(expected STREQUAL "refused")
        if(status EQUAL 0 OR NOT errors MATCHES "${from} \\([a-z-]+\\) must not link ${to}")
            message(FATAL_ERROR "${from} -> ${to} was not refused (status ${status}):\n${errors}")
        endif()
    elseif(NOT status EQUAL 0)
        message(FATAL_ERROR "${from} -> ${to} was refused:\n${errors}")
    endif()
    message(STATUS "${from} -> ${to}: ${expected}")
endforeach()
