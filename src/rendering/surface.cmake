# The live board surface with its cached layer, and the presentation effects overlay: the
# widgets the board page shows. Kept apart from corvane_rendering, which the PNG export uses
# without widgets.
add_library(corvane_board_surface STATIC
    ${CMAKE_CURRENT_LIST_DIR}/BoardSurface.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BoardSurfaceBounds.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BoardSurfaceCompositor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BoardSurfaceDamage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BoardSurfaceLayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BoardSurfacePainter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BoardSurfaceTextMeasure.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresentationEffectsOverlay.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresentationEffectsPainter.cpp)
target_include_directories(corvane_board_surface PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(corvane_board_surface PUBLIC corvane_rendering Qt6::Widgets)
corvane_warnings(corvane_board_surface)
