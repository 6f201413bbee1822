# corvane_warnings(target): the project's warning set, applied to every first-party target.
function(corvane_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
        -Wunused -Woverloaded-virtual -Wconversion
        -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough
        # In a batch of files compiled as one, GCC takes each file for a header and warns of the
        # file-local types its classes hold, though the batch is the file's only translation unit.
        $<$<AND:$<CXX_COMPILER_ID:GNU>,$<BOOL:$<TARGET_PROPERTY:UNITY_BUILD>>>:-Wno-subobject-linkage>)
endfunction()

# corvane_c_warnings(target): the same spirit for C sources (the pen-dynamics tests).
function(corvane_c_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
        -Wformat=2)
endfunction()
