# Helpers that keep the per-folder CMake files short: a logic library is every
# .cpp of its folder except the window sources (frm*.cpp and *_qt.cpp), which
# belong to the one Qt target.
function(du21r_logic_library name folder)
  file(GLOB _all CONFIGURE_DEPENDS ${folder}/*.cpp)
  set(_logic)
  foreach(f IN LISTS _all)
    get_filename_component(_n ${f} NAME)
    if(NOT _n MATCHES "^frm" AND NOT _n MATCHES "_qt\\.cpp$")
      list(APPEND _logic ${f})
    endif()
  endforeach()
  # An anchor source keeps a library valid while its folder is still empty.
  set(_anchor ${CMAKE_BINARY_DIR}/anchors/${name}_anchor.cpp)
  if(NOT EXISTS ${_anchor})
    file(WRITE ${_anchor} "// empty translation unit\n")
  endif()
  add_library(${name} STATIC ${_logic} ${_anchor})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
endfunction()

function(du21r_window_sources out)
  set(_acc)
  foreach(folder IN LISTS ARGN)
    file(GLOB _w CONFIGURE_DEPENDS ${folder}/frm*.cpp ${folder}/*_qt.cpp)
    list(APPEND _acc ${_w})
  endforeach()
  set(${out} ${_acc} PARENT_SCOPE)
endfunction()
