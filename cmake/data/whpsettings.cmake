# The WHP exchange import settings: written from the exchange format's parameter and alias lists
# when the reference data hold them, else with empty tables. Nothing is downloaded.
set(whp_parameters "${QUELARA_SHARED_DATA}/whp/parameters.csv")
set(whp_aliases "${QUELARA_SHARED_DATA}/whp/aliases.csv")
set(whp_settings "${QUELARA_INSTALL_DIR}/include/import/whp_import_settings.xml")
set(whp_inputs "${CMAKE_SOURCE_DIR}/tools/whp/whp_settings.cmake" "${CMAKE_SOURCE_DIR}/tools/xml_escape.cmake")
foreach(list_file IN ITEMS "${whp_parameters}" "${whp_aliases}")
    if(EXISTS "${list_file}")
        list(APPEND whp_inputs "${list_file}")
    endif()
endforeach()
add_custom_command(
    OUTPUT "${whp_settings}"
    COMMAND "${CMAKE_COMMAND}" "-DPARAMETERS=${whp_parameters}" "-DALIASES=${whp_aliases}" "-DOUTPUT=${whp_settings}"
            -P "${CMAKE_SOURCE_DIR}/tools/whp/whp_settings.cmake"
    DEPENDS ${whp_inputs}
    COMMENT "Writing the WHP exchange import settings"
    VERBATIM)
add_custom_target(whp_import_settings DEPENDS "${whp_settings}")
add_dependencies(reference_data whp_import_settings)
