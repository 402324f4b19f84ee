# Every library of the program belongs to a layer, and a library links only libraries of layers below
# its own. The check runs once every folder has been added (pelu_check_layers), so the build refuses a
# link that goes upward or sideways between two windows' folders.
#
#   core     QtCore only: store, keys, settings, device, transfer, configs, report
#   backend  one more driver backend beside the core (the device emulator)
#   shell    what every window shares
#   ui       the windows of one subsystem; never another subsystem's windows
#   app      the composition root
set(PELU_LAYER_RANK_core 1)
set(PELU_LAYER_RANK_backend 2)
set(PELU_LAYER_RANK_shell 3)
set(PELU_LAYER_RANK_ui 4)
set(PELU_LAYER_RANK_app 5)

# pelu_add_library(name LAYER layer SOURCES ... [PUBLIC ...] [PRIVATE ...])
function(pelu_add_library name)
    cmake_parse_arguments(ARG "" "LAYER" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
    if(NOT DEFINED PELU_LAYER_RANK_${ARG_LAYER})
        message(FATAL_ERROR "${name}: unknown layer '${ARG_LAYER}'")
    endif()
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
    set_target_properties(${name} PROPERTIES PELU_LAYER ${ARG_LAYER})
    set_property(GLOBAL APPEND PROPERTY PELU_LAYERED_TARGETS ${name})
endfunction()

# Fails the configuration when a layered target links one of the same or a higher layer (core and
# backend libraries may use others of their own layer).
function(pelu_check_layers)
    get_property(targets GLOBAL PROPERTY PELU_LAYERED_TARGETS)
    foreach(target ${targets})
        get_target_property(layer ${target} PELU_LAYER)
        set(rank ${PELU_LAYER_RANK_${layer}})
        get_target_property(links ${target} LINK_LIBRARIES)
        foreach(link ${links})
            if(NOT TARGET ${link})
                continue()
            endif()
            get_target_property(link_layer ${link} PELU_LAYER)
            if(NOT link_layer)
                continue()
            endif()
            set(link_rank ${PELU_LAYER_RANK_${link_layer}})
            if(link_rank GREATER rank OR (link_rank EQUAL rank AND rank GREATER 2))
                message(FATAL_ERROR "${target} (${layer}) must not link ${link} (${link_layer}): "
                                    "a library links only layers below its own")
            endif()
        endforeach()
    endforeach()
endfunction()
