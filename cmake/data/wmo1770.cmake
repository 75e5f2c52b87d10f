# The WMO instrument-type code table (common code table C-3, published as BUFR code table
# 0 22 067 by libeccodes-data) becomes a generated source of the library; the newest
# published version is taken.
file(GLOB wmo1770_tables "/usr/share/eccodes/definitions/bufr/tables/0/wmo/*/codetables/22067.table")
if(NOT wmo1770_tables)
    message(FATAL_ERROR "The instrument-type code table of libeccodes-data is missing; run scripts/install-deps.")
endif()
list(SORT wmo1770_tables COMPARE NATURAL)
list(GET wmo1770_tables -1 wmo1770_input)
set(wmo1770_output "${CMAKE_BINARY_DIR}/generated/PublishedInstrumentTypes.cpp")
add_custom_command(
    OUTPUT "${wmo1770_output}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/generated"
    COMMAND "${CMAKE_COMMAND}" "-DINPUT=${wmo1770_input}" "-DOUTPUT=${wmo1770_output}"
            -P "${CMAKE_SOURCE_DIR}/tools/wmo1770/wmo1770.cmake"
    DEPENDS "${wmo1770_input}" "${CMAKE_SOURCE_DIR}/tools/wmo1770/wmo1770.cmake"
    COMMENT "Converting the WMO instrument-type code table"
    VERBATIM)
target_sources(quelara PRIVATE "${wmo1770_output}")
