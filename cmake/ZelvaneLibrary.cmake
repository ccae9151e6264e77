# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

# zelvane_headers(<target>): gives <target> an include folder of its own in the build tree that
# holds its headers, each a link to the source under its path from the top folder, and nothing
# else. A file then includes "common/TickSource.h" as before, but only from a target that links
# the library the header belongs to: the link lines are the layers, and the compiler holds to
# them. Call it in the folder that lists the target's sources.
function(zelvane_headers target)
    set(root ${CMAKE_BINARY_DIR}/include/${target})
    file(REMOVE_RECURSE ${root})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(sources ${target} INTERFACE_SOURCES)
        set(scope INTERFACE)
    else()
        get_target_property(sources ${target} SOURCES)
        set(scope PUBLIC)
    endif()
    foreach(source ${sources})
        if(NOT source MATCHES "\\.h$")
            continue()
        endif()
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${path})
        get_filename_component(folder ${root}/${relative} DIRECTORY)
        file(MAKE_DIRECTORY ${folder})
        file(CREATE_LINK ${path} ${root}/${relative} SYMBOLIC)
    endforeach()
    target_include_directories(${target} ${scope} ${root})
endfunction()
