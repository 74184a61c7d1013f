# `cmake --build build --target dist` puts the distribution set into build/dist:
# the two programs (stripped), the data files of dist/ and the sample notes. It builds
# only what running needs (ORVANE_RUN_TARGETS), not the tests.
set(ORVANE_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
set(ORVANE_RUN_TARGETS jotpad setup)
add_custom_target(dist
  COMMAND ${CMAKE_COMMAND}
          -DDIST_SOURCE=${CMAKE_SOURCE_DIR}/dist
          -DDIST_OUTPUT=${ORVANE_DIST_DIR}
          -DJOTPAD=$<TARGET_FILE:jotpad>
          -DSETUP=$<TARGET_FILE:setup>
          -DSTRIP=${CMAKE_STRIP}
          -P ${CMAKE_SOURCE_DIR}/cmake/AssembleDistribution.cmake
  DEPENDS ${ORVANE_RUN_TARGETS}
  COMMENT "Assembling the distribution set in ${ORVANE_DIST_DIR}"
  VERBATIM)
