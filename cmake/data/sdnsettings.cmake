# The CDI table columns that SeaDataNet imports keep as extended meta variables. The import
# settings themselves are converted from the vocabularies (codelists.cmake).
set(sdn_columns "${QUELARA_INSTALL_DIR}/include/import/sdn_csv_settings.txt")
add_custom_command(
    OUTPUT "${sdn_columns}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${QUELARA_INSTALL_DIR}/include/import"
    COMMAND "${CMAKE_COMMAND}" -E copy "${CMAKE_SOURCE_DIR}/tools/sdn/sdn_csv_columns.txt" "${sdn_columns}"
    DEPENDS "${CMAKE_SOURCE_DIR}/tools/sdn/sdn_csv_columns.txt"
    COMMENT "Copying the SeaDataNet CDI column settings"
    VERBATIM)
add_custom_target(sdn_import_settings DEPENDS "${sdn_columns}")
add_dependencies(reference_data sdn_import_settings)
