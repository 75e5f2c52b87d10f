set_var BASE = .
set_base_directory %BASE%
load_view $TwoScatterWin$
set_axis_range 1,y,,500
set_axis_full_ranges -1
# a comment
