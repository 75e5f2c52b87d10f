# The SeaDataNet import settings: labels written from copies of the P01 and P06 vocabularies when
# the reference data hold them, else only the three the readers rely on; and the CDI table columns
# kept as extended meta variables. Nothing is downloaded.
set(sdn_p01 "${QUELARA_SHARED_DATA}/sdn/P01.tsv")
set(sdn_p06 "${QUELARA_SHARED_DATA}/sdn/P06.tsv")
set(sdn_settings "${QUELARA_INSTALL_DIR}/include/import/sdn_import_settings.xml")
set(sdn_columns "${QUELARA_INSTALL_DIR}/include/import/sdn_csv_settings.txt")
set(sdn_inputs "${CMAKE_SOURCE_DIR}/tools/sdn/sdn_settings.cmake" "${CMAKE_SOURCE_DIR}/tools/xml_escape.cmake")
foreach(list_file IN ITEMS "${sdn_p01}" "${sdn_p06}")
    if(EXISTS "${list_file}")
        list(APPEND sdn_inputs "${list_file}")
    endif()
endforeach()
add_custom_command(
    OUTPUT "${sdn_settings}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${QUELARA_INSTALL_DIR}/include/import"
    COMMAND "${CMAKE_COMMAND}" "-DP01=${sdn_p01}" "-DP06=${sdn_p06}" "-DOUTPUT=${sdn_settings}"
            -P "${CMAKE_SOURCE_DIR}/tools/sdn/sdn_settings.cmake"
    DEPENDS ${sdn_inputs}
    COMMENT "Writing the SeaDataNet import settings"
    VERBATIM)
add_custom_command(
    OUTPUT "${sdn_columns}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${QUELARA_INSTALL_DIR}/include/import"
    COMMAND "${CMAKE_COMMAND}" -E copy "${CMAKE_SOURCE_DIR}/tools/sdn/sdn_csv_columns.txt" "${sdn_columns}"
    DEPENDS "${CMAKE_SOURCE_DIR}/tools/sdn/sdn_csv_columns.txt"
    COMMENT "Copying the SeaDataNet CDI column settings"
    VERBATIM)
add_custom_target(sdn_import_settings DEPENDS "${sdn_settings}" "${sdn_columns}")
add_dependencies(reference_data sdn_import_settings)
