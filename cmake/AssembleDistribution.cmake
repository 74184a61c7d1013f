# Run by the dist target:
#   cmake -DDIST_SOURCE=.. -DDIST_OUTPUT=.. -DJOTPAD=.. -DSETUP=.. [-DSTRIP=..] -P this
# The output is also the program directory that scripts/run.sh runs from: only the
# distribution's own files are replaced, each by a rename, so the notes, the settings,
# the journal and a running program are never touched. The settings file of the set is
# put there only while none exists (its name in any letter case).
cmake_minimum_required(VERSION 3.21)
file(MAKE_DIRECTORY ${DIST_OUTPUT})

file(GLOB present RELATIVE ${DIST_OUTPUT} ${DIST_OUTPUT}/*)
set(settings_present FALSE)
foreach(name IN LISTS present)
  string(TOUPPER "${name}" upper)
  if(upper STREQUAL "JOTPAD.INI" AND NOT IS_DIRECTORY ${DIST_OUTPUT}/${name})
    set(settings_present TRUE)
  endif()
endforeach()

# Copies (or strips) from into the output as name, through a temporary name beside it.
function(put_in_place from name)
  set(temp ${DIST_OUTPUT}/.${name}.new)
  file(REMOVE ${temp})
  if(ARGV2 STREQUAL "STRIP" AND STRIP)
    execute_process(COMMAND ${STRIP} --strip-all -o ${temp} ${from} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      file(REMOVE ${temp})
      message(FATAL_ERROR "could not strip ${from} into ${temp}")
    endif()
  else()
    file(COPY_FILE ${from} ${temp})
  endif()
  # The stamp of the source: the floppy copy and the installer carry it along.
  file(TIMESTAMP ${from} stamp "%Y%m%d%H%M.%S")
  execute_process(COMMAND touch -t ${stamp} ${temp})
  file(RENAME ${temp} ${DIST_OUTPUT}/${name})
endfunction()

foreach(name READ_ME.1ST FILE_ID.DIZ VENDINFO.DIZ 3D.BIN JOTPAD.INI 1.___ 2.___ 3.___ 4.___)
  if(NOT EXISTS ${DIST_SOURCE}/${name})
    message(FATAL_ERROR "dist/${name} is missing")
  endif()
  if(name STREQUAL "JOTPAD.INI" AND settings_present)
    continue()
  endif()
  put_in_place(${DIST_SOURCE}/${name} ${name})
endforeach()
# The help file is written separately; the set is still usable without it.
if(EXISTS ${DIST_SOURCE}/JOTPAD.HLP)
  put_in_place(${DIST_SOURCE}/JOTPAD.HLP JOTPAD.HLP)
else()
  message(WARNING "dist/JOTPAD.HLP is not there yet: the distribution set lacks its help file")
endif()
# The help in the other languages (JOTPAD_DE.HLP), chosen by the program's language.
file(GLOB translated_help RELATIVE ${DIST_SOURCE} ${DIST_SOURCE}/JOTPAD_*.HLP)
foreach(name IN LISTS translated_help)
  put_in_place(${DIST_SOURCE}/${name} ${name})
endforeach()
# The set is made to be copied onto a disk: the programs without their debug information.
get_filename_component(jotpad_name ${JOTPAD} NAME)
get_filename_component(setup_name ${SETUP} NAME)
put_in_place(${JOTPAD} ${jotpad_name} STRIP)
put_in_place(${SETUP} ${setup_name} STRIP)
