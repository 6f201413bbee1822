# corvane_widgets_free(target...): libraries that draw no windows (the model, the time, storage
# and JSON leaves, the renderer). Each compiles a check that fails the build when the library can
# see Qt Widgets: a link that hands Widgets out reaches the compiler's include path, and there
# the check finds it. Only the engine, the host, the board surface and the UI link Widgets.
set(CORVANE_WIDGETS_FREE_CHECK ${CMAKE_CURRENT_LIST_DIR}/WidgetsFreeCheck.cpp)

function(corvane_widgets_free)
    foreach(target IN LISTS ARGN)
        target_sources(${target} PRIVATE ${CORVANE_WIDGETS_FREE_CHECK})
    endforeach()
endfunction()
