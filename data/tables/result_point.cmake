# The results screen's point table, built by respoints.
add_custom_command(OUTPUT ${root}/DATA/SLG/RESULT_POINT.DAT
  COMMAND ${CMAKE_COMMAND} -E make_directory ${root}/DATA/SLG
  COMMAND respoints build ${src}/result_point.csv ${root}/DATA/SLG/RESULT_POINT.DAT
  DEPENDS respoints ${src}/result_point.csv
  COMMENT "Table DATA/SLG/RESULT_POINT.DAT"
  VERBATIM)
list(APPEND outputs ${root}/DATA/SLG/RESULT_POINT.DAT)
