# The demo's settings and command sequence for one location: the sample
# site, the translator and its dictionary named by full paths, so that the
# demo works from any current folder (the folder chooser changes it).
# Written in Windows-1251 with CR LF line ends, as the program reads them.
#
#   lingsite_write_demo_files(OUT_DIR SITE DEST SEQ TRANSLATOR DICTIONARY FAILURE)
#
# An empty DEST leaves the Dest key out: the program's first-start
# destination then applies. FAILURE is the message mode (WARNING,
# FATAL_ERROR) for a path the code page cannot hold. Used while configuring
# (the build tree) and while installing (the installed prefix).
set(LINGSITE_DEMO_TEMPLATES ${CMAKE_CURRENT_LIST_DIR})

function(lingsite_write_demo_files out_dir site dest seq translator dictionary failure)
  set(LINGSITE_DEMO_SITE ${site})
  set(LINGSITE_DEMO_DEST ${dest})
  set(LINGSITE_DEMO_SEQ ${seq})
  set(LINGSITE_DEMO_TRANSLATOR ${translator})
  set(LINGSITE_DEMO_DICTIONARY ${dictionary})
  file(MAKE_DIRECTORY ${out_dir})
  foreach(name lingsite.ini demo.seq)
    file(READ ${LINGSITE_DEMO_TEMPLATES}/${name}.in text)
    string(CONFIGURE "${text}" text @ONLY)
    if(dest STREQUAL "")
      string(REPLACE "Dest=\n" "" text "${text}")
    endif()
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${out_dir}/${name}.utf-8 "${text}")
    execute_process(COMMAND iconv -f UTF-8 -t CP1251 ${out_dir}/${name}.utf-8
                    OUTPUT_FILE ${out_dir}/${name} RESULT_VARIABLE failed)
    file(REMOVE ${out_dir}/${name}.utf-8)
    if(failed)
      file(REMOVE ${out_dir}/${name})
      message(${failure} "The demo's ${name} cannot name ${site} in Windows-1251: "
                         "a folder whose name the code page can hold is needed.")
    endif()
  endforeach()
endfunction()
