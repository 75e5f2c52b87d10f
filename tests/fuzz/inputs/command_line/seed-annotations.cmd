set_annotation_style 14,2,-1,3,2
create_annotation 1,,,0,5 "quit, later"
create_annotation 0,10,20,45,1 "map text"
