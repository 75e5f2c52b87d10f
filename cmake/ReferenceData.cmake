# Rules that bring published reference data from the shared data folder into
# the build tree's installation folder. Each data set adds its own rule here.
add_custom_target(reference_data ALL)
