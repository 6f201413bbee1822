# corvane_link_check(): call once, after every target exists. Adds a build step (in ALL) that fails
# when a file includes a header of one of our libraries that its target does not link (it compiled
# only because the include roots are shared), or when our libraries' link graph has a cycle. The
# rules are in LinkCheck.cmake; this file writes what it needs to know of the targets.
#
# corvane_includes_unlinked(target PUBLIC|PRIVATE library...): the target includes the library's
# headers but never links it: it opens the library at run time, or stands in for it. PUBLIC hands
# the headers on to what links the target, as target_link_libraries would.
set(CORVANE_LINK_CHECK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/LinkCheck.cmake)

function(corvane_includes_unlinked target scope)
    if(NOT scope MATCHES "^(PUBLIC|PRIVATE)$" OR NOT ARGN)
        message(FATAL_ERROR "corvane_includes_unlinked(target PUBLIC|PRIVATE library...)")
    endif()
    set_property(TARGET ${target} APPEND PROPERTY CORVANE_INCLUDES_UNLINKED ${ARGN})
    if(scope STREQUAL "PUBLIC")
        set_property(TARGET ${target} APPEND PROPERTY CORVANE_INCLUDES_UNLINKED_PUBLIC ${ARGN})
    endif()
endfunction()

function(_corvane_link_check_targets_below dir out)
    get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        _corvane_link_check_targets_below(${subdir} below)
        list(APPEND found ${below})
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# Our target that a link item names (through an alias), or "" for anything else: system and
# imported libraries, flags, and generator expressions other than the two that only wrap a name.
# <link_only_out> tells whether the item links without handing its headers on.
function(_corvane_link_check_link_item item ours out link_only_out)
    set(${out} "" PARENT_SCOPE)
    set(link_only FALSE)
    if(item MATCHES "^\\$<LINK_ONLY:([^<>$]+)>$")
        set(item ${CMAKE_MATCH_1})
        set(link_only TRUE)
    elseif(item MATCHES "^\\$<BUILD_INTERFACE:([^<>$]+)>$")
        set(item ${CMAKE_MATCH_1})
    endif()
    if(item MATCHES "[$<>]" OR NOT TARGET "${item}")
        return()
    endif()
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
        set(item ${aliased})
    endif()
    if(item IN_LIST ours)
        set(${out} ${item} PARENT_SCOPE)
        set(${link_only_out} ${link_only} PARENT_SCOPE)
    endif()
endfunction()

function(corvane_link_check)
    set(kinds STATIC_LIBRARY SHARED_LIBRARY MODULE_LIBRARY OBJECT_LIBRARY INTERFACE_LIBRARY
        EXECUTABLE)
    _corvane_link_check_targets_below(${PROJECT_SOURCE_DIR} all_targets)
    set(ours)
    foreach(target IN LISTS all_targets)
        get_target_property(kind ${target} TYPE)
        if(kind IN_LIST kinds)
            list(APPEND ours ${target})
        endif()
    endforeach()

    set(manifest "set(lc.root \"${PROJECT_SOURCE_DIR}\")\nset(lc.targets \"${ours}\")\n")
    set(all_sources)
    foreach(target IN LISTS ours)
        get_target_property(kind ${target} TYPE)
        get_target_property(dir ${target} SOURCE_DIR)
        set(sources)
        if(NOT kind STREQUAL "INTERFACE_LIBRARY")
            get_target_property(listed ${target} SOURCES)
            foreach(source IN LISTS listed)
                if(source MATCHES "[$<>]")
                    continue()
                endif()
                cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE)
                cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${source}" in_sources)
                cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${source}" in_build)
                if(in_sources AND NOT in_build AND source MATCHES "\\.(c|cc|cpp|cxx|h|hh|hpp)$")
                    list(APPEND sources ${source})
                endif()
            endforeach()
            get_target_property(links ${target} LINK_LIBRARIES)
            set(includes "$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>")
        else()
            set(links)
            set(includes "$<TARGET_PROPERTY:${target},INTERFACE_INCLUDE_DIRECTORIES>")
        endif()
        get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
        set(linked)
        foreach(item IN LISTS links)
            _corvane_link_check_link_item("${item}" "${ours}" item_target link_only)
            list(APPEND linked ${item_target})
        endforeach()
        set(passed_on)
        foreach(item IN LISTS interface)
            _corvane_link_check_link_item("${item}" "${ours}" item_target link_only)
            if(item_target AND link_only)
                list(APPEND linked ${item_target})
            else()
                list(APPEND passed_on ${item_target})
            endif()
        endforeach()
        list(REMOVE_DUPLICATES linked)
        list(REMOVE_DUPLICATES passed_on)
        get_property(unlinked TARGET ${target} PROPERTY CORVANE_INCLUDES_UNLINKED)
        get_property(unlinked_public TARGET ${target} PROPERTY CORVANE_INCLUDES_UNLINKED_PUBLIC)
        set(library FALSE)
        if(kind MATCHES "^(STATIC|SHARED|OBJECT|INTERFACE)_LIBRARY$")
            set(library TRUE)
        endif()
        string(APPEND manifest
            "set(lc.${target}.library ${library})\n"
            "set(lc.${target}.dir \"${dir}\")\n"
            "set(lc.${target}.sources \"${sources}\")\n"
            "set(lc.${target}.links \"${linked}\")\n"
            "set(lc.${target}.passes_on \"${passed_on}\")\n"
            "set(lc.${target}.unlinked \"${unlinked}\")\n"
            "set(lc.${target}.unlinked_public \"${unlinked_public}\")\n"
            "set(lc.${target}.includes \"${includes}\")\n")
        list(APPEND all_sources ${sources})
    endforeach()

    set(work ${CMAKE_BINARY_DIR}/link_check)
    file(GENERATE OUTPUT ${work}/manifest.cmake CONTENT "${manifest}")
    add_custom_command(OUTPUT ${work}/checked.stamp
        COMMAND ${CMAKE_COMMAND} -DMANIFEST=${work}/manifest.cmake
                -DSTAMP=${work}/checked.stamp -DDEPFILE=${work}/checked.d
                -P ${CORVANE_LINK_CHECK_SCRIPT}
        DEPENDS ${work}/manifest.cmake ${CORVANE_LINK_CHECK_SCRIPT} ${all_sources}
        DEPFILE ${work}/checked.d
        COMMENT "Checking that every included header's library is linked"
        VERBATIM)
    add_custom_target(corvane_link_check ALL DEPENDS ${work}/checked.stamp)
endfunction()
