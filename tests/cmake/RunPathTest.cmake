# cmake -DFILES=<file;file…> -P RunPathTest.cmake
# Fails when a file's run path has an entry that is empty (the working folder to the loader) or
# does not start at the file's own folder ($ORIGIN).
find_program(READELF readelf REQUIRED)
foreach(file IN LISTS FILES)
    execute_process(COMMAND ${READELF} -d ${file} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "readelf could not read ${file}")
    endif()
    if(NOT dynamic MATCHES "Library (runpath|rpath): \\[([^]\n]*)\\]")
        message(FATAL_ERROR "${file} has no run path: it would not find its libraries")
    endif()
    set(path "${CMAKE_MATCH_2}")
    # An empty entry at either end or in the middle.
    if(path MATCHES "^:|::|:$")
        message(FATAL_ERROR "${file}: run path \"${path}\" has an empty entry (the working folder)")
    endif()
    string(REPLACE ":" ";" entries "${path}")
    foreach(entry IN LISTS entries)
        if(NOT entry MATCHES "^\\$ORIGIN(/|$)")
            message(FATAL_ERROR "${file}: run path entry \"${entry}\" is not beside the file")
        endif()
    endforeach()
endforeach()
