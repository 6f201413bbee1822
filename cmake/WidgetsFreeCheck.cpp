// Compiled into every library that draws no windows (see CorvaneLayering.cmake): the build stops
// here when one of them can see Qt Widgets, through its own links or anything they pass on.
#if defined(QT_WIDGETS_LIB) || __has_include(<QWidget>)
#error "this library must not see Qt Widgets: link Qt6::Widgets only where windows are drawn"
#endif
