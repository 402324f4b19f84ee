# Every library of the program belongs to a layer, and a library links only libraries of layers below
# its own. The check runs once every folder has been added (pelu_check_layers), so the configuration
# fails on a link that goes upward, or sideways between two libraries of one layer.
#
#   core-common    QtCore only, as is all of core: what every other library uses
#   core-store     the store and its tables; the settings values beside it
#   core-domain    keys, configurations, the report's layout
#   core-device    the device link and its commands
#   core-transfer  device work joining the store and the device
#   backend        one more driver backend beside the core (the device emulator); its libraries may
#                  build on each other
#   drawing        QtGui without widgets: what both the windows and the command line draw
#   shell          what every window shares
#   ui             the windows of one subsystem; never another subsystem's windows
#   app            the composition root
set(PELU_LAYERS core-common core-store core-domain core-device core-transfer backend drawing shell ui app)
set(PELU_LAYERS_LINKING_SIDEWAYS backend)

# pelu_add_library(name LAYER layer SOURCES ... [PUBLIC ...] [PRIVATE ...])
function(pelu_add_library name)
    cmake_parse_arguments(ARG "" "LAYER" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
    if(NOT ARG_LAYER IN_LIST PELU_LAYERS)
        message(FATAL_ERROR "${name}: unknown layer '${ARG_LAYER}'")
    endif()
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
    set_target_properties(${name} PROPERTIES PELU_LAYER ${ARG_LAYER})
    set_property(GLOBAL APPEND PROPERTY PELU_LAYERED_TARGETS ${name})
endfunction()

# Fails the configuration when a layered target links one of a higher layer, or one of its own
# layer where that layer does not allow it.
function(pelu_check_layers)
    get_property(targets GLOBAL PROPERTY PELU_LAYERED_TARGETS)
    foreach(target ${targets})
        get_target_property(layer ${target} PELU_LAYER)
        list(FIND PELU_LAYERS ${layer} rank)
        get_target_property(links ${target} LINK_LIBRARIES)
        foreach(link ${links})
            if(NOT TARGET ${link})
                continue()
            endif()
            get_target_property(link_layer ${link} PELU_LAYER)
            if(NOT link_layer)
                continue()
            endif()
            list(FIND PELU_LAYERS ${link_layer} link_rank)
            if(link_rank GREATER rank OR (link_rank EQUAL rank AND NOT layer IN_LIST PELU_LAYERS_LINKING_SIDEWAYS))
                message(FATAL_ERROR "${target} (${layer}) must not link ${link} (${link_layer}): "
                                    "a library links only layers below its own")
            endif()
        endforeach()
    endforeach()
endfunction()
