# `cmake --build build --target dist` puts the distribution set into build/dist:
# the two programs, the data files of dist/ and the sample notes.
set(ORVANE_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
add_custom_target(dist
  COMMAND ${CMAKE_COMMAND}
          -DDIST_SOURCE=${CMAKE_SOURCE_DIR}/dist
          -DDIST_OUTPUT=${ORVANE_DIST_DIR}
          -DJOTPAD=$<TARGET_FILE:jotpad>
          -DSETUP=$<TARGET_FILE:setup>
          -P ${CMAKE_SOURCE_DIR}/cmake/AssembleDistribution.cmake
  DEPENDS jotpad setup
  COMMENT "Assembling the distribution set in ${ORVANE_DIST_DIR}"
  VERBATIM)
