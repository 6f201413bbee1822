# corvane_warnings(target): the project's warning set, applied to every first-party target.
function(corvane_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
        -Wunused -Woverloaded-virtual -Wconversion
        -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
endfunction()

# corvane_c_warnings(target): the same spirit for C sources (the pen-dynamics tests).
function(corvane_c_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
        -Wformat=2)
endfunction()
