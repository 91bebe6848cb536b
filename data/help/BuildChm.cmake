# Compiles the help pages into help.chm.
#
#   cmake -DCHMCMD=... -DICONV=... -DSOURCE_DIR=... -DSTAGE_DIR=... -DOUTPUT=... -P BuildChm.cmake
#
# The pages are kept in UTF-8, but they reach chmcmd in windows-1251: CHM viewers
# read the contents and the index of a Russian help file (language 0x419) in that
# code page, and chmcmd's full-text indexer crashes on UTF-8 Cyrillic page titles.

foreach(var CHMCMD ICONV SOURCE_DIR STAGE_DIR OUTPUT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "BuildChm.cmake: ${var} is not set")
    endif()
endforeach()

file(REMOVE_RECURSE "${STAGE_DIR}")
file(MAKE_DIRECTORY "${STAGE_DIR}")

file(GLOB sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.htm" "${SOURCE_DIR}/*.css"
    "${SOURCE_DIR}/*.hhp" "${SOURCE_DIR}/*.hhc" "${SOURCE_DIR}/*.hhk")
foreach(name IN LISTS sources)
    file(READ "${SOURCE_DIR}/${name}" text)
    string(REPLACE "charset=utf-8" "charset=windows-1251" text "${text}")
    file(WRITE "${STAGE_DIR}/${name}.utf8" "${text}")
    execute_process(COMMAND "${ICONV}" -f UTF-8 -t WINDOWS-1251 "${STAGE_DIR}/${name}.utf8"
        OUTPUT_FILE "${STAGE_DIR}/${name}"
        RESULT_VARIABLE result
        ERROR_VARIABLE error)
    file(REMOVE "${STAGE_DIR}/${name}.utf8")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${name}: not convertible to windows-1251 (use only characters "
            "of that code page, or HTML entities): ${error}")
    endif()
endforeach()

function(compile_chm)
    execute_process(COMMAND "${CHMCMD}" help.hhp
        WORKING_DIRECTORY "${STAGE_DIR}"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    set(result "${result}" PARENT_SCOPE)
    set(output "${output}" PARENT_SCOPE)
endfunction()

compile_chm()
# chmcmd's full-text indexer crashes on some sets of Cyrillic page titles (the same
# pages always, others never); such help is still worth having without the search.
if(NOT result EQUAL 0 AND output MATCHES "EAccessViolation")
    message(WARNING "chmcmd crashed while building the full-text search index; "
        "compiling help.chm again without it.")
    file(READ "${STAGE_DIR}/help.hhp" project)
    string(REPLACE "Full-text search=Yes" "Full-text search=No" project "${project}")
    file(WRITE "${STAGE_DIR}/help.hhp" "${project}")
    compile_chm()
endif()
# chmcmd only warns about a missing page or a broken link; treat that as an error.
if(NOT result EQUAL 0 OR output MATCHES "Warning|Error|exception")
    message(FATAL_ERROR "chmcmd failed (exit code ${result}):\n${output}")
endif()
file(SIZE "${STAGE_DIR}/help.chm" size)
if(size EQUAL 0)
    message(FATAL_ERROR "chmcmd wrote an empty help.chm:\n${output}")
endif()

get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${output_dir}")
file(COPY_FILE "${STAGE_DIR}/help.chm" "${OUTPUT}")
