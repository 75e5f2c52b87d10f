# Writes one hemispheric history table per trace gas from the published
# compilation of atmospheric histories (comma-separated, yearly mid-year rows).
# Usage: cmake -DINPUT=<csv> -DOUTPUT_DIR=<dir> -P atmhist.cmake
# Output rows: time, northern value, southern value; the first line is a header.
if(NOT INPUT OR NOT OUTPUT_DIR)
    message(FATAL_ERROR "atmhist: INPUT and OUTPUT_DIR are required")
endif()
if(NOT EXISTS "${INPUT}")
    message(FATAL_ERROR "atmhist: input table not found: ${INPUT}")
endif()

# file | heading of the northern column | of the southern column | label
set(gases
    "atmcfc11.his|CFC11NH|CFC11SH|CFC-11"
    "atmcfc12.his|CFC12NH|CFC12SH|CFC-12"
    "atmcfc113.his|CFC113NH|CFC113SH|CFC-113"
    "atmcfc10.his|CCl4NH|CCl4SH|CCl4"
    "atmsf6.his|SF6NH|SF6SH|SF6")

file(STRINGS "${INPUT}" lines)
list(LENGTH lines lineCount)
if(lineCount LESS 3)
    message(FATAL_ERROR "atmhist: ${INPUT} holds no rows")
endif()
list(GET lines 0 heading)
string(REPLACE "," ";" headings "${heading}")

file(MAKE_DIRECTORY "${OUTPUT_DIR}")
foreach(gas IN LISTS gases)
    string(REPLACE "|" ";" gas "${gas}")
    list(GET gas 0 fileName)
    list(GET gas 1 northHeading)
    list(GET gas 2 southHeading)
    list(GET gas 3 label)
    list(FIND headings "${northHeading}" northColumn)
    list(FIND headings "${southHeading}" southColumn)
    if(northColumn LESS 0 OR southColumn LESS 0)
        message(FATAL_ERROR "atmhist: columns ${northHeading}/${southHeading} missing in ${INPUT}")
    endif()
    set(text "Year ${label}_NH(ppt) ${label}_SH(ppt)\n")
    set(rows 0)
    foreach(i RANGE 1 ${lineCount})
        if(i EQUAL lineCount)
            break()
        endif()
        list(GET lines ${i} line)
        # The units line and any other row without a leading year is not data.
        if(NOT line MATCHES "^[0-9]")
            continue()
        endif()
        string(REPLACE "," ";" fields "${line}")
        list(GET fields 0 year)
        list(GET fields ${northColumn} northValue)
        list(GET fields ${southColumn} southValue)
        if(northValue STREQUAL "" OR southValue STREQUAL "")
            message(FATAL_ERROR "atmhist: empty value in row ${year} of ${INPUT}")
        endif()
        string(APPEND text "${year} ${northValue} ${southValue}\n")
        math(EXPR rows "${rows} + 1")
    endforeach()
    # Written beside the target and renamed, so an interrupted build leaves no half table.
    file(WRITE "${OUTPUT_DIR}/${fileName}.tmp" "${text}")
    file(RENAME "${OUTPUT_DIR}/${fileName}.tmp" "${OUTPUT_DIR}/${fileName}")
endforeach()
