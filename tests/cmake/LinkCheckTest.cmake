# cmake -DCHECK=<LinkCheck.cmake> -DWORK_DIR=<folder> -P LinkCheckTest.cmake
#
# Runs the link check over the tree in link_check/ with the links of each case, and expects it to
# pass or to fail with the case's message.
set(failed)

# link_check_case(<what> <links, as CMake code> PASSES | FAILS <message regex>)
function(link_check_case what links outcome)
    string(MAKE_C_IDENTIFIER "${what}" name)
    set(manifest ${WORK_DIR}/${name}.cmake)
    set(tree ${CMAKE_CURRENT_LIST_DIR}/link_check)
    file(WRITE ${manifest} "include(${tree}/targets.cmake)\n${links}\n")
    execute_process(COMMAND ${CMAKE_COMMAND} -DMANIFEST=${manifest} -P ${CHECK}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(outcome STREQUAL "PASSES" AND NOT result EQUAL 0)
        set(wrong "failed:\n${output}")
    elseif(outcome STREQUAL "FAILS" AND result EQUAL 0)
        set(wrong "passed")
    elseif(outcome STREQUAL "FAILS" AND NOT output MATCHES "${ARGN}")
        set(wrong "failed without \"${ARGN}\":\n${output}")
    endif()
    if(wrong)
        message(NOTICE "${what}: the check ${wrong}")
        set(failed ${failed} "${what}" PARENT_SCOPE)
    endif()
endfunction()

link_check_case("links handed on reach the program"
    "set(lc.b.links a)\nset(lc.b.passes_on a)\nset(lc.app.links b)" PASSES)
link_check_case("a header of a library not linked, with no source of its own"
    "set(lc.app.links b)"
    FAILS "b/B.h:3: error: includes \"a/Inline.h\" of a, which b does not link")
link_check_case("a library linked privately is not handed on"
    "set(lc.b.links a)\nset(lc.app.links b)"
    FAILS "app/Helper.h:3: error: includes \"a/A.h\" of a, which app does not link")
link_check_case("a library opened at run time, its header handed on"
    "set(lc.b.unlinked a)\nset(lc.b.unlinked_public a)\nset(lc.app.links b)" PASSES)
link_check_case("an unlinked include declared but not made"
    "set(lc.b.links a)\nset(lc.b.passes_on a)\nset(lc.app.links b)\nset(lc.app.unlinked a)"
    FAILS "app includes no header of a that its links do not provide")
link_check_case("a link cycle, one way public"
    "set(lc.a.passes_on b)\nset(lc.b.links a)\nset(lc.app.links b)"
    FAILS "link graph has a cycle: (a -> b -> a|b -> a -> b)")

if(failed)
    list(JOIN failed ", " failed)
    message(FATAL_ERROR "wrong verdicts: ${failed}")
endif()
