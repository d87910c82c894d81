# make_sample answers --help and wrong options with its usage and writes no file named
# after an option; a small list with shapes stays small (shapes near the end append rows,
# which once made the loop over the rows run to the sheet's limit). Run as: cmake -DEXE=path/to/make_sample -DDIR=scratch -P this-file
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
execute_process(COMMAND ${EXE} --help WORKING_DIRECTORY ${DIR}
    RESULT_VARIABLE status OUTPUT_VARIABLE out)
if(NOT status EQUAL 0 OR NOT out MATCHES "usage: make_sample")
    message(FATAL_ERROR "--help gave ${status}: ${out}")
endif()
foreach(bad "--bogus" "plan.BTL;--rows" "plan.BTL;many" "plan.BTL;--shapes")
    execute_process(COMMAND ${EXE} ${bad} WORKING_DIRECTORY ${DIR}
        RESULT_VARIABLE status ERROR_VARIABLE err)
    if(NOT status EQUAL 64 OR NOT err MATCHES "usage: make_sample")
        message(FATAL_ERROR "'${bad}' gave ${status}: ${err}")
    endif()
endforeach()
file(GLOB written ${DIR}/*)
if(written)
    message(FATAL_ERROR "files written: ${written}")
endif()

get_filename_component(bin ${EXE} DIRECTORY)
execute_process(COMMAND ${EXE} shapes.BTL 30 --shapes ${bin}/SteelData.Smk WORKING_DIRECTORY ${DIR}
    RESULT_VARIABLE status ERROR_VARIABLE err)
file(SIZE ${DIR}/shapes.BTL size)
if(NOT status EQUAL 0 OR size GREATER 1000000)
    message(FATAL_ERROR "30 rows with shapes gave ${status}, ${size} bytes: ${err}")
endif()
