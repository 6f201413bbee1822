# The link check's view of a tiny tree: the libraries a and b and the program app, each in its own
# folder under one include root. a/Inline.h has no source of its own; app/Helper.h is the program's
# own header. Each case sets the links.
set(lc.root ${CMAKE_CURRENT_LIST_DIR})
set(lc.targets a b app)
foreach(target IN LISTS lc.targets)
    set(lc.${target}.library TRUE)
    set(lc.${target}.dir ${lc.root}/${target})
    set(lc.${target}.includes ${lc.root})
endforeach()
set(lc.app.library FALSE)
set(lc.a.sources ${lc.root}/a/A.cpp)
set(lc.b.sources ${lc.root}/b/B.cpp)
set(lc.app.sources ${lc.root}/app/main.cpp)
